// The synoptic layer: constancy, fidelity and the sorted tables, against hand-computed numbers,
// the published formula of the standardised phi, a fixture's expected tables, and the CLI.
#include "../exchange/clirun.h"
#include "store/csvformat.h"
#include "store/descriptiontable.h"
#include "synoptic/fidelity.h"
#include "synoptic/laidtable.h"
#include "synoptic/synopticanalysis.h"
#include "synoptic/tableoutput.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace verdanta;
using namespace verdanta::synoptic;
using namespace verdanta::testsupport;

namespace {

// SYNOPTIC_DATA_DIR is a macro set outside the source, and it has to expand to a string literal
// because QStringLiteral accepts nothing else. The input blocks.gbo and the expected tables are
// read from this directory.
const QString DataDir = QStringLiteral(SYNOPTIC_DATA_DIR);

// Each species gets its name, an empty layer and the cover "5", in that field order. A test that
// depends on layers or on differing covers has to fill the species list itself, as layersApart()
// does.
Releve releve(const QString &group, const QStringList &species)
{
    Releve r;
    r.group = group;
    for (const QString &s : species)
        r.species.append({s, QString(), QStringLiteral("5")});
    return r;
}

// 10 descriptions: group A of 4, group B of 6. X is in all of A and in one of B, Y everywhere.
QList<Releve> twoGroups()
{
    // In A the species Y is entered before X, so X coming first in a result cannot be the order of
    // input. The totals used by the tests are N = 10, X in 5 descriptions and Y in 10.
    QList<Releve> list;
    for (int i = 0; i < 4; ++i)
        list << releve(QStringLiteral("A"), {QStringLiteral("Y"), QStringLiteral("X")});
    for (int i = 0; i < 6; ++i)
        list << releve(QStringLiteral("B"), i == 0 ? QStringList{QStringLiteral("X"), QStringLiteral("Y")}
                                                   : QStringList{QStringLiteral("Y")});
    return list;
}

// The pointer leads into r's own list, so r must outlive it and stay unchanged. Only the name is
// compared: where layers are kept apart, the first row of that name is returned. The result is
// null when the species is absent, so callers should test it before use.
const SpeciesRow *findSpecies(const SynopticResult &r, const QString &name)
{
    for (const SpeciesRow &s : r.species)
        if (s.name == name)
            return &s;
    return nullptr;
}

// The table as text: cells by tabs, rows by LF.
QByteArray dump(const LaidTable &t)
{
    // A shaded cell gets a leading asterisk, so an expected file fixes the shading as well as the
    // words. Tool tips and the table's message are not part of the dump, and a change in them does
    // not show in a comparison.
    QString text = t.title + u'\n' + t.subtitle + u'\n';
    for (const QList<LaidCell> &row : t.rows) {
        QStringList cells;
        for (const LaidCell &c : row)
            cells << (c.shaded ? u'*' + c.text : c.text);
        text += cells.join(u'\t') + u'\n';
    }
    return text.toUtf8();
}

// Analyses the fixture by the default group field, whose caption becomes the heading of the
// groups. A read error is only logged here; the verdict is left to the caller's comparison with an
// expected file.
SynopticResult blocksResult(const SynopticOptions &options = {})
{
    DescriptionTable gbo;
    DescriptionTable::FileSummary summary;
    QString error;
    if (!gbo.readFile(DataDir + QStringLiteral("/blocks.gbo"), &summary, &error))
        qWarning() << error;
    // The source is given as the bare file name, without DataDir. The relevé CSV carries the
    // source in its rows, and the same expected file also serves the CLI run, which is started
    // inside DataDir with the same bare name.
    return analyse(relevesOf(gbo, GroupField(), QStringLiteral("blocks.gbo")), GroupField().caption(), options);
}

// Runs the CLI with dir as its working directory, so that relative file names in args resolve
// there.
CliRun runCliIn(const QString &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(CLI_PATH), args);
    p.waitForFinished(60000);
    // A crash becomes -1, which differs from the codes 0 and 2 that the tests expect. Standard
    // output stays as raw bytes for an exact comparison with files, while the error text is
    // decoded from UTF-8 because the messages are Russian.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// QtTest runs the private slots in the order of declaration. A slot ending in _data is not a test
// itself: it fills a table, and the slot of the same name without the suffix runs once for each
// row. The object has no fields, so the tests pass nothing to one another through it.
class TestSynoptic : public QObject
{
    Q_OBJECT
private slots:
    void fidelity_data();
    void fidelity();
    void constancy_data();
    void constancy();
    void standardisedPhi_data();
    void standardisedPhi();
    void twoGroupsTable();
    void speciesEverywhereIsNoDiagnostic();
    void groupOfOne();
    void emptyInput_data();
    void emptyInput();
    void ungroupedLastOrLeftOut();
    void layersApart();
    void blocksGolden_data();
    void blocksGolden();
    void cliGivesTheSameTables_data();
    void cliGivesTheSameTables();
    void cliDocuments();
    void cliRefuses_data();
    void cliRefuses();
    void cliCollectionQuery();
};

void TestSynoptic::fidelity_data()
{
    // N is the number of descriptions, Np the size of the group, n the occurrences of the species
    // and np those inside the group. The expected phi is (N·np − n·Np) / √(n·Np·(N−n)·(N−Np)), and
    // p is the chance of np or more occurrences in the group. Column names and types must match
    // the QFETCH lines of the test.
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("Np");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("np");
    QTest::addColumn<double>("phi");
    QTest::addColumn<double>("p");
    // (10·4 − 5·4) / √(5·4·5·6) = 0.8165; P(X = 4) = C(5,4) C(5,0) / C(10,4) = 5/210 = 0.0238.
    QTest::newRow("all 4 of A, 1 of 6 of B: A") << 10 << 4 << 5 << 4 << 20 / std::sqrt(600.0) << 5 / 210.0;
    // The same species seen from B: 10·1 − 5·6 = −20 over the same root. A has room for only 4 of
    // the 5 occurrences, so at least one must fall in B, and P(X ≥ 1) is exactly 1.
    QTest::newRow("all 4 of A, 1 of 6 of B: B") << 10 << 6 << 5 << 1 << -20 / std::sqrt(600.0) << 1.0;
    // With n = N the factor N − n is 0 and the formula turns into 0 / 0. The expected result is a
    // phi of 0, not a NaN, and p is 1 because no other distribution is possible.
    QTest::newRow("in every description") << 10 << 4 << 10 << 4 << 0.0 << 1.0;
    // 10·0 − 3·4 = −12 over √(3·4·7·6). The tail from 0 upwards covers every outcome, hence p = 1.
    QTest::newRow("none of the group") << 10 << 4 << 3 << 0 << -12 / std::sqrt(504.0) << 1.0;
    // (36 − 20) / √(5·4·7·8); (C(5,3) C(7,1) + C(5,4) C(7,0)) / C(12,4) = 75/495.
    QTest::newRow("3 of 4, 2 of 8 elsewhere") << 12 << 4 << 5 << 3 << 16 / std::sqrt(1120.0) << 75 / 495.0;
    // The upper end of the scale: 20·5 − 5·5 = 75 over √(5·5·15·15) = 75 gives 1. Only one of the
    // C(20,5) = 15504 ways to place the occurrences puts them all in the group.
    QTest::newRow("only and all of 5 of 20") << 20 << 5 << 5 << 5 << 1.0 << 1 / 15504.0;
    // Large margins: sum over x >= 500 of C(1000, x) C(1000, 1000 - x) / C(2000, 1000), summed
    // in exact integers beforehand.
    QTest::newRow("half of 2000, at the mean") << 2000 << 1000 << 1000 << 500 << 0.0 << 0.517834551951791;
}

void TestSynoptic::fidelity()
{
    QFETCH(int, N);
    QFETCH(int, Np);
    QFETCH(int, n);
    QFETCH(int, np);
    QFETCH(double, phi);
    QFETCH(double, p);
    // The initialiser is positional: total, group size, occurrences, occurrences in the group. All
    // four are ints, so a swapped pair would compile without complaint.
    const Contingency c{N, Np, n, np};
    // The qualifier is needed because the local variable phi, made by QFETCH, hides the function.
    // Phi lies between −1 and 1 and gets an absolute tolerance; p runs down to 1/15504 here, so
    // its tolerance is relative to the expected value.
    QVERIFY2(std::abs(synoptic::phi(c) - phi) < 1e-12, qPrintable(QString::number(synoptic::phi(c), 'g', 17)));
    // Log-factorials of a few thousand keep about 11 significant digits.
    QVERIFY2(std::abs(fisherUpperP(c) - p) < 1e-10 * p,
             qPrintable(QString::number(fisherUpperP(c), 'g', 17)));
}

void TestSynoptic::constancy_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("constancyClass");
    QTest::newRow("4 of 4") << 4 << 4 << 100 << 5;
    QTest::newRow("1 of 6") << 1 << 6 << 17 << 1;
    QTest::newRow("1 of 5: 20 is I") << 1 << 5 << 20 << 1;
    QTest::newRow("21 of 100: II") << 21 << 100 << 21 << 2;
    QTest::newRow("2 of 5: 40 is II") << 2 << 5 << 40 << 2;
    QTest::newRow("41 of 100: III") << 41 << 100 << 41 << 3;
    QTest::newRow("3 of 5: 60 is III") << 3 << 5 << 60 << 3;
    QTest::newRow("4 of 5: 80 is IV") << 4 << 5 << 80 << 4;
    QTest::newRow("81 of 100: V") << 81 << 100 << 81 << 5;
    QTest::newRow("1 of 8: 12.5 rounds up") << 1 << 8 << 13 << 1;
    // This row and the next are why the class needs the count as well as the percentage. Both show
    // 0 percent, but 1 of 1000 is present and gets class I, while 0 of 4 is absent and gets class
    // 0.
    QTest::newRow("1 of 1000 rounds to 0, still I") << 1 << 1000 << 0 << 1;
    QTest::newRow("absent") << 0 << 4 << 0 << 0;
}

void TestSynoptic::constancy()
{
    QFETCH(int, count);
    QFETCH(int, size);
    QFETCH(int, percent);
    QFETCH(int, constancyClass);
    QCOMPARE(roundedPercent(count, size), percent);
    // The class is worked out from the rounded percentage, the figure a reader sees, so that the
    // two shown side by side agree.
    QCOMPARE(synoptic::constancyClass(count, percent), constancyClass);
}

void TestSynoptic::standardisedPhi_data()
{
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("Np");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("np");
    QTest::addColumn<int>("groups");
    // The rows cover each way the group can be resized to N / groups: 4 grows to 5, 5 grows to 10,
    // 60 shrinks to 50, 10 stays 10, and 2 grows to 10 with no occurrence in it, which makes phi
    // negative.
    QTest::newRow("4 and 6") << 10 << 4 << 5 << 4 << 2;
    QTest::newRow("5 of 30, 3 groups") << 30 << 5 << 9 << 4 << 3;
    QTest::newRow("60 of 100, 2 groups") << 100 << 60 << 30 << 10 << 2;
    QTest::newRow("10 of 40, equal groups") << 40 << 10 << 10 << 6 << 4;
    QTest::newRow("2 of 50, absent") << 50 << 2 << 7 << 0 << 5;
}

void TestSynoptic::standardisedPhi()
{
    QFETCH(int, N);
    QFETCH(int, Np);
    QFETCH(int, n);
    QFETCH(int, np);
    QFETCH(int, groups);
    // Tichý & Chytrý (2006): the target group becomes N/G of the N descriptions; the species
    // keeps its relative frequency inside the group and outside it. The phi of that 2 x 2
    // table of (fractional) counts, written as (ad - bc) / √((a+b)(c+d)(a+c)(b+d)).
    const double size = double(N) / groups;
    // For the row "4 and 6", size is 5, a = 5·4/4 = 5, b = 0, c = 5·1/6 = 0.833 and d = 4.167. Phi
    // becomes 20.83 / √607.6 = 0.845, against 0.8165 unstandardised. Multiplying by the double
    // first matters: np / Np on its own would be an integer division.
    const double a = size * np / Np;                      // in the group, with the species
    const double b = size - a;                            // in the group, without
    const double c = (N - size) * (n - np) / (N - Np);    // outside, with
    const double d = (N - size) - c;                      // outside, without
    const double expected = (a * d - b * c) / std::sqrt((a + b) * (c + d) * (a + c) * (b + d));
    const double got = synoptic::standardisedPhi({N, Np, n, np}, size);
    QVERIFY2(std::abs(got - expected) < 1e-12, qPrintable(QStringLiteral("%1 != %2").arg(got).arg(expected)));
    // A group that already has N / groups descriptions is not resized, so the standardised phi
    // must equal the plain one. Of the rows only "10 of 40, equal groups" meets this condition.
    if (Np * groups == N)
        QVERIFY(std::abs(got - phi({N, Np, n, np})) < 1e-12);
}

void TestSynoptic::twoGroupsTable()
{
    const SynopticResult r = analyse(twoGroups(), QStringLiteral("Ассоциация"), {});
    QCOMPARE(r.groups.size(), 2);
    QCOMPARE(r.groups[0].releves.size(), 4);
    QCOMPARE(r.groups[1].releves.size(), 6);
    const SpeciesRow *x = findSpecies(r, QStringLiteral("X"));
    QVERIFY(x);
    QCOMPARE(x->cells[0].count, 4);
    // percent is the exact share and shownPercent the rounded one: for B, 1 of 6 is 16.67 and is
    // shown as 17.
    QCOMPARE(x->cells[0].percent, 100.0);
    QCOMPARE(x->cells[0].constancyClass, 5);
    QCOMPARE(x->cells[1].count, 1);
    QCOMPARE(x->cells[1].shownPercent, 17);
    QCOMPARE(x->cells[1].constancyClass, 1);
    // Compared as text with four decimals, the precision of the hand-computed values.
    // QString::number() uses the C locale, so the decimal point does not depend on the machine.
    QCOMPARE(QString::number(x->cells[0].fidelity.phi, 'f', 4), QStringLiteral("0.8165"));
    QCOMPARE(QString::number(x->cells[0].fidelity.p, 'f', 4), QStringLiteral("0.0238"));
    QVERIFY(x->cells[0].diagnostic);
    QVERIFY(!x->cells[1].diagnostic);
    // block is the index of the group in whose diagnostic block the species stands, here A. A
    // species that is diagnostic of no group has -1.
    QCOMPARE(x->block, 0);
    // The diagnostic block first, then the rest.
    QCOMPARE(r.species.first().name, QStringLiteral("X"));

    TableStyle style;
    style.locale = QLocale(QLocale::Russian);
    // With fidelity on, each group takes two columns, constancy and then fidelity. Group g
    // therefore starts at column 1 + 2·g: A at 1 and B at 3, the indices used below.
    style.fidelity = true;
    const LaidTable t = synopticTable(r, style);
    // Headings: the groups, their sizes, the sub-columns; then the block's caption and X.
    QCOMPARE(t.rows[0][1].text, QStringLiteral("A"));
    QCOMPARE(t.rows[1][1].text, QStringLiteral("4"));
    QCOMPARE(t.rows[1][3].text, QStringLiteral("6"));
    const QList<LaidCell> &row = t.rows[t.headingRows + 1];
    QCOMPARE(row[0].text, QStringLiteral("X"));
    QCOMPARE(row[1].text, QStringLiteral("V¹⁰⁰"));
    QVERIFY(row[1].shaded);
    QCOMPARE(row[3].text, QStringLiteral("I¹⁷"));
    QVERIFY(!row[3].shaded);
    // Only the style changes; the same analysis is laid out again. Without superscripts the suffix
    // follows the class after a space, and Suffix::Count puts the number of occurrences there in
    // place of the percentage.
    style.superscript = false;
    style.suffix = TableStyle::Suffix::Count;
    const LaidTable counts = synopticTable(r, style);
    QCOMPARE(counts.rows[counts.headingRows + 1][1].text, QStringLiteral("V 4"));
    QCOMPARE(counts.rows[counts.headingRows + 1][3].text, QStringLiteral("I 1"));
}

void TestSynoptic::speciesEverywhereIsNoDiagnostic()
{
    const SynopticResult r = analyse(twoGroups(), QStringLiteral("Ассоциация"), {});
    const SpeciesRow *y = findSpecies(r, QStringLiteral("Y"));
    QVERIFY(y);
    for (const GroupCell &c : y->cells) {
        // Zero here is a computed value, unlike the unknown fidelity of a group of one. QCOMPARE
        // compares doubles by relative difference, so against 0.0 it accepts nothing but an exact
        // zero; a small rounding remainder would fail.
        QVERIFY(c.fidelity.known);
        QCOMPARE(c.fidelity.phi, 0.0);
        QCOMPARE(c.fidelity.standardisedPhi, 0.0);
        QCOMPARE(c.fidelity.p, 1.0);
        QVERIFY(!c.diagnostic);
    }
    QCOMPARE(y->block, -1);
}

void TestSynoptic::groupOfOne()
{
    QList<Releve> list = twoGroups();
    // Its name holds what QString::arg() would take for its own markers.
    list << releve(QStringLiteral("C %2 %3"), {QStringLiteral("Z")});
    const SynopticResult r = analyse(list, QStringLiteral("Ассоциация"), {});
    QCOMPARE(r.groups.size(), 3);
    const SpeciesRow *z = findSpecies(r, QStringLiteral("Z"));
    QVERIFY(z);
    // Index 2, since C is added to the list after A and B.
    const GroupCell &c = z->cells[2];
    QCOMPARE(c.percent, 100.0);
    QCOMPARE(c.constancyClass, 5);
    // By the formula Z would reach the highest phi from a single description: N = 11 and Np = n =
    // np = 1 give (11 − 1) / √(1·1·10·10) = 1. Such a group therefore keeps its constancy, but its
    // fidelity is marked unknown with a reason and it makes no species diagnostic.
    QVERIFY(!c.fidelity.known);
    QVERIFY(c.fidelity.reason.contains(QStringLiteral("одно описание")));
    QVERIFY(!c.diagnostic);
    TableStyle style;
    style.fidelity = true;
    const LaidTable t = synopticTable(r, style);
    // The row is searched for by name, so the test does not depend on where the sorting puts Z.
    // The return after the checks matters: leaving the loop means that no such row exists, and
    // that has to fail.
    for (const QList<LaidCell> &row : t.rows) {
        if (row[0].text != QStringLiteral("Z"))
            continue;
        QCOMPARE(row[5].text, QStringLiteral("V¹⁰⁰"));
        // The fidelity cell stays empty rather than showing a zero, and its tool tip explains why.
        QCOMPARE(row[6].text, QString());
        QVERIFY(row[6].toolTip.contains(c.fidelity.reason));
        QVERIFY2(row[5].toolTip.contains(QStringLiteral("C %2 %3: в 1 из 1 описаний")), qPrintable(row[5].toolTip));
        return;
    }
    QFAIL("no row for Z");
}

void TestSynoptic::emptyInput_data()
{
    QTest::addColumn<QList<Releve>>("releves");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<QString>("message");
    // Each row reaches an empty result for another reason, and each reason has its own message: no
    // descriptions at all, descriptions without species, and descriptions that were all left out
    // because their group is empty.
    QTest::newRow("no descriptions") << QList<Releve>() << false << QStringLiteral("Нет описаний");
    QTest::newRow("no species") << QList<Releve>{releve(QStringLiteral("A"), {}), releve(QStringLiteral("B"), {})}
                                << false << QStringLiteral("нет видов");
    QTest::newRow("all ungrouped, left out")
        << QList<Releve>{releve(QString(), {QStringLiteral("X")})} << true << QStringLiteral("без группы");
}

void TestSynoptic::emptyInput()
{
    QFETCH(QList<Releve>, releves);
    QFETCH(bool, skip);
    QFETCH(QString, message);
    SynopticOptions options;
    options.skipUngrouped = skip;
    const SynopticResult r = analyse(releves, QStringLiteral("Ассоциация"), options);
    QVERIFY(r.isEmpty());
    QVERIFY2(r.message.contains(message), qPrintable(r.message));
    // The message has to survive each step to the output: from the result into the laid table, and
    // from there into the HTML. A table without rows must still give a valid reason to the reader
    // and a non-empty ODF document.
    const LaidTable s = synopticTable(r, {});
    const LaidTable d = releveTable(r, {});
    QVERIFY(s.rows.isEmpty() && d.rows.isEmpty());
    QCOMPARE(s.message, r.message);
    // The document escapes its text, so the message is escaped before the search. The check above
    // has already shown that the message is not empty, without which contains() would prove
    // nothing.
    QVERIFY(htmlDocument(s).contains(r.message.toHtmlEscaped()));
    QVERIFY(!odfDocument(d).isEmpty());
    QCOMPARE(synopticRows(r).rows.size(), 0);
}

void TestSynoptic::ungroupedLastOrLeftOut()
{
    QList<Releve> list = twoGroups();
    // Put in front of the others, so that its last place in the result comes from the analysis and
    // not from the order of input.
    list.insert(0, releve(QString(), {QStringLiteral("X")}));
    const SynopticResult grouped = analyse(list, QStringLiteral("Ассоциация"), {});
    QCOMPARE(grouped.groups.size(), 3);
    QCOMPARE(grouped.groups.last().name, QStringLiteral("без группы"));
    QVERIFY(grouped.groups.last().ungrouped);
    SynopticOptions skip;
    skip.skipUngrouped = true;
    const SynopticResult left = analyse(list, QStringLiteral("Ассоциация"), skip);
    QCOMPARE(left.groups.size(), 2);
    // The description left out is counted, and it is missing from the releves too: 10 of the 11
    // remain.
    QCOMPARE(left.leftOut, 1);
    QCOMPARE(left.releves.size(), 10);
}

void TestSynoptic::layersApart()
{
    Releve a = releve(QStringLiteral("A"), {});
    // The same species in layers 1 and 3 of one description. A has no other description, so the
    // mean cover of the group equals the sum, 30 + 0.1.
    a.species = {{QStringLiteral("Quercus robur"), QStringLiteral("1"), QStringLiteral("30")},
                 {QStringLiteral("Quercus robur"), QStringLiteral("3"), QStringLiteral("+")}};
    const QList<Releve> list{a, releve(QStringLiteral("B"), {QStringLiteral("X")})};
    QCOMPARE(analyse(list, QString(), {}).species.size(), 2);
    const SynopticResult merged = analyse(list, QString(), {});
    const SpeciesRow *q = findSpecies(merged, QStringLiteral("Quercus robur"));
    // One stand: the covers add up, as in the community matrix ("+" is 0.1).
    QCOMPARE(q->cells[0].coverMean, 30.1);
    SynopticOptions layers;
    layers.layers = true;
    const SynopticResult apart = analyse(list, QString(), layers);
    // Name and layer together now make a row: Quercus robur twice, and X with its empty layer.
    QCOMPARE(apart.species.size(), 3);
    QStringList seen;
    for (const SpeciesRow &s : apart.species)
        seen << s.name + u'/' + s.layer;
    QVERIFY(seen.contains(QStringLiteral("Quercus robur/1")) && seen.contains(QStringLiteral("Quercus robur/3")));
}

void TestSynoptic::blocksGolden_data()
{
    // The file name also chooses the output that blocksGolden() produces. A name without a branch
    // of its own there ends in the last one and is compared with the relevé table.
    QTest::addColumn<QString>("expected");
    QTest::newRow("synoptic CSV") << QStringLiteral("blocks.synoptic.csv");
    QTest::newRow("relevé CSV") << QStringLiteral("blocks.releves.csv");
    QTest::newRow("synoptic table") << QStringLiteral("blocks.synoptic.txt");
    QTest::newRow("relevé table") << QStringLiteral("blocks.releves.txt");
}

void TestSynoptic::blocksGolden()
{
    QFETCH(QString, expected);
    const SynopticOptions options;
    const SynopticResult r = blocksResult(options);
    TableStyle style;
    // Fixed, so that the number format of the laid tables does not follow the locale of the
    // machine.
    style.locale = QLocale(QLocale::Russian);
    style.fidelity = true;
    QByteArray got;
    if (expected == QLatin1String("blocks.synoptic.csv"))
        got = CsvFormat().document(synopticRows(r)).toUtf8();
    else if (expected == QLatin1String("blocks.releves.csv"))
        got = CsvFormat().document(releveRows(r, options)).toUtf8();
    else if (expected == QLatin1String("blocks.synoptic.txt"))
        got = dump(synopticTable(r, style));
    else
        got = dump(releveTable(r, style));
    const QByteArray want = fileBytes(DataDir + u'/' + expected);
    // On a difference the actual output is kept in the temporary directory under the expected
    // file's name, ready for a diff. This must precede QCOMPARE, which leaves the function when it
    // fails.
    if (got != want)
        writeBytes(QDir::temp().filePath(expected), got);
    QCOMPARE(got, want);
}

void TestSynoptic::cliGivesTheSameTables_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    // No table and no format are named here, so the row also fixes the defaults: the synoptic
    // table as CSV. The second row names both.
    QTest::newRow("synoptic") << QStringList{QStringLiteral("synoptic"), QStringLiteral("blocks.gbo")}
                              << QStringLiteral("blocks.synoptic.csv");
    QTest::newRow("relevés") << QStringList{QStringLiteral("synoptic"), QStringLiteral("blocks.gbo"),
                                            QStringLiteral("--table"), QStringLiteral("releves"), QStringLiteral("--csv")}
                             << QStringLiteral("blocks.releves.csv");
}

void TestSynoptic::cliGivesTheSameTables()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    // Started inside DataDir so that the source appears as plain blocks.gbo in the rows and in the
    // messages, as the expected texts have it.
    const CliRun run = runCliIn(DataDir, args);
    QCOMPARE(run.exitCode, 0);
    // What the cover figures leave out, by file, row and species.
    QCOMPARE(run.err, QStringLiteral("verdanta-cli: synoptic: blocks.gbo, строка 3 (Poa angustifolia): покрытие не "
                                     "указано; в покрытии группы не учтено\n"
                                     "verdanta-cli: synoptic: blocks.gbo, строка 4 (Stipa pennata): вид указан в "
                                     "описании ещё раз; покрытия сложены\n"));
    QCOMPARE(run.out, fileBytes(DataDir + u'/' + expected));
}

void TestSynoptic::cliDocuments()
{
    QTemporaryDir dir;
    // A group name that looks like markup stays text.
    QVERIFY(writeDescriptions(dir.filePath(QStringLiteral("m.gbo")), 3, [](DescriptionTable &gbo) {
        // Rows count from 1. The first two descriptions form one group and the third forms the
        // group with markup in its name. The species is in all three, so both groups show it at
        // 100 percent, class V.
        for (int r = 1; r <= 3; ++r) {
            gbo.setCell(record::AssociationColumn, r, r == 3 ? QStringLiteral("<b>луг</b>") : QStringLiteral("Степь"));
            gbo.setCell(record::speciesNameColumn(0), r, QStringLiteral("Stipa pennata"));
            gbo.setCell(record::speciesCoverColumn(0), r, QStringLiteral("2,5"));
        }
    }));
    const QString html = dir.filePath(QStringLiteral("t.html"));
    const QString odt = dir.filePath(QStringLiteral("t.odt"));
    CliRun run = runCli({QStringLiteral("synoptic"), dir.filePath(QStringLiteral("m.gbo")), QStringLiteral("--html"),
                         QStringLiteral("--fidelity"), QStringLiteral("--out"), html});
    QCOMPARE(run.exitCode, 0);
    const QString page = QString::fromUtf8(fileBytes(html));
    QVERIFY(page.contains(QStringLiteral("<table>")));
    QVERIFY(page.contains(QStringLiteral("V<sup>100</sup>")));
    QVERIFY(page.contains(QStringLiteral("&lt;b&gt;луг&lt;/b&gt;")));
    // Finding the escaped name in one place does not rule out the raw one elsewhere on the page,
    // so its absence is checked as well.
    QVERIFY(!page.contains(QStringLiteral("<b>луг")));
    QVERIFY(page.contains(QStringLiteral("Синоптическая таблица")));

    run = runCli({QStringLiteral("synoptic"), dir.filePath(QStringLiteral("m.gbo")), QStringLiteral("--odt"),
                  QStringLiteral("--table"), QStringLiteral("releves"), QStringLiteral("--out"), odt});
    QCOMPARE(run.exitCode, 0);
    // The package is searched as raw bytes. This works because the mimetype entry is stored
    // uncompressed, which leaves the media type readable without unpacking.
    const QByteArray zip = fileBytes(odt);
    // An ODF package: the stored mimetype first.
    QVERIFY(zip.startsWith("PK"));
    QVERIFY(zip.contains("application/vnd.oasis.opendocument.text"));
}

void TestSynoptic::cliRefuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no input") << QStringList{QStringLiteral("synoptic")} << QStringLiteral("нужны файлы");
    // c.sqlite is not created in the test's directory. The expected text shows that the
    // combination is refused, not the missing file.
    QTest::newRow("file and collection")
        << QStringList{QStringLiteral("synoptic"), QStringLiteral("blocks.gbo"), QStringLiteral("--collection"),
                       QStringLiteral("c.sqlite")}
        << QStringLiteral("одно из двух");
    QTest::newRow("filter without collection")
        << QStringList{QStringLiteral("synoptic"), QStringLiteral("blocks.gbo"), QStringLiteral("--genus"),
                       QStringLiteral("Stipa")}
        << QStringLiteral("--collection");
    QTest::newRow("odt to the screen") << QStringList{QStringLiteral("synoptic"), QStringLiteral("blocks.gbo"),
                                                      QStringLiteral("--odt")}
                                       << QStringLiteral("--out");
    QTest::newRow("two formats") << QStringList{QStringLiteral("synoptic"), QStringLiteral("blocks.gbo"),
                                                QStringLiteral("--csv"), QStringLiteral("--html")}
                                 << QStringLiteral("только одно");
    QTest::newRow("phi no number") << QStringList{QStringLiteral("synoptic"), QStringLiteral("blocks.gbo"),
                                                  QStringLiteral("--phi"), QStringLiteral("много")}
                                   << QStringLiteral("--phi");
    QTest::newRow("no such field") << QStringList{QStringLiteral("synoptic"), QStringLiteral("blocks.gbo"),
                                                  QStringLiteral("--group"), QStringLiteral("Экспозиция")}
                                   << QStringLiteral("Экспозиция");
    // The leading "./" makes the two names differ as text while they mean the same file, so a
    // plain comparison of the arguments would not notice the clash.
    QTest::newRow("output over the input") << QStringList{QStringLiteral("synoptic"), QStringLiteral("blocks.gbo"),
                                                          QStringLiteral("--out"), QStringLiteral("./blocks.gbo")}
                                           << QStringLiteral("входной файл");
}

void TestSynoptic::cliRefuses()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // On a copy: a refusal that failed would write over the file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("blocks.gbo"));
    QVERIFY(QFile::copy(DataDir + QStringLiteral("/blocks.gbo"), file));
    const QByteArray before = fileBytes(file);
    const CliRun run = runCliIn(dir.path(), args);
    // 2 is the code of a refusal, distinct from the -1 that runCliIn() gives for a crash. The
    // message is checked too, so that a refusal for some other reason does not pass.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(fileBytes(file), before);
}

void TestSynoptic::cliCollectionQuery()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("blocks.gbo"));
    QVERIFY(QFile::copy(DataDir + QStringLiteral("/blocks.gbo"), source));
    // A SQLite file, or the test run's PostgreSQL server (its fresh database) when given.
    QString db = dir.filePath(QStringLiteral("c.sqlite"));
    // The variable names a directory with the files address and password. When it is set, a
    // missing address fails the test instead of falling back to SQLite, which would hide that
    // PostgreSQL was not tested.
    const QString pg = qEnvironmentVariable("VERDANTA_TEST_PG_DIR");
    if (!pg.isEmpty()) {
        const QString base = QString::fromUtf8(fileBytes(pg + QStringLiteral("/address"))).trimmed();
        QVERIFY2(!base.isEmpty(), "the PostgreSQL cluster of the test run is not started");
        db = base + QStringLiteral("collection_tests");
        // The PostgreSQL client library takes the password from this variable, and child processes
        // inherit it, so the password does not have to appear among the arguments.
        qputenv("PGPASSWORD", fileBytes(pg + QStringLiteral("/password")).trimmed());
    }
    // Everything below reads this collection, so a failed import ends the test here with the CLI's
    // own error text.
    const CliRun import = runCli({QStringLiteral("collection"), QStringLiteral("import"), db, source});
    QVERIFY2(import.exitCode == 0, qPrintable(import.err));

    // The whole collection gives the file's numbers.
    CliRun run = runCli({QStringLiteral("synoptic"), QStringLiteral("--collection"), db});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, fileBytes(DataDir + QStringLiteral("/blocks.synoptic.csv")));

    // A query: the descriptions with Carex humilis are one association's four.
    run = runCli({QStringLiteral("synoptic"), QStringLiteral("--collection"), db, QStringLiteral("--species"),
                  QStringLiteral("carex humilis"), QStringLiteral("--table"), QStringLiteral("releves")});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    // The header; Carex and Poa in each; Festuca, Achillea and Quercus once.
    QCOMPARE(lines.size(), 1 + 4 + 4 + 1 + 1 + 1);
    QVERIFY(lines[1].startsWith(QStringLiteral("Caricetum humilis,") + source + QStringLiteral(",5,5,")));

    // An extra field as the group; the collection's files are inputs too.
    run = runCli({QStringLiteral("synoptic"), QStringLiteral("--collection"), db, QStringLiteral("--group"),
                  QStringLiteral("почва")});
    QCOMPARE(run.exitCode, 0);
    // A species in 3 of the 3 descriptions on this soil has 100 percent and class V. The literals
    // are compared byte by byte, so the source file has to be UTF-8 like the output.
    QVERIFY(run.out.contains(",чернозём,3,3,100,V,"));
    QVERIFY(run.out.contains(",каштановая,1,"));
    // The .gbo file is not named as an input on this command line; the collection knows it from
    // the import, and that is enough to refuse writing over it.
    run = runCli({QStringLiteral("synoptic"), QStringLiteral("--collection"), db, QStringLiteral("--out"), source});
    QCOMPARE(run.exitCode, 2);
    // Nothing found: an empty table and the reason.
    run = runCli({QStringLiteral("synoptic"), QStringLiteral("--collection"), db, QStringLiteral("--genus"),
                  QStringLiteral("Nothing")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.err.contains(QStringLiteral("Нет описаний")));
}

QTEST_MAIN(TestSynoptic)
#include "tst_synoptic.moc"
