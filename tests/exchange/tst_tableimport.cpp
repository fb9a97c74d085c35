// verdanta-cli import: cover tables (the matrix export's layout, the published one) become
// description files exactly as they say, or are refused naming the file, the line and the reason
// with nothing written; the project's own tables come back through the exports.
#include "../common/csvreader.h"
#include "clirun.h"

#include "store/cp1251.h"

#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace verdanta;
using namespace verdanta::testsupport;

namespace {

// The directory macros must expand to string literals, because the path is joined and turned into
// a QString at compile time.
const QString Sample = QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo");
const QString Odd = QStringLiteral(EXPORT_DATA_DIR "/descriptions.gbo");

// The name may climb out of the import folder: "../published-table.csv" reaches a table that lies
// one level above it.
QString fixture(const QString &name) { return QStringLiteral(EXCHANGE_DATA_DIR "/import/") + name; }

// The species records of a description file as "row|species|cover" (the species grid, slots
// that name a species).
QStringList speciesOf(const QString &gbo, bool withCover = true)
{
    // Reads the file back through the program's own export, so a row passes only if import and
    // export agree. Columns are found by header name, except the first, which is taken as the
    // description's number.
    const CsvTable t = readCsv(QString::fromUtf8(runCli({"export", gbo, "--table", "species"}).out));
    const qsizetype grid = t.header.indexOf(QStringLiteral("grid"));
    const qsizetype name = t.header.indexOf(QStringLiteral("species"));
    const qsizetype cover = t.header.indexOf(QStringLiteral("cover"));
    QStringList cells;
    // value() returns an empty string for an index outside the row, so a missing "grid" column
    // leaves the result empty instead of stopping the test.
    for (const QStringList &row : t.rows)
        if (row.value(grid) == QLatin1String("species") && !row.value(name).isEmpty())
            cells << (withCover ? QStringList{row[0], row[name], row[cover]} : QStringList{row[0], row[name]}).join(u'|');
    return cells;
}

// Counts the record marker in the raw bytes without parsing the file. The marker is converted
// first because the file stores its text in Windows-1251.
int descriptionsIn(const QString &gbo) { return int(fileBytes(gbo).count(toCp1251(record::Marker))); }

} // namespace

// Drives the import command from outside: each test writes or picks a table, runs the program,
// then checks the exit code, the messages and the re-exported result. Qt Test calls the private
// slots in the order of declaration and feeds each test from the slot of the same name ending in
// _data, so the two names must change together.
class TestTableImport : public QObject
{
    Q_OBJECT
private slots:
    void tables_data();
    void tables();
    void roundTrip_data();
    void roundTrip();
    void ownTablesComeBack();
    void separatorsInCells_data();
    void separatorsInCells();
    void limits_data();
    void limits();
    void split();
    void showScale_data();
    void showScale();
    void usage_data();
    void usage();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // One folder serves all tests and all their data rows, and is removed with the object. Files
    // left by an earlier row are still there, which is why tests that expect no output delete the
    // old file first.
    QTemporaryDir m_dir;
};

// Each row runs one import. The species list must match completely and in order, while the sites
// list names only the cells worth checking. Refusals leave both empty, since nothing is compared
// after a non-zero exit code.
void TestTableImport::tables_data()
{
    // The columns have to be declared before the first row, and their types must match the QFETCH
    // lines in tables(). Plain literals given for a QString column are decoded as UTF-8.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // on stderr for a refusal, on stdout or stderr else
    QTest::addColumn<QStringList>("species");
    QTest::addColumn<QStringList>("sites"); // "row|column|value" of export --table sites

    const QStringList none;
    const QStringList inRows{"--species-in-rows"};
    // Blanks, 0 and "-" are absent, NA present without a cover; the keys go into "№ полевой".
    QTest::newRow("matrix with blanks, zeros and NA")
        << "matrix-blanks.csv" << none << 0 << "записей видов: 8, значений полей описания: 0; ячеек без вида (пусто, 0, -, .): 7"
        << QStringList{"1|Carex acuta|25",       "1|Achillea millefolium|", "2|Poa pratensis|3.5",
                       "2|Festuca rubra|10",     "2|Trifolium repens|+",    "3|Carex acuta|Ед.",
                       "3|Festuca rubra|1",      "3|Achillea millefolium|5"}
        << QStringList{"1|№ полевой|Оп. 1", "3|№ полевой|Оп. 3"};
    // Species in rows, plots in columns, semicolons, decimal commas, Windows-1251, "+", "r",
    // "Ед.", blanks, dots and dashes for absent species; a name not in the list kept and told.
    QTest::newRow("published table")
        << "../published-table.csv" << QStringList{"--species-in-rows", "--list", EXCHANGE_DATA_DIR "/SpeciesValid.vlb"}
        << 0 << "вид \"Sp. nova\" не из списка видов; записан как есть"
        << QStringList{"1|Carex acuta|25",       "1|Poa pratensis|Ед.",         "2|Carex acuta|+",
                       "2|Poa pratensis|0.5",    "2|Festuca pratensis|3",       "2|Sp. nova|",
                       "3|Festuca pratensis|10", "3|Achillea millefolium|Ед.", "3|Sp. nova|1"}
        << QStringList{"3|№ полевой|Оп. 15"};
    // The four counted values are date, author and "pH; KCl" of plot 1 and the author of plot 3.
    // Keys are not counted: the first row of this table reports 0 although "№ полевой" is filled.
    // The last entry, "2|Автор|", demands an empty cell for a plot without an author.
    QTest::newRow("sites table")
        << "matrix-blanks.csv" << QStringList{"--sites", fixture("sites.csv")} << 0 << "значений полей описания: 4"
        << QStringList{"1|Carex acuta|25",   "1|Achillea millefolium|", "2|Poa pratensis|3.5", "2|Festuca rubra|10",
                       "2|Trifolium repens|+", "3|Carex acuta|Ед.",     "3|Festuca rubra|1",   "3|Achillea millefolium|5"}
        << QStringList{"1|Дата|15.06.2013", "1|Автор|Иванов", "1|pH; KCl|5,5", "3|Автор|Петров", "2|Автор|"};
    // A key may occur once in the sites table too; the message gives the repeated line, 4, and the
    // first one, 2.
    QTest::newRow("sites table, duplicated key")
        << "matrix-blanks.csv" << QStringList{"--sites", fixture("sites-duplicate-key.csv")} << 1
        << "sites-duplicate-key.csv, строка 4, столбец 1: площадка \"Оп. 1\" уже есть (строка 2)" << none << none;
    // The first line fixes the width. A line with fewer cells is refused and not padded with
    // blanks, and the next row shows that a longer one is not cut either.
    QTest::newRow("short row") << "short-row.csv" << none << 1
                               << "short-row.csv, строка 3: ячеек 2, а в первой строке 3" << none << none;
    QTest::newRow("long row") << "long-row.csv" << none << 1 << "long-row.csv, строка 3: ячеек 4, а в первой строке 3"
                              << none << none;
    // The line reported is the one where the quote opens, not the end of the file, where the
    // reader finds out that it never closes.
    QTest::newRow("unclosed quote in a body line")
        << "unclosed-quote-body.csv" << none << 1
        << "unclosed-quote-body.csv, строка 3: кавычка открывает ячейку и не закрыта до конца файла" << none << none;
    QTest::newRow("unclosed quote in the header")
        << "unclosed-quote-header.csv" << none << 1
        << "unclosed-quote-header.csv, строка 1: кавычка открывает ячейку и не закрыта до конца файла" << none << none;
    // No encoding is given here, as in the Windows-1251 row below that succeeds. A file that is
    // UTF-8 but for one byte must be refused at that byte, not quietly reread as Windows-1251.
    QTest::newRow("UTF-8 with one bad byte") << "utf8-bad-byte.csv" << none << 1
                                             << "utf8-bad-byte.csv, строка 3: байты не UTF-8" << none << none;
    // Shared by both UTF-16 rows, so the byte order may change the reported encoding but not the
    // species or covers.
    const QStringList unicodeText{"1|Осока острая|25", "2|Мятлик луговой|3.5"};
    QTest::newRow("UTF-16 LE with a mark") << "utf16le-bom.txt" << none << 0 << "кодировка UTF-16 LE" << unicodeText
                                           << QStringList{"2|№ полевой|2"};
    QTest::newRow("UTF-16 BE with a mark") << "utf16be-bom.txt" << none << 0 << "кодировка UTF-16 BE" << unicodeText
                                           << none;
    // The chosen encoding is reported, since it was detected and not asked for. The decimal comma
    // form comes back as 0.5.
    QTest::newRow("Windows-1251 without --encoding")
        << "cp1251.csv" << none << 0 << "cp1251.csv: кодировка Windows-1251"
        << QStringList{"1|Осока острая|25", "2|Мятлик луговой|0.5"} << none;
    // The same file as in the row above: naming an encoding switches detection off, so the first
    // line that does not decode ends the import.
    QTest::newRow("Windows-1251 under --encoding utf-8")
        << "cp1251.csv" << QStringList{"--encoding", "utf-8"} << 1 << "cp1251.csv, строка 1: байты не UTF-8" << none << none;
    QTest::newRow("NUL") << "nul.csv" << none << 1 << "nul.csv, строка 2: байт NUL" << none << none;
    // Both places are named, with lines and columns counted from 1, so the reader can find the
    // earlier plot as well as the repeated one.
    QTest::newRow("duplicated key")
        << "duplicate-key.csv" << none << 1
        << "duplicate-key.csv, строка 4, столбец 1: площадка \"Оп. 7\" уже есть (строка 2, столбец 1)" << none << none;
    // A species may head one column only. This is why a description that lists a species twice
    // comes back from a matrix with one record of it.
    QTest::newRow("duplicated species column")
        << "duplicate-species.csv" << none << 1
        << "duplicate-species.csv, строка 1, столбец 4: вид \"Carex acuta\" уже есть (строка 1, столбец 2)" << none
        << none;
    // Codes that stand for a range become its middle: 2 means 5–25 %, so it is stored as (5 + 25)
    // / 2 = 15. The codes for single plants and "+" stay signs and get no number. The message
    // writes 37,5 with a comma, while the export has 37.5.
    QTest::newRow("Braun-Blanquet, every code")
        << "braun-blanquet.csv" << QStringList{"--species-in-rows", "--scale", "braun-blanquet"} << 0
        << "шкала Браун-Бланке: 3 → 37,5 % (ячеек: 1)"
        << QStringList{"1|Carex acuta|Ед.",     "1|Poa pratensis|+",          "1|Festuca rubra|3",
                       "1|Achillea millefolium|4", "1|Trifolium repens|8.75", "1|Galium verum|18.75",
                       "2|Carex acuta|37.5",    "2|Poa pratensis|62.5",       "2|Festuca rubra|87.5",
                       "2|Achillea millefolium|15"}
        << QStringList{"1|№ полевой|1", "2|№ полевой|2"};
    QTest::newRow("Braun-Blanquet read as per cent") << "braun-blanquet.csv" << inRows << 1
                                                     << "braun-blanquet.csv, строка 5, столбец 2: \"2m\"" << none << none;
    // An unknown code is an error even when it looks like its neighbours 2a and 2m; it is not
    // rounded to the plain 2.
    QTest::newRow("a code outside the scale")
        << "braun-blanquet-unknown-code.csv" << QStringList{"--species-in-rows", "--scale", "braun-blanquet"} << 1
        << "braun-blanquet-unknown-code.csv, строка 3, столбец 3: \"2c\" - такого кода нет в шкале Браун-Бланке" << none
        << none;
    // Plot numbers, then dates, then altitudes; an unreadable date is kept and told.
    QTest::newRow("a paper's table with three header rows")
        << "paper-three-header-rows.csv" << QStringList{"--species-in-rows", "--header-rows", "3"} << 0
        << "paper-three-header-rows.csv, строка 2, столбец 4: дата \"лето 2013\": дата не читается; записана как есть"
        << QStringList{"1|Carex acuta|25", "2|Poa pratensis|3", "3|Carex acuta|+", "3|Poa pratensis|Ед."}
        << QStringList{"1|№ полевой|12", "2|№ полевой|14", "1|Дата|15.06.2013", "3|Дата|лето 2013", "1|Высота|120",
                       "2|Высота|135.5"};
    // Neither source wins when both give a value for the same field. The altitude of plot 12 is
    // 121 in one and 120 in the other, and the message cites both cells.
    QTest::newRow("header rows and a sites table disagree")
        << "paper-three-header-rows.csv"
        << QStringList{"--species-in-rows", "--header-rows", "3", "--sites", fixture("paper-sites-conflict.csv")} << 1
        << "paper-sites-conflict.csv, строка 2, столбец 2: поле \"Высота\" площадки \"12\" - \"121\", а "
           "paper-three-header-rows.csv, строка 3, столбец 2 - \"120\""
        << none << none;
    // Without --header-rows the date line counts as a species row, so its first cell is taken as a
    // name and 15.06.2013 as a cover. The message has to suggest the option, because the number
    // error alone would mislead.
    QTest::newRow("header rows not declared") << "paper-three-header-rows.csv" << inRows << 1
                                              << "paper-three-header-rows.csv, строка 2, столбец 2: \"15.06.2013\" - "
                                                 "нужно число от 0 до 100, +, r или Ед.; если строка \"date\" - "
                                                 "строка заголовка, укажите --header-rows"
                                              << none << none;
    // A two-digit year is refused unless the century is given, since 13 could be 1913 or 2013. An
    // unreadable date such as "лето 2013" is kept with a notice instead.
    QTest::newRow("two-digit year")
        << "two-digit-year.csv" << QStringList{"--species-in-rows", "--header-rows", "2"} << 1
        << "two-digit-year.csv, строка 2, столбец 2: дата \"15.06.13\" - год двумя цифрами" << none << none;
    // The option supplies the first two digits of the year, not the ordinal of the century: 20
    // turns 15.06.13 into 2013, and 19 in the next row turns it into 1913.
    QTest::newRow("two-digit year, --century 20")
        << "two-digit-year.csv" << QStringList{"--species-in-rows", "--header-rows", "2", "--century", "20"} << 0
        << "записей видов: 2" << QStringList{"1|Carex acuta|1", "2|Carex acuta|2"}
        << QStringList{"1|Дата|15.06.2013", "2|Дата|16.06.2013"};
    QTest::newRow("two-digit year, --century 19")
        << "two-digit-year.csv" << QStringList{"--species-in-rows", "--header-rows", "2", "--century", "19"} << 0
        << "записей видов: 2" << QStringList{"1|Carex acuta|1", "2|Carex acuta|2"} << QStringList{"1|Дата|15.06.1913"};
    // Covers are percentages from 0 to 100; 150 stops the import and is not clamped.
    QTest::newRow("cover out of range") << "cover-out-of-range.csv" << none << 1
                                        << "cover-out-of-range.csv, строка 2, столбец 2: \"150\"" << none << none;
    // With species in rows, a line that has a cover but no name would lose data if skipped, so it
    // is refused.
    QTest::newRow("cover without a species")
        << "cover-without-name.csv" << inRows << 1
        << "cover-without-name.csv, строка 3, столбец 2: покрытие \"2\" без названия вида" << none << none;
    // A byte order mark, a quoted line break, an empty line, the formula guard's apostrophe.
    QTest::newRow("spreadsheet forms") << "quoted-line-break.csv" << none << 0 << "записей видов: 3"
                                       << QStringList{"2|Carex acuta|15", "2|Poa annua|0.5", "5|Poa annua|"} << none;
    // When comma and semicolon split the lines equally well, the import does not choose. The last
    // row of this table gives the same file with --sep and succeeds.
    QTest::newRow("two separators fit") << "ambiguous-separator.csv" << none << 1
                                        << "ambiguous-separator.csv: каждую строку одинаково делят и запятая" << none
                                        << none;
    // The exports' "id" column beside the key: a UUID keeps the description's identity, an
    // empty cell makes a new description; one identifier for two plots is refused.
    QTest::newRow("identifiers") << "ids.csv" << none << 0 << "записей видов: 2"
                                 << QStringList{"1|Carex acuta|5", "2|Poa annua|3"} << none;
    // The identifier has to stay unique within the import, so the second plot that carries it is
    // refused with the place of the first.
    QTest::newRow("one identifier twice")
        << "ids-twice.csv" << none << 1
        << "ids-twice.csv, строка 3, столбец 2: идентификатор 6F1C0F2E-3B5A-4C0E-9D8E-1A2B3C4D5E6F уже есть "
           "(ids-twice.csv, строка 2, столбец 2)"
        << none << none;
    // With the semicolon fixed, a comma no longer separates: it stays inside the name "a,b" and
    // serves as the decimal mark in the cover read as 2.3.
    QTest::newRow("the separator given") << "ambiguous-separator.csv" << QStringList{"--sep", "semicolon"} << 0
                                         << "разделитель - точка с запятой" << QStringList{"1|a,b|2.3"} << none;
}

void TestTableImport::tables()
{
    QFETCH(QString, table);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QStringList, species);
    QFETCH(QStringList, sites);
    const QString out = path("table.gbo");
    // All rows write to the same name. A file left by a successful row would make the check for
    // "nothing written" fail in the next refusal.
    QFile::remove(out);
    const CliRun r = runCli(QStringList{"import", fixture(table), "--out", out} + options);
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
    // Both streams are joined because notices may go to either one, depending on the outcome.
    QVERIFY2((r.err + QString::fromUtf8(r.out)).contains(message), qPrintable(r.err + QString::fromUtf8(r.out)));
    // A refusal must leave no file behind, not even a partial one, and there is nothing further to
    // compare.
    if (exitCode != 0) {
        QVERIFY(!QFile::exists(out));
        return;
    }
    QCOMPARE(speciesOf(out), species);
    // Only this fixture carries identifiers. The given one must come back unchanged; the plot with
    // an empty cell must have received a random (version 4) UUID. An empty or unreadable
    // identifier parses to a null UUID, whose version is not Random, so it fails as well.
    if (table == QLatin1String("ids.csv")) {
        const CsvTable ids = readCsv(QString::fromUtf8(runCli({"export", out, "--table", "sites"}).out));
        QCOMPARE(ids.cell("1", "id"), QStringLiteral("6f1c0f2e-3b5a-4c0e-9d8e-1a2b3c4d5e6f"));
        QCOMPARE(QUuid::fromString(ids.cell("2", "id")).version(), QUuid::Random);
    }
    const CsvTable t = readCsv(QString::fromUtf8(runCli({"export", out, "--table", "sites"}).out));
    // Each entry splits into row, column and expected value. split() keeps empty parts, so a
    // trailing "|" gives p[2] as an empty string and checks that the cell is blank.
    for (const QString &cell : sites) {
        const QStringList p = cell.split(u'|');
        QCOMPARE(t.cell(p[0], p[1]), p[2]);
    }
}

void TestTableImport::roundTrip_data()
{
    // The two dialects in which tables are exported: comma with decimal point by default,
    // semicolon with decimal comma for spreadsheets.
    QTest::addColumn<QStringList>("csvOptions");
    QTest::newRow("R's form") << QStringList{};
    QTest::newRow("spreadsheet form") << QStringList{"--sep", "semicolon", "--decimal", "comma"};
}

// The shipped sample: export --table matrix and sites, import, export again: the same tables.
void TestTableImport::roundTrip()
{
    QFETCH(QStringList, csvOptions);
    const CliRun matrix = runCli(QStringList{"export", Sample, "--table", "matrix"} + csvOptions);
    const CliRun sites = runCli(QStringList{"export", Sample, "--table", "sites"} + csvOptions);
    QCOMPARE(matrix.exitCode, 0);
    QVERIFY(writeBytes(path("matrix.csv"), matrix.out) && writeBytes(path("sites.csv"), sites.out));

    // The import is not told the dialect: separator and decimal mark have to be recognised from
    // the file, in both rows. Only the matrix is compared here, because the matrix alone does not
    // bring the other site fields.
    const CliRun alone = runCli({"import", path("matrix.csv"), "--out", path("alone.gbo")});
    QVERIFY2(alone.exitCode == 0, qPrintable(alone.err));
    // The second export uses the same options as the first, so the two outputs can be compared
    // byte for byte.
    QCOMPARE(runCli(QStringList{"export", path("alone.gbo"), "--table", "matrix"} + csvOptions).out, matrix.out);

    const CliRun both = runCli({"import", path("matrix.csv"), "--sites", path("sites.csv"), "--out", path("both.gbo")});
    QVERIFY2(both.exitCode == 0, qPrintable(both.err));
    QCOMPARE(runCli(QStringList{"export", path("both.gbo"), "--table", "matrix"} + csvOptions).out, matrix.out);
    // Byte equality also covers the "id" column, so a description that was given a new identifier
    // on import would show up here.
    QCOMPARE(runCli(QStringList{"export", path("both.gbo"), "--table", "sites"} + csvOptions).out, sites.out);
    // Only the number of plots is fixed; the prefix stops before the species count.
    QVERIFY(QString::fromUtf8(both.out).startsWith(QStringLiteral("Прочитано площадок: 7, записей видов: ")));
}

// Covers that are no numbers, extra fields under repeated, unnamed and fixed names, a note with
// quotes, a species twice: the matrix as `--missing NA` writes it and the sites export bring
// back the same species in every description and every site field.
void TestTableImport::ownTablesComeBack()
{
    const CliRun sites = runCli({"export", Odd, "--table", "sites"});
    QVERIFY(writeBytes(path("odd-sites.csv"), sites.out));
    // NA marks a species that is present without a cover. A blank cell would be read as absence,
    // and such species would be lost on the way back.
    const CliRun matrix = runCli({"export", Odd, "--table", "matrix", "--missing", "NA"});
    QCOMPARE(matrix.exitCode, 0);
    QVERIFY(writeBytes(path("odd-matrix.csv"), matrix.out));
    const CliRun r = runCli({"import", path("odd-matrix.csv"), "--sites", path("odd-sites.csv"), "--out",
                             path("odd.gbo")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Covers are left out and duplicates dropped on this side, because the matrix has one column
    // per species. Both lists are sorted since the matrix does not keep the order of the slots.
    // The list after the import is not deduplicated, so a species written twice there fails the
    // comparison.
    QStringList before = speciesOf(Odd, false);
    before.removeDuplicates();
    before.sort();
    QStringList after = speciesOf(path("odd.gbo"), false);
    after.sort();
    QCOMPARE(after, before);
    QCOMPARE(runCli({"export", path("odd.gbo"), "--table", "sites"}).out, sites.out);
}

void TestTableImport::separatorsInCells_data()
{
    // Each dialect collides with some text in the data: the semicolon with the field name "pH;
    // KCl", the tab and the comma with the note "луг,\tпойма".
    QTest::addColumn<QStringList>("csvOptions");
    QTest::newRow("commas") << QStringList{};
    QTest::newRow("semicolons") << QStringList{"--sep", "semicolon", "--decimal", "comma"};
    QTest::newRow("tabs") << QStringList{"--sep", "tab"};
}

// An extra field named "pH; KCl", a note with a tab and a comma, one that a spreadsheet would run:
// the sites export quotes and guards them in every dialect, and they read back the same.
void TestTableImport::separatorsInCells()
{
    QFETCH(QStringList, csvOptions);
    // Two descriptions, numbered from 1, are filled directly by column. Every species gets a
    // cover, so the matrix can be exported without --missing NA and still lose nothing.
    QVERIFY(writeDescriptions(path("ph.gbo"), 2, [](DescriptionTable &gbo) {
        gbo.setCell(record::speciesNameColumn(0), 1, QStringLiteral("Carex acuta"));
        gbo.setCell(record::speciesCoverColumn(0), 1, QStringLiteral("5"));
        gbo.setCell(record::speciesNameColumn(0), 2, QStringLiteral("Poa annua"));
        gbo.setCell(record::speciesCoverColumn(0), 2, QStringLiteral("0,5"));
        gbo.setCell(record::extraNameColumn(1), 1, QStringLiteral("pH; KCl"));
        gbo.setCell(record::extraValueColumn(1), 1, QStringLiteral("5,6"));
        gbo.setCell(record::NoteColumn, 2, QStringLiteral("луг,\tпойма"));
        // Guarded in the spreadsheet form ("'=1+2"); the import drops the apostrophe.
        gbo.setCell(record::NoteColumn, 1, QStringLiteral("=1+2"));
    }));
    const CliRun matrix = runCli(QStringList{"export", path("ph.gbo"), "--table", "matrix"} + csvOptions);
    const CliRun sites = runCli(QStringList{"export", path("ph.gbo"), "--table", "sites"} + csvOptions);
    // The field name is quoted in all three dialects, even where the semicolon is not the
    // separator.
    QVERIFY(sites.out.contains("\"pH; KCl\""));
    QVERIFY(writeBytes(path("ph-matrix.csv"), matrix.out) && writeBytes(path("ph-sites.csv"), sites.out));
    // As in roundTrip(), no separator is passed; quoted cells must not mislead the detection.
    const CliRun r = runCli({"import", path("ph-matrix.csv"), "--sites", path("ph-sites.csv"), "--out", path("ph2.gbo")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(runCli(QStringList{"export", path("ph2.gbo"), "--table", "sites"} + csvOptions).out, sites.out);
    QCOMPARE(runCli(QStringList{"export", path("ph2.gbo"), "--table", "matrix"} + csvOptions).out, matrix.out);
}

void TestTableImport::limits_data()
{
    // The tables are built in memory and saved as limit.csv by limits(), which is why the messages
    // start with that name.
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    QByteArray manyPlots = "plot,Carex acuta\n";
    for (int i = 1; i <= 1002; ++i)
        manyPlots += "p" + QByteArray::number(i) + ",1\n";
    QTest::newRow("1002 plots") << manyPlots << QStringList{}
                                << "limit.csv, строка 1003, столбец 1: больше 1001 площадок, а в файле описаний "
                                   "помещается 1001 описание; площадка \"p1002\" - лишняя (--split";
    // The same excess turned on its side, with plots as columns. The species row begins with a
    // line break so that it can be appended to the finished header.
    QByteArray manyColumns = "Вид", row = "\nCarex acuta";
    for (int i = 1; i <= 1002; ++i) {
        manyColumns += ",Оп. " + QByteArray::number(i);
        row += ",1";
    }
    QTest::newRow("1002 plots in columns") << manyColumns + row + "\n" << QStringList{"--species-in-rows"}
                                           << "limit.csv: 1002 площадок, а в файле описаний помещается 1001";
    // One species more than the 150 a description holds. The key takes column 1, so species 151
    // falls in column 152.
    QByteArray manySpecies = "plot", covers = "\nОп. 7";
    for (int i = 1; i <= 151; ++i) {
        manySpecies += ",Species " + QByteArray::number(i);
        covers += ",1";
    }
    QTest::newRow("151 species") << manySpecies + covers + "\n" << QStringList{}
                                 << "limit.csv, строка 2, столбец 152: площадка \"Оп. 7\": больше 150 видов";
    // A first column headed "row" holds description numbers, not free keys, so 1002 is refused for
    // its value although the table has just two plots.
    QTest::newRow("row out of range") << QByteArray("row,Carex acuta\n1,1\n1002,1\n") << QStringList{}
                                      << "limit.csv, строка 3, столбец 1: площадка \"1002\": в столбце row нужен номер";
    // A header with the key column alone names no species, so there is nothing to import.
    QTest::newRow("no species") << QByteArray("row\n1\n") << QStringList{} << "limit.csv: в первой строке одна ячейка";
}

void TestTableImport::limits()
{
    QFETCH(QByteArray, table);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    QVERIFY(writeBytes(path("limit.csv"), table));
    QFile::remove(path("limit.gbo"));
    const CliRun r = runCli(QStringList{"import", path("limit.csv"), "--out", path("limit.gbo")} + options);
    // Code 1 means the table was refused; usage() expects 2 for wrong options.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(path("limit.gbo")));
}

// More plots than a description file holds: --split writes NAME-1.gbo, NAME-2.gbo ... as
// `collection export` does, every plot once.
void TestTableImport::split()
{
    // 2003 plots fill two files of 1001 and leave one plot for a third. Carex acuta is in all of
    // them and Poa annua in the 1001 even ones, the odd ones having a blank cell: 2003 + 1001 =
    // 3004 species records.
    QByteArray table = "plot,Carex acuta,Poa annua\n";
    for (int i = 1; i <= 2003; ++i)
        table += "p" + QByteArray::number(i) + ",1," + (i % 2 ? "" : "2") + "\n";
    QVERIFY(writeBytes(path("wide.csv"), table));
    const CliRun r = runCli({"import", path("wide.csv"), "--split", "--out", path("wide.gbo")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // With --split the given name is only a pattern; no file is written under it.
    QVERIFY(!QFile::exists(path("wide.gbo")));
    QCOMPARE(descriptionsIn(path("wide-1.gbo")), 1001);
    QCOMPARE(descriptionsIn(path("wide-2.gbo")), 1001);
    QCOMPARE(descriptionsIn(path("wide-3.gbo")), 1);
    QVERIFY(QString::fromUtf8(r.out).contains(QStringLiteral("Прочитано площадок: 2003, записей видов: 3004")));
    // Numbering starts again in each file, so the last plot, p2003, is description 1 of the third.
    const CsvTable last = readCsv(QString::fromUtf8(runCli({"export", path("wide-3.gbo"), "--table", "sites"}).out));
    QCOMPARE(last.cell("1", QStringLiteral("№ полевой")), QStringLiteral("p2003"));
}

void TestTableImport::showScale_data()
{
    // The lines are compared whole, including the two leading spaces, so a change in the printed
    // wording has to be repeated here.
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("percent") << "percent" << QStringList{"  Ед. (или Ед, r, R, *) - единичные особи - \"Ед.\""};
    // Ranges show their middle as the stored cover: 2a is (5 + 12,5) / 2 = 8,75. A code such as 2m
    // has no range of its own and gets a fixed 4.
    QTest::newRow("Braun-Blanquet") << "braun-blanquet"
                                    << QStringList{"  r (или R) - единичные особи - \"Ед.\"", "  1 - 1–5 % - 3 %",
                                                   "  2m (или 2M) - много особей, меньше 5 % - 4 %",
                                                   "  2a (или 2A) - 5–12,5 % - 8,75 %", "  2 - 5–25 % - 15 %",
                                                   "  5 - 75–100 % - 87,5 %"};
    QTest::newRow("Londo") << "londo" << QStringList{"  .4 (или 0.4, 0,4, ,4) - 3–5 % - 4 %", "  1 - 5–15 % - 10 %",
                                                     "  10 - 95–100 % - 97,5 %"};
    // The same sign differs between scales: "+" is a single plant here, stays "+" under
    // Braun-Blanquet and means mere presence in the presence scale.
    QTest::newRow("Domin") << "domin" << QStringList{"  + - одна особь, покрытие неизмеримо - \"Ед.\"",
                                                     "  2 - несколько особей, меньше 1 % - \"+\"", "  6 - 25–33 % - 29 %"};
    QTest::newRow("presence") << "presence" << QStringList{"  1 (или x, X, +, *, v, V) - вид есть, покрытие не указано - вид без покрытия"};
}

void TestTableImport::showScale()
{
    QFETCH(QString, scale);
    QFETCH(QStringList, lines);
    // No table and no --out are given: showing the scale must work without an import.
    const CliRun r = runCli({"import", "--scale", scale, "--show-scale"});
    QCOMPARE(r.exitCode, 0);
    const QStringList shown = QString::fromUtf8(r.out).split(u'\n');
    for (const QString &line : lines)
        QVERIFY2(shown.contains(line), qPrintable(line));
    // The signs for absence and NA are the same in every scale, so this line is expected in each
    // row.
    QVERIFY(shown.contains(QStringLiteral("  пусто, 0, - и . - вида нет; NA - вид есть, покрытие не указано")));
}

void TestTableImport::usage_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown scale") << QStringList{"--scale", "braun"} << "--scale: ожидается одно из: percent";
    QTest::newRow("unknown encoding") << QStringList{"--encoding", "latin1"} << "--encoding: ожидается одно из";
    // The option takes the leading digits of the year, so 21 is refused, not taken as the current
    // century.
    QTest::newRow("century") << QStringList{"--century", "21"} << "--century: ожидается одно из: 19, 20";
    // --species-in-rows is present so that only the count 0 can be at fault; the next row has a
    // valid count and lacks the layout option.
    QTest::newRow("header rows 0") << QStringList{"--species-in-rows", "--header-rows", "0"} << "--header-rows";
    QTest::newRow("header rows of a matrix") << QStringList{"--header-rows", "2"} << "только с --species-in-rows";
}

void TestTableImport::usage()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    QFile::remove(path("usage.gbo"));
    // This table imports without options in tables(), so a failure here comes from the options
    // added at the end.
    const CliRun r = runCli(QStringList{"import", fixture("cp1251.csv"), "--out", path("usage.gbo")} + options);
    // Code 2 sets a wrong command line apart from a refused table, which gives 1.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(path("usage.gbo")));
}

// Starts a QCoreApplication, so the tests need no display. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTableImport)
#include "tst_tableimport.moc"
