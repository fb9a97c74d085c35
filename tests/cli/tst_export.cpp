// verdanta-cli export: the descriptions as tidy tables, read back as R's read.csv reads them.
#include "../common/csvreader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using verdanta::testsupport::CsvTable;
using verdanta::testsupport::readCsv;

namespace {

// The output is kept as raw bytes, because the tests look for the byte order mark in it and
// compare it with a written file byte for byte.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// The expected cells, slots and reports below are the contents of this one file; changing it means
// changing sites(), species(), matrix() and the tests that pick single cells from the matrix.
const QString Fixture = QStringLiteral(EXPORT_DATA_DIR "/descriptions.gbo");

// Puts "export" in front, so callers start their arguments with the file name.
Run runExport(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(CLI_PATH), QStringList{QStringLiteral("export")} + args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromUtf8(p.readAllStandardError())};
}

// Exports one table of the fixture and parses it. Having a return value, it cannot use QCOMPARE,
// so a failed run only prints a warning and the caller's checks on the table have to fail. `err`,
// when given, receives stderr in either case.
CsvTable exportTable(const QString &table, const QStringList &more = {}, QString *err = nullptr)
{
    const Run r = runExport(QStringList{Fixture, "--table", table} + more);
    if (r.exitCode != 0)
        qWarning("exit %d: %s", r.exitCode, qPrintable(r.err));
    if (err)
        *err = r.err;
    return readCsv(QString::fromUtf8(r.out));
}

// Gives an empty array if the file cannot be opened, just as for an empty file.
QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void sites();
    void species();
    void matrix();
    void matrixCoverRule_data();
    void matrixCoverRule();
    void formats_data();
    void formats();
    void outputFile();
    void formulasGuardedForSpreadsheets_data();
    void formulasGuardedForSpreadsheets();
    void errors_data();
    void errors();
};

void TestExport::sites()
{
    const CsvTable t = exportTable("sites");
    QVERIFY(t.wellFormed);
    // The program's names of the site fields, then the extra fields under the names the
    // descriptions give them, then the photos and the note.
    QCOMPARE(t.header.mid(0, 4), QStringList({"row", "id", "Формация", "Ассоциация"}));
    QCOMPARE(t.header.size(), 2 + 26 + 5 + 5);
    QCOMPARE(t.header.mid(28),
             QStringList({"Экспозиция", "Доп. поле 2", "Экспозиция (2)", "Автор (доп.)", "Крутизна", "Фото 1",
                          "Фото 2", "Фото 3", "Фото 4", "Примечание"}));
    // Rows 1 and 3 hold descriptions; row 4's marker has a trailing blank and is none.
    QCOMPARE(t.rows.size(), 2);
    QCOMPARE(t.rows[0][0], QStringLiteral("1"));
    QCOMPARE(t.rows[1][0], QStringLiteral("3"));
    // The identifiers: name-based (version 5) where the file stores none, one per description,
    // the same in every table.
    for (const QStringList &row : t.rows)
        QCOMPARE(QUuid::fromString(row[1]).version(), QUuid::Sha1);
    QVERIFY(t.rows[0][1] != t.rows[1][1]);
    QCOMPARE(exportTable("matrix").cell("3", "id"), t.cell("3", "id"));

    const QList<std::tuple<QString, QString, QString>> cells = {
        {"1", "Ключевые слова", "пойма, луг"},
        {"1", "№ камеральный", "007"},                   // a text, zeros kept
        {"1", "Дата", "15 Июнь 2013"},                   // without the month's padding and the tab
        {"1", "Широта", "55.75"},                        // a measurement: a number
        {"1", "Высота", "150 м"},                        // not a number: as written
        {"1", "Экспозиция", "С"},
        {"1", "Доп. поле 2", "42"},                      // a value without a name
        {"1", "Экспозиция (2)", "Ю"},                    // the name given twice
        {"1", "Автор (доп.)", "Петров"},                 // the name of a site field
        {"1", "Крутизна", ""},                           // named, no value
        {"1", "Автор", "Иванова А. Б."},
        {"1", "Фото 1", "/фото/луг 1.jpg"},
        {"1", "Фото 2", ""},                             // the prompt of an empty place
        {"1", "Примечание", ""},                         // the placeholder "Прим."
        {"1", "Ассоциация", "Осоково-злаковая"},
        {"3", "Экспозиция", "З"},
        {"3", "Ассоциация", ""},                         // the blank of an empty field
        {"3", "Примечание", "Заметка \"в кавычках\""},
    };
    for (const auto &[row, column, value] : cells)
        QVERIFY2(t.cell(row, column) == value, qPrintable(row + " " + column + ": " + t.cell(row, column)));
}

void TestExport::species()
{
    const CsvTable t = exportTable("species");
    QVERIFY(t.wellFormed);
    QCOMPARE(t.header, QStringList({"row", "id", "grid", "slot", "species", "cover", "height", "layer", "phase",
                                    "height_m", "diameter_cm", "age_years", "closure", "stems", "site_class",
                                    "vitality", "tree3_species", "shrub_species"}));
    const CsvTable sites = exportTable("sites");
    QStringList rows;
    for (const QStringList &r : t.rows) {
        QCOMPARE(r[1], sites.cell(r[0], "id"));
        rows << (QStringList{r[0]} + r.mid(2)).join(u'|');
    }
    QCOMPARE(rows, QStringList({
                       "1|species|1|Carex acuta|10|40|1|2|||||||||",
                       "1|species|2|Poa annua|0.5||||||||||||",
                       "1|species|3|Festuca ovina|+||||||||||||",
                       "1|species|4|Calluna vulgaris|Ед.||||||||||||",
                       "1|species|5|Achillea millefolium|||||||||||||",
                       "1|species|6|Trifolium repens|много||||||||||||",
                       "1|species|7||3||||||||||||",
                       "1|species|8|Carex acuta|5||||||||||||",
                       "1|species|151|Salix alba|1||||||||||||", // the slot the panel never shows
                       "1|tree1|1|Pinus sylvestris|||||18|24|60|0.7||II|хорошее||",
                       "1|shrub|2|Corylus avellana|||||3||||||||",
                       "3|species|1|Festuca ovina|8||||||||||||",
                       "3|species|2|Carex acuta|+||||||||||||",
                   }));
}

void TestExport::matrix()
{
    QString err;
    const CsvTable t = exportTable("matrix", {}, &err);
    QVERIFY(t.wellFormed);
    QCOMPARE(t.header, QStringList({"row", "id", "Achillea millefolium", "Calluna vulgaris", "Carex acuta",
                                    "Festuca ovina", "Poa annua", "Salix alba", "Trifolium repens"}));
    QCOMPARE(t.rows.size(), 2);
    // "+" and "Ед." by the default rule, the two Carex slots added up, the value of "+" where
    // the cover is empty or no number, 0 where the description lacks the species.
    QCOMPARE(t.rows[0].mid(2), QStringList({"0.1", "0.1", "15", "0.1", "0.5", "1", "0.1"}));
    QCOMPARE(t.rows[1].mid(2), QStringList({"0", "0", "0.1", "8", "0", "0", "0"}));

    const QStringList reports = err.split(u'\n').filter(QStringLiteral("verdanta-cli: export: "));
    QCOMPARE(reports.size(), 5);
    const QStringList expected = {"строка 1, слот 5 (Achillea millefolium): покрытие не указано; в матрице 0.1",
                                  "строка 1, слот 6 (Trifolium repens): покрытие \"много\" не является числом",
                                  "строка 1, слот 7: покрытие \"3\" без названия вида",
                                  "строка 1, слот 8 (Carex acuta): вид уже указан в слоте 1",
                                  "видов без числового покрытия: 2; в матрице 0.1"};
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(reports[i].contains(expected[i]), qPrintable(reports[i]));
}

void TestExport::matrixCoverRule_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("plus");     // Festuca ovina in row 1
    QTest::addColumn<QString>("solitary"); // Calluna vulgaris in row 1
    QTest::addColumn<QString>("carex3");   // Carex acuta ("+") in row 3
    QTest::addColumn<QString>("missing");  // Achillea millefolium (no cover) in row 1
    QTest::addColumn<QString>("notNumber"); // Trifolium repens ("много") in row 1
    QTest::newRow("default") << QStringList{} << "0.1" << "0.1" << "0.1" << "0.1" << "0.1";
    QTest::newRow("both set") << QStringList{"--plus", "1", "--solitary", "0.5"} << "1" << "0.5" << "1" << "1" << "1";
    QTest::newRow("decimal comma accepted") << QStringList{"--plus", "0,2"} << "0.2" << "0.1" << "0.2" << "0.2"
                                            << "0.2";
    QTest::newRow("missing as a number") << QStringList{"--plus", "1", "--missing", "0,5"} << "1" << "0.1" << "1"
                                         << "0.5" << "0.5";
    QTest::newRow("missing as NA, never an empty cell")
        << QStringList{"--missing", "NA"} << "0.1" << "0.1" << "0.1" << "NA" << "NA";
}

void TestExport::matrixCoverRule()
{
    QFETCH(QStringList, args);
    QFETCH(QString, plus);
    QFETCH(QString, solitary);
    QFETCH(QString, carex3);
    QFETCH(QString, missing);
    QFETCH(QString, notNumber);
    const CsvTable t = exportTable("matrix", args);
    QCOMPARE(t.cell("1", "Achillea millefolium"), missing);
    QCOMPARE(t.cell("1", "Trifolium repens"), notNumber);
    QCOMPARE(t.cell("1", "Festuca ovina"), plus);
    QCOMPARE(t.cell("1", "Calluna vulgaris"), solitary);
    QCOMPARE(t.cell("3", "Carex acuta"), carex3);
}

// Poa annua in row 1 serves as the probe because its cover of 0.5 has a decimal sign to look at.
void TestExport::formats_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("byteOrderMark");
    QTest::addColumn<QString>("poa"); // Poa annua in row 1
    QTest::newRow("R's read.csv") << QStringList{} << "," << false << "0.5";
    // The mark is expected although --bom is not given: semicolons with a decimal comma bring it
    // along.
    QTest::newRow("spreadsheet in a Russian locale") << QStringList{"--sep", "semicolon", "--decimal", "comma"} << ";"
                                                     << true << "0,5";
    QTest::newRow("tab") << QStringList{"--sep", "tab"} << "\t" << false << "0.5";
    // The hard case: 0,5 contains the separator, so it reads back as one cell only if it was
    // quoted. --bom no also has to win over what the decimal comma would suggest.
    QTest::newRow("decimal comma under commas, no mark")
        << QStringList{"--decimal", "comma", "--bom", "no"} << "," << false << "0,5";
    QTest::newRow("mark asked for") << QStringList{"--bom", "yes"} << "," << true << "0.5";
}

void TestExport::formats()
{
    QFETCH(QStringList, args);
    QFETCH(QString, separator);
    QFETCH(bool, byteOrderMark);
    QFETCH(QString, poa);
    const Run r = runExport(QStringList{Fixture, "--table", "matrix"} + args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.startsWith("\xEF\xBB\xBF"), byteOrderMark);
    QString text = QString::fromUtf8(r.out);
    if (byteOrderMark)
        text.remove(0, 1);
    const CsvTable t = readCsv(text, separator[0]);
    QVERIFY(t.wellFormed);
    QCOMPARE(t.header.size(), 9);
    QCOMPARE(t.cell("1", "Poa annua"), poa);
    QCOMPARE(t.cell("3", "Festuca ovina"), QStringLiteral("8"));
}

void TestExport::outputFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("участки.csv");
    const Run toStdout = runExport({Fixture, "--table", "sites"});
    const Run toFile = runExport({Fixture, "--table", "sites", "--out", path});
    QCOMPARE(toFile.exitCode, 0);
    QVERIFY(toFile.out.isEmpty());
    QCOMPARE(bytes(path), toStdout.out);
    // The matrix's reports still go to stderr when the table goes to a file.
    QVERIFY(runExport({Fixture, "--table", "matrix", "--out", path}).err.contains(QStringLiteral("слот 6")));
    QVERIFY(bytes(path).startsWith("row,id,Achillea millefolium"));
}

// The guard depends on the output format. Plain comma or tab output stays verbatim for programs
// that read data; a decimal comma or a byte order mark points to a spreadsheet, and the last two
// rows show that either is enough without the other.
void TestExport::formulasGuardedForSpreadsheets_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("guard"); // what goes before a cell a spreadsheet would run
    QTest::newRow("R's read.csv: verbatim") << QStringList{} << "," << "";
    QTest::newRow("tab: verbatim") << QStringList{"--sep", "tab"} << "\t" << "";
    QTest::newRow("spreadsheet") << QStringList{"--sep", "semicolon", "--decimal", "comma"} << ";" << "'";
    QTest::newRow("decimal comma, no mark") << QStringList{"--decimal", "comma", "--bom", "no"} << "," << "'";
    QTest::newRow("mark asked for") << QStringList{"--bom", "yes"} << "," << "'";
}

void TestExport::formulasGuardedForSpreadsheets()
{
    QFETCH(QStringList, args);
    QFETCH(QString, separator);
    QFETCH(QString, guard);
    const Run r = runExport(QStringList{QStringLiteral(EXPORT_DATA_DIR "/formulas.gbo"), "--table", "sites"} + args);
    QCOMPARE(r.exitCode, 0);
    QString text = QString::fromUtf8(r.out);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const CsvTable t = readCsv(text, separator[0]);
    QVERIFY(t.wellFormed);
    QCOMPARE(t.cell("1", "Ключевые слова"), guard + "=HYPERLINK(\"http://example.org/x\",\"луг\")");
    QCOMPARE(t.cell("1", "Формация"), guard + "+cmd|' /C calc'!A0");
    QCOMPARE(t.cell("1", "Автор"), guard + "@SUM(1+1)");
    QCOMPARE(t.cell("1", "Дата"), QStringLiteral("-"));        // a dash alone is no formula
    QCOMPARE(t.cell("1", "Ассоциация"), QStringLiteral("-5")); // a number stays one

    // The cover mark "+" is no formula either.
    QString species = QString::fromUtf8(runExport(QStringList{Fixture, "--table", "species"} + args).out);
    if (species.startsWith(QChar(0xFEFF)))
        species.remove(0, 1);
    const CsvTable covers = readCsv(species, separator[0]);
    int plus = 0;
    for (const QStringList &row : covers.rows)
        if (row.value(4) == QLatin1String("Festuca ovina") && row.value(0) == QLatin1String("1"))
            plus += row.value(5) == QLatin1String("+");
    QCOMPARE(plus, 1);
}

void TestExport::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("unreadable file") << QStringList{"/nonexistent/x.gbo", "--table", "sites"} << 1
                                     << "/nonexistent/x.gbo";
    QTest::newRow("a folder") << QStringList{"/", "--table", "sites"} << 1 << "\"/\"";
    QTest::newRow("no table") << QStringList{Fixture} << 2 << "--table";
    QTest::newRow("unknown table") << QStringList{Fixture, "--table", "plots"} << 2 << "sites, species, matrix";
    QTest::newRow("unknown separator") << QStringList{Fixture, "--table", "sites", "--sep", "pipe"} << 2
                                       << "comma, tab, semicolon";
    QTest::newRow("plus not a number") << QStringList{Fixture, "--table", "matrix", "--plus", "мало"} << 2 << "мало";
    QTest::newRow("missing neither a number nor NA") << QStringList{Fixture, "--table", "matrix", "--missing", "na"} << 2
                                                     << "\"na\"";
    QTest::newRow("output not writable") << QStringList{Fixture, "--table", "sites", "--out", "/nonexistent/t.csv"}
                                         << 1 << "/nonexistent/t.csv";
}

void TestExport::errors()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, mentions);
    const Run r = runExport(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
    // Nothing may reach stdout on failure, or a program reading from the pipe could take part of a
    // table for a whole one.
    QVERIFY(r.out.isEmpty());
}

// Uses QCoreApplication, so the test needs no display. The moc include has to follow because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
