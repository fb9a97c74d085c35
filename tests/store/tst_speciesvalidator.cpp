// Species name validation: the match rule, the chain over the list, and a description row.

#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/speciesvalidator.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace verdanta;

namespace {

// The rule as first written down: count the k in 0..n-1 for which the first k characters of
// the two texts agree (a text shorter than k taken whole); the candidate fits when that count
// exceeds both n - 4 and 3.
bool countedMatch(const QString &name, const QString &candidate)
{
    // The length of the name alone sets the number of prefixes tried; a longer candidate adds
    // none.
    const qsizetype n = name.size();
    qsizetype agreeing = 0;
    // For k = 0 both beginnings are empty and agree, so the count is one more than the number of
    // common leading characters, up to n. As k stops at n - 1, the last character of the name is
    // never compared.
    for (qsizetype k = 0; k < n; ++k)
        if (candidate.left(k) == name.left(k))
            ++agreeing;
    // The first bound lets up to four characters at the end of the name differ; the second asks
    // for three equal characters at the start and a name of at least four. The sizes are signed,
    // so n - 4 is simply negative for a short name: an empty one gives 0 > -4 but fails 0 > 3.
    return agreeing > n - 4 && agreeing > 3;
}

// Every candidate in list order against the name as the earlier ones left it, with the one
// exception of a name that already is a candidate.
QString plainChain(const QStringList &list, const QString &name)
{
    // The first line is the list's title and not a candidate. mid(1) of an empty list is empty, so
    // the name then comes back unchanged.
    const QStringList candidates = list.mid(1);
    if (candidates.contains(name))
        return name;
    // Each accepted candidate becomes the text the next ones are measured against, and its length
    // becomes the new n. That makes the result depend on list order.
    QString current = name;
    for (const QString &c : candidates)
        if (countedMatch(current, c))
            current = c;
    return current;
}

// The upper bound of bounded() is excluded, hence the + 1: lengths run from 0 to maxLength, the
// empty text included.
QString randomText(QRandomGenerator &random, int maxLength)
{
    // A small alphabet, so that long common beginnings are frequent.
    static const QString alphabet = QStringLiteral("aAbб ");
    QString s;
    const int length = int(random.bounded(maxLength + 1));
    for (int i = 0; i < length; ++i)
        s += alphabet[int(random.bounded(int(alphabet.size())))];
    return s;
}

} // namespace

// The validator is checked in two ways: against tables of chosen names, and against the slow
// reference functions above on random texts. The random tests use fixed seeds, so a failing case
// comes back on the next run.
class TestSpeciesValidator : public QObject
{
    Q_OBJECT
private slots:
    void validName_data();
    void validName();
    void matchesAgreesWithTheCountedRule();
    void chainAgreesWithEveryCandidateInListOrder();
    void validateRowReplacesNamesOnly();
    void endingOrAnotherSpecies_data();
    void endingOrAnotherSpecies();
    void onlyTheAcceptedReplacementsAreWritten();
};

void TestSpeciesValidator::validName_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // Takes the unused first place, so the names after it are the real candidates.
    const QString title = QStringLiteral("Список видов");
    // The name has 11 characters and shares the first 10 with "Carex nigrum", so the count is 11,
    // above both 7 and 3.
    QTest::newRow("ending corrected") << QStringList{title, "Festuca rubra", "Carex nigrum"} << "Carex nigra"
                                      << "Carex nigrum";
    QTest::newRow("three letters never") << QStringList{title, "Poa", "Poa annua"} << "Poa" << "Poa";
    // A name of three characters has a count of at most 3, which does not exceed 3, so nothing can
    // replace it.
    QTest::newRow("three letters, one differs") << QStringList{title, "Poa"} << "Pox" << "Pox";
    // "Pox annua" shares two characters with "Poae" and counts 3, too few. "Poa annua" shares
    // three and counts 4, above both 0 and 3, so a name may also grow well past its own length.
    QTest::newRow("four letters lengthened") << QStringList{title, "Pox annua", "Poa annua"} << "Poae" << "Poa annua";
    QTest::newRow("differs in the first three") << QStringList{title, "Carex nigrum"} << "Cerex nigrum"
                                                << "Cerex nigrum";
    // Two common characters give a count of 3, which fails both bounds for a name of eight.
    QTest::newRow("differs in the third of a short name") << QStringList{title, "Poa annua"} << "Pob annu"
                                                          << "Pob annu";
    // "Carex nigrum" would fit, but it stands in the title's place.
    QTest::newRow("first line never used") << QStringList{"Carex nigrum", "Festuca rubra"} << "Carex nigra"
                                           << "Carex nigra";
    QTest::newRow("case matters") << QStringList{title, "Carex nigrum"} << "carex nigra" << "carex nigra";
    QTest::newRow("case matters, Cyrillic") << QStringList{title, "Осока чёрная"} << "осока чёрна" << "осока чёрна";
    QTest::newRow("Cyrillic ending") << QStringList{title, "Осока чёрная"} << "Осока чёрна" << "Осока чёрная";
    // The limit of the first bound: n is 12 and eight characters agree, so the count is 9, above
    // 8.
    QTest::newRow("last four characters differ") << QStringList{title, "Carex nigrum"} << "Carex nixxxx"
                                                 << "Carex nigrum";
    // One common character fewer gives a count of 8, which does not exceed 8.
    QTest::newRow("last five characters differ") << QStringList{title, "Carex nigrum"} << "Carex nxxxxx"
                                                 << "Carex nxxxxx";
    // A candidate shorter than k is compared whole, so "Carex" agrees up to k = 5 and the count is
    // 6, not above 7.
    QTest::newRow("candidate shorter than the kept part") << QStringList{title, "Carex"} << "Carex nigra"
                                                          << "Carex nigra";
    // Two species of one genus that both fit: the later in the list wins, whichever it is.
    QTest::newRow("later of two neighbours") << QStringList{title, "Carex flava", "Carex flacca"} << "Carex flavx"
                                             << "Carex flacca";
    // "Carex flacca" is taken first. "Carex flava" shares nine characters with it, a count of 10
    // above 8, and so replaces it in turn.
    QTest::newRow("later of two neighbours, swapped") << QStringList{title, "Carex flacca", "Carex flava"}
                                                      << "Carex flavx" << "Carex flava";
    // "Abcqqq" does not fit the name, but it fits "Abcdz", which the name took before it.
    QTest::newRow("chain") << QStringList{title, "Abcdz", "Abcqqq"} << "Abcdefgh" << "Abcqqq";
    // "Abcqqq" is tried while the name is still "Abcdefgh": the count is 4, not above 4. "Abcdz"
    // then fits with 5, and the list does not go back to the earlier line.
    QTest::newRow("chain needs list order") << QStringList{title, "Abcqqq", "Abcdz"} << "Abcdefgh" << "Abcdz";
    // "Carex acutiformis" fits this name by the count, 11 above 7; only the exact line in the list
    // stops the chain from running.
    QTest::newRow("exact name kept") << QStringList{title, "Carex acuta", "Carex acutiformis"} << "Carex acuta"
                                     << "Carex acuta";
    QTest::newRow("exact name kept, longer first") << QStringList{title, "Carex acutiformis", "Carex acuta"}
                                                   << "Carex acuta" << "Carex acuta";
    // The name becomes "Carex acuta" on the way, but the check for an exact name looks at the name
    // as given, so the chain goes on to the longer one.
    QTest::newRow("inexact name follows the chain") << QStringList{title, "Carex acuta", "Carex acutiformis"}
                                                    << "Carex acutx" << "Carex acutiformis";
    QTest::newRow("empty slot") << QStringList{title, "Carex nigrum"} << "" << "";
    // A single blank counts 1, so a blank line in the list cannot fill an empty slot.
    QTest::newRow("blank slot") << QStringList{title, "    "} << " " << " ";
    QTest::newRow("empty list") << QStringList{} << "Carex nigra" << "Carex nigra";
    QTest::newRow("title only") << QStringList{"Carex nigrum"} << "Carex nigra" << "Carex nigra";
}

void TestSpeciesValidator::validName()
{
    QFETCH(QStringList, list);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(SpeciesValidator(list).validName(name), expected);
}

void TestSpeciesValidator::matchesAgreesWithTheCountedRule()
{
    QRandomGenerator random(11);
    for (int i = 0; i < 20000; ++i) {
        // Up to 7 characters the bound of 3 decides, from 8 on n - 4 does; lengths from 0 to 9
        // reach both sides.
        const QString name = randomText(random, 9);
        const QString candidate = randomText(random, 9);
        QVERIFY2(SpeciesValidator::matches(name, candidate) == countedMatch(name, candidate),
                 qPrintable(QStringLiteral("\"%1\" / \"%2\"").arg(name, candidate)));
    }
}

void TestSpeciesValidator::chainAgreesWithEveryCandidateInListOrder()
{
    // Lists of many names sharing beginnings, so that long chains and buckets with many
    // candidates occur; the prepared lookup must give what trying every line in order gives.
    QRandomGenerator random(7);
    for (int round = 0; round < 40; ++round) {
        QStringList list;
        for (int i = 0; i < 60; ++i)
            list.append(randomText(random, 8));
        const SpeciesValidator validator(list);
        for (int i = 0; i < 200; ++i) {
            // About a quarter of the names come straight from the list, to reach the exact-name
            // case. The draw includes the first line, which is no candidate. The other names may
            // be longer than any line.
            const QString name = random.bounded(4) == 0 ? list[int(random.bounded(int(list.size())))]
                                                        : randomText(random, 10);
            QCOMPARE(validator.validName(name), plainChain(list, name));
        }
    }
}

void TestSpeciesValidator::validateRowReplacesNamesOnly()
{
    DescriptionTable gbo;
    const int row = 3;
    gbo.setCell(record::MarkerColumn, row, record::Marker);
    // A name the validator would correct, put where no species name belongs: it must survive.
    gbo.setCell(record::AuthorColumn, row, QStringLiteral("Carex nigra"));
    // Slots at the beginning, middle and far end: three names to be corrected, one already in the
    // list, one blank and one that differs in its first letter's case.
    const QMap<int, QString> names = {{0, "Carex nigra"}, {1, "Poa annua"}, {2, " "}, {75, "carex nigra"},
                                      {149, "Festuca rubrum"}, {150, "Carex nigra"}};
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        gbo.setCell(record::speciesNameColumn(it.key()), row, it.value());
        // The slot's other columns hold a correctable name too, so a write that lands beside the
        // name column is noticed.
        for (int g = 2; g <= 4; ++g)
            gbo.setCell(record::speciesGridColumn(it.key(), g), row, QStringLiteral("Carex nigra"));
    }
    gbo.setCell(record::speciesNameColumn(0), row + 1, QStringLiteral("Carex nigra"));

    const SpeciesValidator validator({"Список", "Poa annua", "Festuca rubra", "Carex nigrum"});
    QList<int> slotsSeen;
    // The callback is a progress report: it runs for every slot, also for those that are empty or
    // stay as they are, from the first to the last.
    const QList<SpeciesValidator::Replacement> replaced =
        validator.validateRow(gbo, row, [&](int slot) { slotsSeen.append(slot); });

    // In slot order, each with the old and the new name. For slot 149, twelve common characters
    // give a count of 13, above 10.
    const QList<SpeciesValidator::Replacement> expected = {{0, "Carex nigra", "Carex nigrum"},
                                                           {149, "Festuca rubrum", "Festuca rubra"},
                                                           {150, "Carex nigra", "Carex nigrum"}};
    QCOMPARE(replaced, expected);
    QCOMPARE(slotsSeen.size(), record::SpeciesSlotCount);
    QCOMPARE(slotsSeen.first(), 0);
    QCOMPARE(slotsSeen.last(), record::LastSpeciesSlot);

    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // A slot without an expected replacement ends at cend() and must keep its own text; the
        // iterator is read only in the other case.
        const auto r = std::find_if(expected.cbegin(), expected.cend(),
                                    [&](const SpeciesValidator::Replacement &x) { return x.slot == it.key(); });
        QCOMPARE(gbo.cell(record::speciesNameColumn(it.key()), row), r == expected.cend() ? it.value() : r->newName);
        // Cover, height, layer and phase of the slot stay as they were.
        for (int g = 2; g <= 4; ++g)
            QCOMPARE(gbo.cell(record::speciesGridColumn(it.key(), g), row), QStringLiteral("Carex nigra"));
    }
    QCOMPARE(gbo.cell(record::AuthorColumn, row), QStringLiteral("Carex nigra"));
    // Only the given row.
    QCOMPARE(gbo.cell(record::speciesNameColumn(0), row + 1), QStringLiteral("Carex nigra"));
}

void TestSpeciesValidator::endingOrAnotherSpecies_data()
{
    // isEnding judges a pair already chosen: whether the replacement merely corrects the ending of
    // the name or amounts to a different species.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("ending");
    QTest::newRow("Carex nigra") << "Carex nigra" << "Carex nigrum" << true;
    QTest::newRow("a letter missing") << "Осока остра" << "Осока острая" << true;
    QTest::newRow("three letters, length by two") << "Festuca rubrum" << "Festuca rubra" << true;
    QTest::newRow("whole ending -iformis") << "Carex acutx" << "Carex acutiformis" << false;
    // Fitting the match rule is not enough: seven common characters give a count of 8, above 7, so
    // the chain would offer this replacement although the species is another.
    QTest::newRow("Betula nana") << "Betula nana" << "Betula pendula" << false;
    QTest::newRow("Rumex acetosella") << "Rumex acetosella" << "Rumex acetosa" << false;
    QTest::newRow("Populus alba") << "Populus alba" << "Populus nigra" << false;
    QTest::newRow("Plantago major") << "Plantago major" << "Plantago media" << false;
    QTest::newRow("Poa annua") << "Poa annua" << "Poa angustifolia" << false;
    // The match rule would reject this pair, with a count of 4 against 7. isEnding has to refuse
    // it by itself, as it takes any two names.
    QTest::newRow("the genus differs") << "Carex nigra" << "Carix nigra" << false;
    QTest::newRow("four letters of the ending") << "Salix caprea" << "Salix capillaris" << false;
    // A name without a second word can still have its ending corrected.
    QTest::newRow("one word") << "Trifoliu" << "Trifolium" << true;
}

void TestSpeciesValidator::endingOrAnotherSpecies()
{
    QFETCH(QString, name);
    QFETCH(QString, replacement);
    QFETCH(bool, ending);
    QCOMPARE(SpeciesValidator::isEnding(name, replacement), ending);
}

void TestSpeciesValidator::onlyTheAcceptedReplacementsAreWritten()
{
    DescriptionTable gbo;
    // One corrected ending, two replacements by another species and one name kept as it is. The
    // index in this list is the slot number used in the expected replacements.
    const QStringList names = {"Carex nigra", "Betula nana", "Carex acuta", "Rumex acetosella"};
    for (int s = 0; s < names.size(); ++s)
        gbo.setCell(record::speciesNameColumn(s), 1, names[s]);
    const SpeciesValidator validator({"Список", "Carex nigrum", "Betula pendula", "Carex acuta", "Carex acutiformis",
                                      "Rumex acetosa"});
    // Proposing only reads: the row is compared with this copy afterwards, before anything is
    // applied.
    const QStringList before = gbo.rowItems(1);
    const QList<SpeciesValidator::Replacement> proposed = validator.proposals(gbo, 1);
    // A name that is itself a line of the list stays, however well a later line fits it.
    const QList<SpeciesValidator::Replacement> expected = {{0, "Carex nigra", "Carex nigrum"},
                                                           {1, "Betula nana", "Betula pendula"},
                                                           {3, "Rumex acetosella", "Rumex acetosa"}};
    QCOMPARE(proposed, expected);
    QCOMPARE(gbo.rowItems(1), before);
    QCOMPARE(SpeciesValidator::accepted(proposed, SpeciesValidator::Accept::All), proposed);
    const QList<SpeciesValidator::Replacement> endings =
        SpeciesValidator::accepted(proposed, SpeciesValidator::Accept::Endings);
    // The Betula and Rumex pairs are the ones isEnding refuses in the table above, so only the
    // Carex correction is left.
    QCOMPARE(endings, QList<SpeciesValidator::Replacement>{expected[0]});

    // The result lists what was really written, here the one accepted replacement. Slot 1 was
    // proposed but not accepted, so it keeps its name.
    QCOMPARE(SpeciesValidator::applyToRow(gbo, 1, endings), endings);
    QCOMPARE(gbo.cell(record::speciesNameColumn(0), 1), QStringLiteral("Carex nigrum"));
    QCOMPARE(gbo.cell(record::speciesNameColumn(1), 1), QStringLiteral("Betula nana"));
    // A slot whose name changed since the proposal is not written over.
    gbo.setCell(record::speciesNameColumn(3), 1, QStringLiteral("Rumex crispus"));
    // The proposal carries the old name "Rumex acetosella". The cell no longer holds it, so
    // nothing is written and the returned list is empty.
    QVERIFY(SpeciesValidator::applyToRow(gbo, 1, {expected[2]}).isEmpty());
    QCOMPARE(gbo.cell(record::speciesNameColumn(3), 1), QStringLiteral("Rumex crispus"));
}

QTEST_GUILESS_MAIN(TestSpeciesValidator)
#include "tst_speciesvalidator.moc"
