// verdanta-cli import: cover tables (the matrix export's layout and the published one) become
// description files; the round trips through the exports give back the tables.
#include "../common/csvreader.h"
#include "clirun.h"

#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace verdanta;
using namespace verdanta::testsupport;

namespace {

const QString Sample = QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo");
const QString Odd = QStringLiteral(EXPORT_DATA_DIR "/descriptions.gbo");

} // namespace

class TestTableImport : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void speciesInRows();
    void spreadsheetForms();
    void limits_data();
    void limits();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestTableImport::roundTrip_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("csvOptions");
    QTest::newRow("shipped sample") << Sample << QStringList{};
    // Extra fields under repeated, unnamed and fixed names; a note with quotes; covers that are
    // no numbers (missing in the matrix); a species twice.
    QTest::newRow("odd cells") << Odd << QStringList{};
    QTest::newRow("spreadsheet form") << Sample << QStringList{"--sep", "semicolon", "--decimal", "comma"};
}

// export --table matrix, import, export again: the same table; with --sites, the sites table too.
void TestTableImport::roundTrip()
{
    QFETCH(QString, source);
    QFETCH(QStringList, csvOptions);
    const CliRun matrix = runCli(QStringList{"export", source, "--table", "matrix"} + csvOptions);
    const CliRun sites = runCli(QStringList{"export", source, "--table", "sites"} + csvOptions);
    QCOMPARE(matrix.exitCode, 0);
    QVERIFY(writeBytes(path("matrix.csv"), matrix.out) && writeBytes(path("sites.csv"), sites.out));

    const CliRun alone = runCli({"import", path("matrix.csv"), "--out", path("alone.gbo")});
    QVERIFY2(alone.exitCode == 0, qPrintable(alone.err));
    QCOMPARE(runCli(QStringList{"export", path("alone.gbo"), "--table", "matrix"} + csvOptions).out, matrix.out);

    const CliRun both = runCli({"import", path("matrix.csv"), "--sites", path("sites.csv"), "--out", path("both.gbo")});
    QVERIFY2(both.exitCode == 0, qPrintable(both.err));
    QCOMPARE(runCli(QStringList{"export", path("both.gbo"), "--table", "matrix"} + csvOptions).out, matrix.out);
    QCOMPARE(runCli(QStringList{"export", path("both.gbo"), "--table", "sites"} + csvOptions).out, sites.out);
    QVERIFY(QString::fromUtf8(both.out).startsWith(QStringLiteral("Прочитано площадок: ")));
}

// A published table: species in rows, plots in columns, semicolons, decimal commas, Windows-1251,
// "+", "r", "Ед.", blanks and dots for absent species.
void TestTableImport::speciesInRows()
{
    const CliRun r = runCli({"import", EXCHANGE_DATA_DIR "/published-table.csv", "--species-in-rows", "--list",
                             EXCHANGE_DATA_DIR "/SpeciesValid.vlb", "--out", path("published.gbo")});
    QCOMPARE(r.exitCode, 0);
    // Unknown names kept and reported; an unreadable cover and a cover without a species named.
    QVERIFY2(r.err.contains("вид \"Sp. nova\" не из списка видов; записан как есть"), qPrintable(r.err));
    QVERIFY(!r.err.contains("\"Carex acuta\" не из списка"));
    QVERIFY(r.err.contains("published-table.csv, строка 6, столбец 3: покрытие \"много\" не читается"));
    QVERIFY(r.err.contains("published-table.csv, строка 7, столбец 2: покрытие \"2\" без названия вида"));

    const CsvTable species = readCsv(QString::fromUtf8(runCli({"export", path("published.gbo"), "--table", "species"}).out));
    QStringList cells;
    for (const QStringList &row : species.rows) {
        // A new description's identifier is random (version 4).
        QCOMPARE(QUuid::fromString(row.value(1)).version(), QUuid::Random);
        cells << (QStringList{row[0]} + row.mid(2, 4)).join('|');
    }
    QCOMPARE(cells, QStringList({"1|species|1|Carex acuta|25", "1|species|2|Poa pratensis|Ед.",
                                 "2|species|1|Carex acuta|+", "2|species|2|Poa pratensis|0.5",
                                 "2|species|3|Festuca pratensis|3", "2|species|4|Sp. nova|",
                                 "3|species|1|Festuca pratensis|10", "3|species|2|Achillea millefolium|Ед.",
                                 "3|species|3|Sp. nova|1"}));
    // Plot keys that are no row numbers go into "№ полевой".
    const CsvTable sites = readCsv(QString::fromUtf8(runCli({"export", path("published.gbo"), "--table", "sites"}).out));
    QCOMPARE(sites.cell("3", QStringLiteral("№ полевой")), QStringLiteral("Оп. 15"));
    // The descriptions are what the entry panel would make: the file opens and lists them.
    const CliRun list = runCli({"list", path("published.gbo")});
    QCOMPARE(list.exitCode, 0);
}

// Cells a hand-made table holds: quoted line breaks, a byte order mark, numbers out of range.
void TestTableImport::spreadsheetForms()
{
    QVERIFY(writeBytes(path("hand.csv"), "\xEF\xBB\xBFrow,\"Carex\nacuta\",Poa annua\r\n"
                                         "2,150,\"0,5\"\r\n\r\n5,-1,abc\r\n"));
    const CliRun r = runCli({"import", path("hand.csv"), "--out", path("hand.gbo")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.contains("покрытие 150 вне 0-100 %"));
    QVERIFY(r.err.contains("покрытие -1 вне 0-100 %"));
    const CsvTable species = readCsv(QString::fromUtf8(runCli({"export", path("hand.gbo"), "--table", "species"}).out));
    QStringList cells;
    for (const QStringList &row : species.rows) {
        // A new description's identifier is random (version 4).
        QCOMPARE(QUuid::fromString(row.value(1)).version(), QUuid::Random);
        cells << (QStringList{row[0]} + row.mid(2, 4)).join('|');
    }
    // "row" puts the plots into rows 2 and 5; the line break in a name became a blank.
    QCOMPARE(cells, QStringList({"2|species|1|Carex acuta|", "2|species|2|Poa annua|0.5", "5|species|1|Carex acuta|",
                                 "5|species|2|Poa annua|"}));
}

void TestTableImport::limits_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("message");
    QByteArray manyPlots = "plot,Carex acuta\n";
    for (int i = 1; i <= 1002; ++i)
        manyPlots += "p" + QByteArray::number(i) + ",1\n";
    QTest::newRow("1002 plots") << manyPlots << "1002 площадок, а в файле описаний помещается 1001; площадка \"p1002\"";
    QByteArray manySpecies = "plot", covers = "\nОп. 7";
    for (int i = 1; i <= 151; ++i) {
        manySpecies += ",Species " + QByteArray::number(i);
        covers += ",1";
    }
    QTest::newRow("151 species") << manySpecies + covers + "\n"
                                 << "площадка \"Оп. 7\": 151 видов, а в описании помещается 150";
    QTest::newRow("row out of range") << QByteArray("row,Carex acuta\n1,1\n1002,1\n") << "площадка \"1002\"";
    QTest::newRow("row twice") << QByteArray("row,Carex acuta\n3,1\n3,2\n") << "площадка \"3\"";
    QTest::newRow("no species") << QByteArray("row\n1\n") << "нет столбцов";
}

void TestTableImport::limits()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, message);
    QVERIFY(writeBytes(path("limit.csv"), table));
    QFile::remove(path("limit.gbo"));
    const CliRun r = runCli({"import", path("limit.csv"), "--out", path("limit.gbo")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(path("limit.gbo")));
}

QTEST_GUILESS_MAIN(TestTableImport)
#include "tst_tableimport.moc"
