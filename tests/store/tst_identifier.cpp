// The description identifier of column 52: read, made from the line, kept through changes and
// saves, and never written twice by one export.
#include "store/descriptionidentifier.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/speciesvalidator.h"
#include "store/textfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace verdanta;

namespace {

// Fills only the marker, author, date, first species name and its cover, and leaves the identifier
// column alone, so the row's identifier has to come from the line itself. Two calls with the same
// species write the same cells, which the tests use to make copies of a line.
void fillDescription(DescriptionTable &gbo, int row, const QString &species)
{
    gbo.setCell(record::MarkerColumn, row, record::Marker);
    gbo.setCell(record::AuthorColumn, row, QStringLiteral("Иванов И. И."));
    // The run of blanks and the tab at the end belong to the line. An identifier made from trimmed
    // cells would differ from the one hashed out of the saved bytes.
    gbo.setCell(record::DateColumn, row, QStringLiteral("15 Июнь        2013\t"));
    gbo.setCell(record::speciesNameColumn(0), row, species);
    gbo.setCell(record::speciesCoverColumn(0), row, QStringLiteral("+"));
}

// The lines of a file as bytes, without their CR LF: read apart from the table's writer.
QList<QByteArray> fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The text after the last LF becomes a final empty item, which is dropped, and then each line
    // loses its CR: "a\r\nb\r\n" splits into "a\r", "b\r" and "", and gives "a" and "b". This
    // relies on every line ending in CR LF, since the chop takes one byte whatever it is.
    QList<QByteArray> lines = f.readAll().split('\n');
    lines.removeLast();
    for (QByteArray &l : lines)
        l.chop(1);
    return lines;
}

// The table as Open makes it from the file `gbo` is saved to: reading turns an empty field into
// a blank, so only a table that came from a file has the lines Save keeps writing.
bool throughFile(const DescriptionTable &gbo, const QString &path, DescriptionTable *read)
{
    QString error;
    // The file is read only when the write succeeded. The error text stays in here, so a caller
    // learns just that one of the two steps failed.
    return gbo.writeFile(path, &error) && read->readFile(path, nullptr, &error);
}

} // namespace

// Qt Test finds the tests through the meta-object, so they must be private slots of a Q_OBJECT
// class. Each test builds its own tables and temporary folder, and none depends on what another
// left behind.
class TestIdentifier : public QObject
{
    Q_OBJECT
private slots:
    void storedIdentifier_data();
    void storedIdentifier();
    void nameBasedIsTheLineAsSaved();
    void keptThroughChangeAndSave();
    void validationStampsBeforeReplacing();
    void newIdentifiersAreRandom();
    void exportIdentifiersNeverRepeat();
};

void TestIdentifier::storedIdentifier_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("expected");
    // Lower case without braces is the form identifier::text gives back, so this one string serves
    // both as a cell and as the expected result.
    const QString id = QStringLiteral("0b1e8f4a-6c2d-4d8e-9f3a-1b2c3d4e5f60");
    QTest::newRow("plain") << id << id;
    QTest::newRow("braces, upper case, blanks") << QStringLiteral(" {0B1E8F4A-6C2D-4D8E-9F3A-1B2C3D4E5F60} ") << id;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("a blank") << QStringLiteral(" ") << QString();
    QTest::newRow("other text") << QStringLiteral("примечание") << QString();
    // One character too many: reading a valid UUID from the start of the cell and ignoring the
    // rest would fail here.
    QTest::newRow("a UUID and more") << id + QStringLiteral("x") << QString();
    QTest::newRow("not hex") << QStringLiteral("0b1e8f4a-6c2d-4d8e-9f3a-1b2c3d4e5fzz") << QString();
    // The nil UUID is well formed but equals a null QUuid, so it has to count as no identifier at
    // all.
    QTest::newRow("nil") << QStringLiteral("00000000-0000-0000-0000-000000000000") << QString();
}

void TestIdentifier::storedIdentifier()
{
    QFETCH(QString, cell);
    QFETCH(QString, expected);
    DescriptionTable gbo;
    fillDescription(gbo, 1, QStringLiteral("Poa annua"));
    gbo.setCell(record::IdentifierColumn, 1, cell);
    const QUuid stored = identifier::stored(gbo, 1);
    // A null QUuid is turned into an empty string, because the data rows write "nothing usable in
    // the cell" that way.
    QCOMPARE(stored.isNull() ? QString() : identifier::text(stored), expected);
    // A cell that holds no usable identifier falls back to the one derived from the line; a usable
    // one wins over it.
    if (expected.isEmpty())
        QCOMPARE(identifier::of(gbo, 1), identifier::nameBased(gbo, 1));
    else
        QCOMPARE(identifier::text(descriptionIdentifier(gbo, 1)), expected);
}

void TestIdentifier::nameBasedIsTheLineAsSaved()
{
    QTemporaryDir dir;
    DescriptionTable made;
    // Rows 0 to 4, with row 3 left unfilled: the file then has five lines and lines[r] below is
    // the line of row r.
    made.setRowCount(5);
    fillDescription(made, 1, QStringLiteral("Carex acuta"));
    // Quotes and a comma are escaped in the file, so the hash has to cover the quoted form and not
    // the plain cell text.
    fillDescription(made, 2, QStringLiteral("Carex \"acuta\", с запятой"));
    fillDescription(made, 4, QStringLiteral("Carex acuta")); // a copy of row 1
    DescriptionTable gbo;
    QVERIFY(throughFile(made, dir.filePath(QStringLiteral("a.gbo")), &gbo));
    const QString path = dir.filePath(QStringLiteral("b.gbo"));
    QString error;
    QVERIFY2(gbo.writeFile(path, &error), qPrintable(error));
    const QList<QByteArray> lines = fileLines(path);
    QCOMPARE(lines.size(), 5);
    for (int r : {1, 2, 4}) {
        // The expected value is hashed from the bytes on disk without CR LF, independently of how
        // the table builds its line. Version 5 is the SHA-1 name-based kind: the same namespace
        // and bytes give the same UUID.
        const QUuid expected = QUuid::createUuidV5(identifier::DescriptionNamespace, lines[r]);
        QCOMPARE(expected.version(), QUuid::Sha1);
        QCOMPARE(identifier::of(gbo, r), expected);
    }
    // The row number is no part of it: a copied line has the same identifier.
    QCOMPARE(identifier::of(gbo, 4), identifier::of(gbo, 1));
    QVERIFY(identifier::of(gbo, 2) != identifier::of(gbo, 1));
    // Under any file name, after reading the file back.
    QVERIFY(QFile::copy(path, dir.filePath(QStringLiteral("другое имя.gbo"))));
    DescriptionTable read;
    QVERIFY(read.readFile(dir.filePath(QStringLiteral("другое имя.gbo")), nullptr, &error));
    QCOMPARE(identifier::of(read, 2), identifier::of(gbo, 2));
}

void TestIdentifier::keptThroughChangeAndSave()
{
    QTemporaryDir dir;
    DescriptionTable made;
    made.setRowCount(3);
    fillDescription(made, 1, QStringLiteral("Carex acuta"));
    fillDescription(made, 2, QStringLiteral("Poa annua"));
    DescriptionTable gbo;
    QVERIFY(throughFile(made, dir.filePath(QStringLiteral("first.gbo")), &gbo));
    const QByteArray before = gbo.fileBytes();
    const QUuid first = identifier::of(gbo, 1);

    // Save writes lines as they are: nothing is stamped by reading or writing.
    const QString path = dir.filePath(QStringLiteral("a.gbo"));
    DescriptionTable read;
    QVERIFY(throughFile(gbo, path, &read));
    QCOMPARE(read.fileBytes(), before);
    QVERIFY(identifier::stored(read, 1).isNull());
    QCOMPARE(identifier::of(read, 1), first);

    // The stamp puts the derived identifier into the cell. From then on it is read and not hashed
    // again, so the cover change below, which alters the line, leaves it as it was.
    stampIdentifier(read, 1);
    QCOMPARE(read.cell(record::IdentifierColumn, 1), identifier::text(first));
    read.setCell(record::speciesCoverColumn(0), 1, QStringLiteral("5"));
    QCOMPARE(identifier::of(read, 1), first);
    // A second stamp leaves the stored identifier alone, and the other line is untouched.
    stampIdentifier(read, 1);
    QCOMPARE(identifier::of(read, 1), first);
    QVERIFY(identifier::stored(read, 2).isNull());
    DescriptionTable again;
    QVERIFY(throughFile(read, path, &again));
    QCOMPARE(identifier::of(again, 1), first);
    // Row 2 has no stamp, so its identifier is derived anew from the line read back; it agrees
    // because two saves left that line unchanged.
    QCOMPARE(identifier::of(again, 2), identifier::of(gbo, 2));
}

void TestIdentifier::validationStampsBeforeReplacing()
{
    DescriptionTable gbo;
    gbo.setRowCount(3);
    fillDescription(gbo, 1, QStringLiteral("Carex nigra"));
    fillDescription(gbo, 2, QStringLiteral("Poa annua"));
    // Taken while the line still says "Carex nigra". Validation must store this value before it
    // writes "Carex nigrum", since a stamp made afterwards would hash the changed line.
    const QUuid before1 = identifier::of(gbo, 1);
    // "Poa annua" is itself in the list, so row 2 gets no replacement and must get no stamp
    // either; a stamp would show up as changed bytes.
    const QByteArray line2 = gbo.lineBytes(2, record::ColumnCount, true);
    const SpeciesValidator validator({"Список", "Poa annua", "Carex nigrum"});
    QCOMPARE(validator.validateRow(gbo, 1).size(), 1);
    QCOMPARE(gbo.cell(record::speciesNameColumn(0), 1), QStringLiteral("Carex nigrum"));
    QCOMPARE(identifier::stored(gbo, 1), before1);
    // Nothing replaced: the line stays byte for byte.
    QVERIFY(validator.validateRow(gbo, 2).isEmpty());
    QCOMPARE(gbo.lineBytes(2, record::ColumnCount, true), line2);
}

void TestIdentifier::newIdentifiersAreRandom()
{
    DescriptionTable gbo;
    // Equal lines share one derived identifier, so the two can differ only through the random ones
    // giveNew stores.
    fillDescription(gbo, 1, QStringLiteral("Poa annua"));
    fillDescription(gbo, 2, QStringLiteral("Poa annua"));
    identifier::giveNew(gbo, 1);
    identifier::giveNew(gbo, 2);
    QCOMPARE(identifier::stored(gbo, 1).version(), QUuid::Random);
    QVERIFY(identifier::of(gbo, 1) != identifier::of(gbo, 2));
}

void TestIdentifier::exportIdentifiersNeverRepeat()
{
    DescriptionTable gbo;
    for (int r = 1; r <= 3; ++r)
        fillDescription(gbo, r, QStringLiteral("Poa annua"));
    DescriptionTable other;
    fillDescription(other, 3, QStringLiteral("Poa annua"));
    const QString id = identifier::text(identifier::of(gbo, 1));
    // One object serves the whole export and remembers what it handed out, so the order of the
    // take calls below decides which line keeps the plain identifier.
    ExportIdentifiers ids;
    QString report;
    QCOMPARE(ids.take(gbo, 1, QStringLiteral("a.gbo, строка 1"), &report), id);
    QVERIFY(report.isEmpty());
    // The suffix is the row number: rows 2 and 3 repeat the identifier of row 1 and become "-2"
    // and "-3".
    QCOMPARE(ids.take(gbo, 2, QStringLiteral("a.gbo, строка 2"), &report), id + QStringLiteral("-2"));
    QVERIFY(report.contains(QStringLiteral("a.gbo, строка 1")) && report.contains(id + QStringLiteral("-2")));
    QCOMPARE(ids.take(gbo, 3, QStringLiteral("a.gbo, строка 3"), &report), id + QStringLiteral("-3"));
    // The same line in row 3 of another file.
    QCOMPARE(ids.take(other, 3, QStringLiteral("b.gbo, строка 3"), &report), id + QStringLiteral("-3-2"));
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestIdentifier)
#include "tst_identifier.moc"
