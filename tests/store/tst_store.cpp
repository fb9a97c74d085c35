/*
 * Exercises the storage layer through Qt Test, from single characters up to whole saved files. The
 * encoding, comma-text and number cases feed fixed inputs to free functions. The table cases then
 * rely on those rules when they fill a table, save it and compare the bytes with fixture files. A
 * slot ending in _data supplies rows to the slot of the same name, which fetches one row per run.
 * The test class has no fields, so what passes from one case to the next is process state: the
 * Russian default locale set at the start, and the C library's LC_NUMERIC, which one case changes
 * and puts back.
 */
#include "store/commatext.h"
#include "store/csvformat.h"
#include "store/cp1251.h"
#include "store/datafiles.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/fixedlists.h"
#include "store/numbertext.h"
#include "store/photopath.h"
#include "store/plural.h"
#include "store/stringtable.h"
#include "store/tablefilereader.h"
#include "store/textfile.h"
#include "../common/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace verdanta;

namespace {

// A file that can't be opened comes back as an empty array, just as an empty file does. A caller
// therefore has to compare with content known not to be empty, or check the size first, or two
// failed reads would count as equal.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// STORE_DATA_DIR must be a string literal macro, since it is glued to the slash at compile time.
// The name is taken as Latin-1, so fixture names have to stay within that range.
QString dataFile(const char *name)
{
    return QStringLiteral(STORE_DATA_DIR "/") + QLatin1String(name);
}

// Builds the bytes a saved file should have: Windows-1251 text with CR LF after each line, the
// last one included. Four lines give four breaks, and an empty list gives no bytes.
QByteArray joinedLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += toCp1251(l) + "\r\n";
    return out;
}

} // namespace

// Qt Test finds its cases through the private slots and runs them in the order declared here, so a
// new case needs its declaration in this section. The _data slots are looked up by name and don't
// run as cases themselves.
class TestStore : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots. The number cases that pass no locale expect a decimal
    // comma, so without this line their outcome would follow the settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void russianPlural_data();
    void russianPlural();

    // Windows-1251 and text files
    void cp1251_everyByteSurvivesReadAndWrite();
    void cp1251_knownCharacters_data();
    void cp1251_knownCharacters();
    void splitLines_data();
    void splitLines();
    void writeTextLines_endsEveryLineWithCrLf();
    void writeTextLines_failedWriteKeepsOldFile_data();
    void writeTextLines_failedWriteKeepsOldFile();
    void writeTextLines_fullDiskIsNamed();
    void readTextLines_missingFileNamesIt();
    void readers_refuseWhatIsNotARegularFile_data();
    void readers_refuseWhatIsNotARegularFile();
    void tableFileReader_anyBlockSizeReadsByTheLineRule();

    // comma text
    void joinCommaText_data();
    void joinCommaText();
    void splitCommaText_data();
    void splitCommaText();

    // string table
    void stringTable_cellsOutsideDeclaredCountsAreKept();
    void stringTable_setCommaTextClearsTheRowFirst();
    void stringTable_editsInsideAFilledRow_data();
    void stringTable_editsInsideAFilledRow();

    // numbers
    void parseNumber_data();
    void parseNumber();
    void formatNumber_data();
    void formatNumber();
    void numberTextIgnoresTheCLibraryLocale();
    void parseInteger_data();
    void parseInteger();

    // CSV for R and spreadsheets
    void csv_fields_data();
    void csv_fields();
    void csv_numbers_data();
    void csv_numbers();
    void csv_document();

    // description record and table
    void record_columns_data();
    void record_columns();
    void fixedLists();
    void descriptionTable_freshTableSavesOneLineOfCommas();
    void descriptionTable_gapsAreWrittenAndCounted();
    void descriptionTable_markerMustMatchExactly_data();
    void descriptionTable_markerMustMatchExactly();
    void descriptionTable_goldenFile();
    void descriptionTable_openFillsBlanksAndRaisesRowCount();
    void descriptionTable_shippedSampleIsAFixedPoint();
    void descriptionTable_readFileKeepsOnlyWhatIsUsed();

    // data files
    void scaleLibrary_goldenFile();
    void scaleLibrary_readingRules();
    void history_goldenFile();
    void history_lineCountRules_data();
    void history_lineCountRules();

    // photo paths
    void resolvePhotoPath_data();
    void resolvePhotoPath();
};

void TestStore::cp1251_everyByteSurvivesReadAndWrite()
{
    const QByteArray original = fileBytes(dataFile("allbytes.txt"));
    // This also stops the case when the fixture can't be read: fileBytes would give an empty
    // array, and an empty round trip would compare equal.
    QCOMPARE(original.size(), 255);
    const QString text = fromCp1251(original);
    QCOMPARE(text.size(), 255);
    QCOMPARE(toCp1251(text), original);
    // Distinct bytes give distinct characters, so nothing is merged on the way.
    QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 255);
}

// A round trip alone would also pass with a wrong table, as long as it were one-to-one. These
// fixed pairs tie bytes to their Unicode characters, for instance 0xC0 to U+0410.
void TestStore::cp1251_knownCharacters_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    QTest::newRow("А") << 0xC0 << 0x0410;
    QTest::newRow("я") << 0xFF << 0x044F;
    QTest::newRow("Ё") << 0xA8 << 0x0401;
    QTest::newRow("ё") << 0xB8 << 0x0451;
    QTest::newRow("№") << 0xB9 << 0x2116;
    // Windows-1251 assigns no character to this byte. It maps to the control character of the same
    // number, so a file containing it can still be written back unchanged.
    QTest::newRow("unassigned 0x98") << 0x98 << 0x0098;
    QTest::newRow("nbsp") << 0xA0 << 0x00A0;
    QTest::newRow("ascii") << int('M') << int('M');
}

// Checks both directions from one row: the byte must decode to the character, and the character
// must encode to that same single byte.
void TestStore::cp1251_knownCharacters()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    const QByteArray b(1, char(byte));
    QCOMPARE(int(fromCp1251(b).at(0).unicode()), unicode);
    QCOMPARE(toCp1251(QString(QChar(unicode))), b);
}

// CR, LF and CR LF each end a line. A break at the end of the text does not open another line, so
// "a\r\nb\r\n" has two lines, while a lone break is one empty line.
void TestStore::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("lf, no final break") << QStringLiteral("a\nb") << QStringList{"a", "b"};
    QTest::newRow("cr") << QStringLiteral("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("empty line in the middle") << QStringLiteral("a\r\n\r\nb") << QStringList{"a", "", "b"};
    // The first CR ends "a", and the second CR joins the LF to end an empty line. Counting the
    // three characters as separate breaks would give one empty line too many.
    QTest::newRow("cr then crlf") << QStringLiteral("a\r\r\nb") << QStringList{"a", "", "b"};
    // The explicit length carries the text past its inner NUL. Without it the conversion would
    // stop after "b", and the row would pass without testing how splitLines treats a NUL.
    QTest::newRow("nul ends the text") << QString::fromUtf16(u"a\r\nb\0c\r\nd", 10) << QStringList{"a", "b"};
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("one break") << QStringLiteral("\r\n") << QStringList{""};
}

void TestStore::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    // The namespace must be spelled out: inside this class the bare name means the test slot,
    // which hides the function of the same name.
    QCOMPARE(verdanta::splitLines(text), lines);
}

void TestStore::writeTextLines_endsEveryLineWithCrLf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    QString error;
    QVERIFY(writeTextLines(path, {QStringLiteral("Шкала"), QString(), QStringLiteral("x")}, &error));
    // The expected bytes are spelled out instead of passed through toCp1251, so an encoding error
    // can't cancel itself out. The empty second line still gets its own CR LF, hence two breaks in
    // a row.
    QCOMPARE(fileBytes(path), QByteArray("\xD8\xEA\xE0\xEB\xE0\r\n\r\nx\r\n"));
}

void TestStore::writeTextLines_failedWriteKeepsOldFile_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::newRow("more than the write buffer") << 2000;
    // Held in the file's buffer until the final flush, where the failure used to go unnoticed
    // and the cut-off file replaced the old one.
    QTest::newRow("less than the write buffer") << 50;
}

// A line is 100 one-byte characters plus CR LF, or 102 bytes. The rows therefore ask for 204000
// and 5100 bytes, both above the limit of 4096, so neither write can succeed.
void TestStore::writeTextLines_failedWriteKeepsOldFile()
{
    QFETCH(int, lineCount);
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.gbo");
    QString error;
    QVERIFY(writeTextLines(path, {QStringLiteral("старое содержимое")}, &error));
    const QByteArray before = fileBytes(path);

    // A file-size limit makes the write fail half-way, as a full disk would, even for root.
    const QStringList lines(lineCount, QString(100, u'ж'));
    bool written = true;
    {
        // The limit object lives in this inner block alone and is destroyed before the checks
        // below read the file and list the folder.
        testsupport::FileSizeLimit limit(4096);
        written = writeTextLines(path, lines, &error);
    }

    QVERIFY(!written);
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(fileBytes(path), before);
    // Hidden files are listed too, so that a partly written helper file left behind under a dotted
    // name would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.gbo"});

    // A folder that doesn't exist is a different failure, since nothing can be created there at
    // all. The message still has to name the target path.
    QVERIFY(!writeTextLines(dir.filePath("no/such/dir/x.gbo"), {QStringLiteral("x")}, &error));
    QVERIFY(error.contains(QStringLiteral("no/such/dir/x.gbo")));
}

// A real full disk: a tiny tmpfs, which only root can mount (the test command runs as root on
// the build machine; elsewhere this case is skipped).
void TestStore::writeTextLines_fullDiskIsNamed()
{
    QTemporaryDir dir;
    const QString mountPoint = dir.path();
    // Gives true for a command that ended normally with code 0 within ten seconds. A program that
    // can't be started gives false as well, so a system without mount skips the case. The first
    // argument is the program, so the list must not be empty.
    const auto run = [](const QStringList &args) {
        QProcess p;
        p.start(args.first(), args.mid(1));
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    if (!run({"mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint}))
        QSKIP("cannot mount a small tmpfs here (needs root)");
    const QString path = QDir(mountPoint).filePath("full.gbo");
    QString error;
    // Results are collected first and checked after the unmount. A failing QVERIFY returns from
    // the slot at once, which would leave the tmpfs mounted and the temporary folder impossible to
    // remove.
    const bool smallWritten = writeTextLines(path, {QStringLiteral("старое содержимое")}, &error);
    const QByteArray before = fileBytes(path);
    // 2000 lines of 102 bytes make 204000 bytes, about three times the 64 KiB that the mount
    // holds.
    const bool bigWritten = writeTextLines(path, QStringList(2000, QString(100, u'ж')), &error);
    const QByteArray after = fileBytes(path);
    const QStringList left = QDir(mountPoint).entryList(QDir::Files);
    QVERIFY(run({"umount", mountPoint}));

    QVERIFY(smallWritten);
    QVERIFY(!bigWritten);
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("не хватает места")), qPrintable(error));
    QCOMPARE(after, before);
    QCOMPARE(left, QStringList{"full.gbo"});
}

void TestStore::readTextLines_missingFileNamesIt()
{
    // The list starts with a marker line to show that a failed read leaves the caller's list
    // alone, neither cleared nor partly filled.
    QStringList lines{QStringLiteral("untouched")};
    QString error;
    QVERIFY(!readTextLines(QStringLiteral("/nonexistent/Interface.vlb"), &lines, &error));
    QVERIFY(error.contains(QStringLiteral("/nonexistent/Interface.vlb")));
    QCOMPARE(lines, QStringList{QStringLiteral("untouched")});
}

void TestStore::readers_refuseWhatIsNotARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << QStringLiteral("fifo");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("device") << QStringLiteral("device");
}

// Puts one path through three ways of reading: plain lines, the description table and the scale
// library. Each must refuse it and leave the contents it was given as they were.
void TestStore::readers_refuseWhatIsNotARegularFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path;
    if (kind == u"fifo") {
        // Nobody ever writes to it: a reader that opened it would wait forever.
        path = dir.filePath(QStringLiteral("канал.gbo"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"folder") {
        path = dir.filePath(QStringLiteral("папка.gbo"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("папка.gbo")));
    } else {
        // This device never reports an end, so a reader that tried to take in the whole content
        // would not return.
        path = QStringLiteral("/dev/zero");
    }

    QStringList lines{QStringLiteral("untouched")};
    QString error;
    QVERIFY(!readTextLines(path, &lines, &error));
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("не обычный файл")), qPrintable(error));
    QCOMPARE(lines, QStringList{QStringLiteral("untouched")});

    // The table gets one description before the failed read. The count of 1 afterwards shows that
    // the old rows are not dropped until a new file has been accepted.
    DescriptionTable t;
    t.setCell(0, 1, record::Marker);
    // The text left by readTextLines already contains the path, so without clearing it the next
    // check could pass even if readFile set no message.
    error.clear();
    QVERIFY(!t.readFile(path, nullptr, &error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(t.countDescriptions(), 1);

    StringTable library(scalelibrary::ColumnCount, 10);
    library.setCell(0, 1, QStringLiteral("РамУвл"));
    QVERIFY(!scalelibrary::readFile(library, path, nullptr, &error));
    QCOMPARE(library.cell(0, 1), QStringLiteral("РамУвл"));
}

void TestStore::tableFileReader_anyBlockSizeReadsByTheLineRule()
{
    // Lines and items that cross the reader's blocks anywhere (a CR LF, a doubled quote, a NUL
    // cut apart) read as the whole text does.
    const QString path = dataFile("reading-rules.txt");
    const QByteArray bytes = fileBytes(path);
    QVERIFY(!bytes.isEmpty());
    const int columns = 4;
    // The expected table comes from the plain route: decode the whole text, split it into lines
    // and parse each line separately. The block reader must reach the same cells without holding
    // the text in one piece.
    const QStringList lines = verdanta::splitLines(fromCp1251(bytes));
    StringTable expected(columns, 0);
    // The table is declared with no rows, and setCommaText still accepts rows beyond that count.
    for (int i = 0; i < lines.size(); ++i)
        expected.setCommaText(i, lines[i]);

    // What the fixture means, so that a fault shared by both readings can't pass.
    QCOMPARE(lines.size(), 9);
    QCOMPARE(expected.rowItems(0), (QStringList{"Мирвела", "Полевой бланк", "0,5", " "}));
    // The single blank in the last cell stands for an empty item after a comma. Row 2 below has
    // truly empty strings instead, since a line with no text yields no items.
    QCOMPARE(expected.rowItems(1), (QStringList{"a", "b", "say \"hi\"", " "}));
    QCOMPARE(expected.rowItems(2), (QStringList{"", "", "", ""}));
    // The item has an opening quote and no closing one, and such an item loses its last character.
    QCOMPARE(expected.rowItems(3), (QStringList{"x", "y", "z", "unclosed ite"}));
    QCOMPARE(expected.rowItems(4), (QStringList{"one", "two", "three", "four"}));
    QCOMPARE(expected.rowItems(5), (QStringList{" ", ",", " ", " "}));
    QCOMPARE(expected.rowItems(6), (QStringList{"ends \"doubled\"", "", "", ""}));
    QCOMPARE(expected.rowItems(7), (QStringList{QString(QChar(0x98)) + QChar(0xA0) + QChar(0x2116), " ", "", ""}));
    QCOMPARE(expected.rowItems(8), (QStringList{"before", "NUL", "", ""}));

    // A block of one byte puts a boundary between any two bytes. A block one byte longer than the
    // file takes everything in a single read. The sizes in between move the boundary across each
    // sequence that could be cut in two.
    for (qsizetype block = 1; block <= bytes.size() + 1; ++block) {
        TableFileReader reader(columns, block);
        QString error;
        QVERIFY2(reader.readFile(path, &error), qPrintable(error));
        QCOMPARE(reader.lineCount(), qint64(lines.size()));
        // Lines are numbered from 1 here, so 9 is the row with index 8. A file without a NUL
        // reports 0, as the long description file further down shows.
        QCOMPARE(reader.nulLine(), qint64(9));
        StringTable actual(columns, 0);
        // Both arguments come from the same reader and C++ doesn't fix which is evaluated first,
        // so lineCount must give the same answer before and after takeRows.
        actual.replaceRows(reader.takeRows(), reader.lineCount());
        QCOMPARE(actual.rowCount(), int(lines.size()));
        // The loop goes one row past the end on purpose: both tables must also agree that nothing
        // was stored there.
        for (int r = 0; r <= lines.size(); ++r)
            QVERIFY2(actual.rowItems(r) == expected.rowItems(r),
                     qPrintable(QStringLiteral("block %1, row %2").arg(block).arg(r)));
    }
}

// An item is quoted when it holds a blank, a control character, a comma or a quote, and inner
// quotes are doubled. Cyrillic letters, the hyphen, № and the no-break space stay bare; quoting
// them would change the bytes of saved files.
void TestStore::joinCommaText_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::newRow("blank quotes") << QStringList{"Полевой бланк"} << QStringLiteral("\"Полевой бланк\"");
    QTest::newRow("cyrillic and hyphen bare") << QStringList{"Травяно-кустарничковый"}
                                              << QStringLiteral("Травяно-кустарничковый");
    QTest::newRow("decimal comma quotes") << QStringList{"0,5"} << QStringLiteral("\"0,5\"");
    QTest::newRow("inner quote doubled") << QStringList{"a\"b"} << QStringLiteral("\"a\"\"b\"");
    QTest::newRow("tab quotes") << QStringList{"2013\t"} << QStringLiteral("\"2013\t\"");
    // An empty cell writes nothing between its commas, and three items need two commas. The next
    // row shows a cell holding one blank, which is written in quotes, so the two differ in the
    // file.
    QTest::newRow("empty cells write nothing") << QStringList{"", "x", ""} << QStringLiteral(",x,");
    QTest::newRow("single blank") << QStringList{" "} << QStringLiteral("\" \"");
    QTest::newRow("control char 1 quotes") << QStringList{QString(QChar(1))} << QString("\"") + QChar(1) + "\"";
    QTest::newRow("nbsp and № do not quote") << QStringList{QString::fromUtf16(u"№\u00A0")}
                                             << QString::fromUtf16(u"№\u00A0");
}

void TestStore::joinCommaText()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QCOMPARE(verdanta::joinCommaText(items), text);
}

// Splitting is not the exact reverse of joining. An empty item comes back as one blank, an
// unquoted blank separates items just as a comma does, and items beyond the capacity are dropped.
void TestStore::splitCommaText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("plain") << QStringLiteral("a,b,c") << 5 << QStringList{"a", "b", "c"};
    QTest::newRow("unquoted blank splits") << QStringLiteral("Полевой бланк") << 5
                                           << QStringList{"Полевой", "бланк"};
    QTest::newRow("quoted keeps blank") << QStringLiteral("\"Полевой бланк\",x") << 5
                                        << QStringList{"Полевой бланк", "x"};
    QTest::newRow("doubled quote") << QStringLiteral("\"a\"\"b\",c") << 5 << QStringList{"a\"b", "c"};
    QTest::newRow("empty item is a blank") << QStringLiteral("a,,b") << 5 << QStringList{"a", " ", "b"};
    // The final comma opens one more item, which reads as a blank. In the next row the two places
    // are already taken, so that item is dropped and the result ends with "b".
    QTest::newRow("trailing comma adds an empty item") << QStringLiteral("a,b,") << 5
                                                       << QStringList{"a", "b", " "};
    QTest::newRow("trailing comma dropped when full") << QStringLiteral("a,b,") << 2 << QStringList{"a", "b"};
    QTest::newRow("items past the last column dropped") << QStringLiteral("a,b,c,d") << 2
                                                        << QStringList{"a", "b"};
    // With the closing quote absent, the last character is taken off as if it were that quote:
    // "abc gives ab.
    QTest::newRow("unclosed quote loses last char") << QStringLiteral("x,\"abc") << 5 << QStringList{"x", "ab"};
    // The closing quote ends the item even though no comma follows, so "a"b gives two items, not
    // one.
    QTest::newRow("text after closing quote") << QStringLiteral("\"a\"b,c") << 5 << QStringList{"a", "b", "c"};
    QTest::newRow("leading and inner blanks skipped") << QStringLiteral("  a ,  b") << 5 << QStringList{"a", "b"};
    QTest::newRow("blank between commas") << QStringLiteral("a, ,b") << 5 << QStringList{"a", " ", "b"};
    // A text without characters gives no items at all, while a lone comma further down gives two
    // blanks, one for each side of it.
    QTest::newRow("empty text") << QString() << 5 << QStringList{};
    QTest::newRow("quoted empty") << QStringLiteral("\"\",x") << 5 << QStringList{" ", "x"};
    QTest::newRow("only a comma") << QStringLiteral(",") << 5 << QStringList{" ", " "};
    QTest::newRow("leading comma") << QStringLiteral(",a") << 5 << QStringList{" ", "a"};
}

void TestStore::splitCommaText()
{
    QFETCH(QString, text);
    QFETCH(int, capacity);
    QFETCH(QStringList, items);
    QCOMPARE(verdanta::splitCommaText(text, capacity), items);
}

void TestStore::stringTable_cellsOutsideDeclaredCountsAreKept()
{
    // Three columns and two rows are declared, and cells are addressed by column first, then row.
    // Cell (5, 0) therefore lies past the columns and (1, 7) past the rows. Both keep their text,
    // and the row count stays 2.
    StringTable t(3, 2);
    t.setCell(5, 0, QStringLiteral("вне столбцов"));
    t.setCell(1, 7, QStringLiteral("вне строк"));
    t.setCell(0, 0, QStringLiteral("a b"));
    QCOMPARE(t.cell(5, 0), QStringLiteral("вне столбцов"));
    QCOMPARE(t.cell(1, 7), QStringLiteral("вне строк"));
    QCOMPARE(t.rowCount(), 2);
    // The comma text holds the declared columns only.
    QCOMPARE(t.commaText(0), QStringLiteral("\"a b\",,"));
    QCOMPARE(t.rowItems(0).size(), 3);
    // Clearing a row clears its cells outside the declared columns too.
    t.clearRow(0);
    QCOMPARE(t.cell(5, 0), QString());
    QCOMPARE(t.cell(0, 0), QString());
    QCOMPARE(t.cell(1, 7), QStringLiteral("вне строк"));
}

void TestStore::stringTable_setCommaTextClearsTheRowFirst()
{
    StringTable t(4, 1);
    t.setCell(3, 0, QStringLiteral("old"));
    t.setCell(9, 0, QStringLiteral("outside"));
    // The new text fills two cells. Without clearing first, "old" in column 3 and "outside" in
    // column 9 would survive and mix with the new row.
    t.setCommaText(0, QStringLiteral("x,y"));
    QCOMPARE(t.rowItems(0), (QStringList{"x", "y", "", ""}));
    QCOMPARE(t.cell(9, 0), QString());
}

// The edits make a cell longer, shorter or empty, so the text after it has to move by different
// amounts. Column 6 lies past the four declared ones and can't be part of the comma text.
void TestStore::stringTable_editsInsideAFilledRow_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("middle, longer") << 1 << QStringLiteral("длиннее прежнего");
    QTest::newRow("middle, shorter") << 2 << QStringLiteral("c");
    QTest::newRow("middle, emptied") << 1 << QString();
    QTest::newRow("first") << 0 << QStringLiteral("новый первый");
    QTest::newRow("last declared") << 3 << QStringLiteral("z");
    QTest::newRow("outside the columns") << 6 << QStringLiteral("вне");
}

void TestStore::stringTable_editsInsideAFilledRow()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    // A row keeps its cells in one stretch of text, its own when filled from comma text and a
    // part of a block shared with the other rows when read from a file (here the row after
    // another one, so that it does not start the block). Editing one cell must leave every
    // other cell as it was, and the rows around it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.txt"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The four cells of the middle row are one to four characters long, so a wrong start or
        // length shows up as a different text.
        f.write("first,row\r\na,bb,ccc,dddd\r\nlast,row\r\n");
    }
    StringTable filled(4, 2);
    filled.setCommaText(1, QStringLiteral("a,bb,ccc,dddd"));
    StringTable read(4, 3);
    TableFileReader reader(4);
    QString error;
    QVERIFY2(reader.readFile(path, &error), qPrintable(error));
    read.replaceRows(reader.takeRows(), reader.lineCount());

    for (StringTable *t : {&filled, &read}) {
        // A plain list serves as the model. It covers the four declared columns and three beyond
        // them, receives the same edits as the table, and is compared cell by cell after each one.
        QStringList cells{"a", "bb", "ccc", "dddd", "", "", ""};
        t->setCell(column, 1, text);
        cells[column] = text;
        for (int c = 0; c < cells.size(); ++c)
            QCOMPARE(t->cell(c, 1), cells[c]);
        // The comma text covers declared columns, so the model is cut to its first four cells. An
        // edit in column 6 must leave this text unchanged.
        QCOMPARE(t->commaText(1), verdanta::joinCommaText(cells.mid(0, 4)));
        // A second edit after the first one still lands on its own cell.
        t->setCell(2, 1, QStringLiteral("второй"));
        cells[2] = QStringLiteral("второй");
        for (int c = 0; c < cells.size(); ++c)
            QCOMPARE(t->cell(c, 1), cells[c]);
    }
    // Rows 0 and 2 come from the same read as the edited row, so a write that ran outside its own
    // cell would damage one of them.
    QCOMPARE(read.rowItems(0), (QStringList{"first", "row", "", ""}));
    QCOMPARE(read.rowItems(2), (QStringList{"last", "row", "", ""}));
}

// In the rows that must be refused, the value 0.0 merely fills the column, since parseNumber
// compares the value after success alone. The whole text has to be a number: trailing text, a
// point or a group separator makes it fail, while blanks around it do not.
void TestStore::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal comma") << QStringLiteral("52,5") << true << 52.5;
    QTest::newRow("blanks around") << QStringLiteral("  0,3 ") << true << 0.3;
    QTest::newRow("sign and exponent") << QStringLiteral("+1,5E2") << true << 150.0;
    QTest::newRow("negative small exponent") << QStringLiteral("-2e-1") << true << -0.2;
    QTest::newRow("integer") << QStringLiteral("100") << true << 100.0;
    QTest::newRow("leading separator") << QStringLiteral(",5") << true << 0.5;
    QTest::newRow("point is not the separator") << QStringLiteral("1.5") << false << 0.0;
    QTest::newRow("group separator") << QStringLiteral("1 000") << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("single blank") << QStringLiteral(" ") << false << 0.0;
    // A lone plus occurs as a cover value in the description table. It has no digits, so it must
    // be refused and not be taken for zero.
    QTest::newRow("plus sign cover") << QStringLiteral("+") << false << 0.0;
    QTest::newRow("Ед.") << QStringLiteral("Ед.") << false << 0.0;
    QTest::newRow("exponent without digits") << QStringLiteral("1,5e") << false << 0.0;
    QTest::newRow("trailing text") << QStringLiteral("5%") << false << 0.0;
    QTest::newRow("lone separator") << QStringLiteral(",") << false << 0.0;
}

void TestStore::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // Starts at a value that no row expects, so a parser that reported success without storing a
    // result would be noticed.
    double v = -1;
    QCOMPARE(verdanta::parseNumber(text, &v), ok);
    if (ok)
        QCOMPARE(v, value);
}

// At most 15 significant digits are written, with no padding zeros and no group separators.
void TestStore::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("52,5") << 52.5 << QStringLiteral("52,5");
    // The mean of 40, 50 and 60 is 50 and the squared deviations add up to 200. Dividing by 3, not
    // 2, gives the population form, whose root is rounded to 15 digits.
    QTest::newRow("population sd of 40 50 60") << std::sqrt(200.0 / 3.0) << QStringLiteral("8,16496580927726");
    QTest::newRow("integer") << 50.0 << QStringLiteral("50");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("negative") << -2.5 << QStringLiteral("-2,5");
    QTest::newRow("third") << 1.0 / 3.0 << QStringLiteral("0,333333333333333");
    QTest::newRow("one tenth") << 0.1 << QStringLiteral("0,1");
    QTest::newRow("small fixed") << 0.0001 << QStringLiteral("0,0001");
    // The notation changes between 0.0001, still written in fixed form, and this value. At the
    // other end, 15 whole digits stay fixed while 1.5e15, which has 16, gets an exponent.
    QTest::newRow("small scientific") << 0.00001 << QStringLiteral("1E-5");
    QTest::newRow("15 digits fixed") << 123456789012345.0 << QStringLiteral("123456789012345");
    QTest::newRow("large scientific") << 1.5e15 << QStringLiteral("1,5E15");
    QTest::newRow("rounds to 15 digits") << 2.0 / 3.0 << QStringLiteral("0,666666666666667");
    QTest::newRow("rounding carries") << 9.9999999999999999 << QStringLiteral("10");
}

void TestStore::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(verdanta::formatNumber(value), text);
    // The C locale writes a point instead.
    QString c = text;
    // A plain replacement is enough because the expected texts contain no comma other than the
    // decimal one.
    c.replace(u',', u'.');
    QCOMPARE(verdanta::formatNumber(value, QLocale::c()), c);
}

// Qt hands the environment's locale to the C library; a Russian LC_NUMERIC must not turn
// 62,75 into "6,,275" or make "0,5" unreadable.
void TestStore::numberTextIgnoresTheCLibraryLocale()
{
    // The text returned by setlocale may be overwritten by the next call, so it is copied into a
    // byte array before the locale changes.
    const QByteArray saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        QSKIP("locale ru_RU.UTF-8 is not installed (scripts/test.sh generates it)");
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    double v = 0;
    // The outcomes are kept in variables and the old locale is put back before any check. A
    // failing QVERIFY would return here and leave the Russian setting for the cases that follow.
    // Comparing with == is exact, since 0.5, 62.75 and 150 have exact binary forms.
    const bool russianOk = verdanta::parseNumber(u"0,5", &v, russian) && v == 0.5;
    const bool cOk = verdanta::parseNumber(u"62.75", &v, QLocale::c()) && v == 62.75;
    const bool exponentOk = verdanta::parseNumber(u"1,5E2", &v, russian) && v == 150.0;
    const QString formatted[] = {verdanta::formatNumber(62.75, russian), verdanta::formatNumber(40, russian),
                                 verdanta::formatNumber(62.75, QLocale::c()), verdanta::formatNumber(1e-5, russian)};
    std::setlocale(LC_NUMERIC, saved.constData());
    QVERIFY(russianOk);
    QVERIFY(cOk);
    QVERIFY(exponentOk);
    QCOMPARE(formatted[0], QStringLiteral("62,75"));
    QCOMPARE(formatted[1], QStringLiteral("40"));
    QCOMPARE(formatted[2], QStringLiteral("62.75"));
    QCOMPARE(formatted[3], QStringLiteral("1E-5"));
}

void TestStore::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QStringLiteral("64") << true << 64;
    QTest::newRow("blanks and sign") << QStringLiteral(" -5 ") << true << -5;
    QTest::newRow("zero") << QStringLiteral("0") << true << 0;
    QTest::newRow("blank cell") << QStringLiteral(" ") << false << 0;
    QTest::newRow("decimal") << QStringLiteral("6,5") << false << 0;
    // This number doesn't fit in a 32-bit int. It has to be refused, not wrapped round to some
    // other number or cut to the largest one.
    QTest::newRow("overflow") << QStringLiteral("99999999999") << false << 0;
    QTest::newRow("sign only") << QStringLiteral("-") << false << 0;
}

void TestStore::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int v = -1;
    QCOMPARE(verdanta::parseInteger(text, &v), ok);
    if (ok)
        QCOMPARE(v, value);
}

// A field is quoted when it contains a comma, semicolon, tab, quote or line break, and inner
// quotes are doubled. A blank alone doesn't call for quotes, unlike in comma text, so Carex acuta
// stays bare.
void TestStore::csv_fields_data()
{
    QTest::addColumn<int>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    // The data column holds plain integers, so the enumerators are converted here and cast back in
    // csv_fields.
    const int comma = int(CsvFormat::Separator::Comma), tab = int(CsvFormat::Separator::Tab),
              semicolon = int(CsvFormat::Separator::Semicolon);
    QTest::newRow("plain") << comma << "Carex acuta" << "Carex acuta";
    QTest::newRow("empty") << comma << "" << "";
    QTest::newRow("comma") << comma << "пойма, луг" << "\"пойма, луг\"";
    QTest::newRow("quote") << comma << "Carex \"acuta\"" << "\"Carex \"\"acuta\"\"\"";
    QTest::newRow("line break") << comma << "a\r\nb" << "\"a\r\nb\"";
    QTest::newRow("comma under tab") << tab << "a,b" << "\"a,b\"";
    QTest::newRow("tab under tab") << tab << "a\tb" << "\"a\tb\"";
    QTest::newRow("semicolon") << semicolon << "a;b" << "\"a;b\"";
    QTest::newRow("comma under semicolon") << semicolon << "0,5" << "\"0,5\"";
    // Every separator is quoted in every dialect: a reader guessing the separator splits alike.
    QTest::newRow("semicolon under comma") << comma << "pH; KCl" << "\"pH; KCl\"";
    QTest::newRow("tab under semicolon") << semicolon << "a\tb" << "\"a\tb\"";
    QTest::newRow("carriage return") << tab << "a\rb" << "\"a\rb\"";
}

void TestStore::csv_fields()
{
    QFETCH(int, separator);
    QFETCH(QString, text);
    QFETCH(QString, field);
    CsvFormat format;
    format.separator = CsvFormat::Separator(separator);
    QCOMPARE(format.field(text), field);
}

void TestStore::csv_numbers_data()
{
    QTest::addColumn<bool>("decimalComma");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << false << QVariant(0.5) << "0.5";
    QTest::newRow("half, decimal comma, quoted for the comma") << true << QVariant(0.5) << "\"0,5\"";
    QTest::newRow("whole") << false << QVariant(100.0) << "100";
    // The input has 15 significant digits. Writing 17 would expose the binary rounding and add
    // digits nobody entered.
    QTest::newRow("15 digits stay 15") << false << QVariant(51.6666666666667) << "51.6666666666667";
    // Widened to double, 0.1f is about 0.100000001490116. A float therefore has to be formatted at
    // its own precision to come out as 0.1.
    QTest::newRow("single precision") << false << QVariant(0.1f) << "0.1";
    QTest::newRow("negative zero") << false << QVariant(-0.0) << "0";
    // The exponent has a small e and two digits here, whereas formatNumber writes 1E-5 for people
    // to read. The two forms are separate and must not be exchanged.
    QTest::newRow("small") << true << QVariant(1.5e-5) << "\"1,5e-05\"";
    QTest::newRow("integer") << true << QVariant(1001) << "1001";
    // An invalid QVariant stands for a value that was not recorded. It gives an empty field, not a
    // zero.
    QTest::newRow("missing") << false << QVariant() << "";
}

void TestStore::csv_numbers()
{
    QFETCH(bool, decimalComma);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    CsvFormat format;
    format.decimal = decimalComma ? CsvFormat::Decimal::Comma : CsvFormat::Decimal::Point;
    QCOMPARE(format.cell(value), text);
}

// The header comes first and lines end in LF, the last one included. The absent value in the
// second row leaves nothing after its semicolon, but the separator stays, so both rows keep two
// fields.
void TestStore::csv_document()
{
    TidyTable table;
    table.header = {QStringLiteral("row"), QStringLiteral("Вид")};
    table.rows = {{1, 2.5}, {2, QVariant()}};
    CsvFormat format;
    format.separator = CsvFormat::Separator::Semicolon;
    format.decimal = CsvFormat::Decimal::Comma;
    QCOMPARE(format.document(table), QStringLiteral("row;Вид\n1;\"2,5\"\n2;\n"));
    // The mark belongs to the document text as its first character, U+FEFF, and becomes the bytes
    // EF BB BF once the text is encoded as UTF-8.
    format.byteOrderMark = true;
    QCOMPARE(format.document(table).toUtf8().left(3), QByteArray("\xEF\xBB\xBF"));
}

// Column numbers are positions in the saved file, so these rows pin the arithmetic of the helpers.
// A species slot takes five columns: slot 150 begins at 91 + 150 * 5 = 841, and its phase lies
// four columns on, at 845.
void TestStore::record_columns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("expected");
    using namespace record;
    QTest::newRow("species 0 name") << speciesNameColumn(0) << 91;
    QTest::newRow("species 0 phase") << speciesPhaseColumn(0) << 95;
    QTest::newRow("slot 150 name") << speciesNameColumn(150) << 841;
    QTest::newRow("slot 150 phase") << speciesPhaseColumn(150) << 845;
    QTest::newRow("species grid col 2 of slot 1") << speciesGridColumn(1, 2) << speciesCoverColumn(1);
    QTest::newRow("layer 5 mark") << layerSummaryColumn(5, 3) << 79;
    // Phenology entries count from 1 and take two columns, name then value. The first name is at
    // 80, so the fourth value is at 80 + 3 * 2 + 1 = 87.
    QTest::newRow("phenology 4 value") << phaseValueColumn(4) << 87;
    QTest::newRow("phenology 1 name") << phaseNameColumn(1) << 80;
    QTest::newRow("extra 10 name") << extraNameColumn(10) << 46;
    QTest::newRow("photo 4") << photoColumn(4) << 50;
    QTest::newRow("horizon C field 9") << horizonColumn(8, 9) << 949;
    QTest::newRow("soil texture is A1 field 1") << horizonColumn(0, 1) << SoilTextureColumn;
    QTest::newRow("tree 2 first") << layerGridColumn(LayerGrid::Tree2, 1, 0) << 1000;
    QTest::newRow("shrub last stored") << layerGridColumn(LayerGrid::Shrub, 10, 6) << 1158;
    // The last field of the last shrub row falls just after column 1158, the last one stored. A
    // value there can be kept in memory but isn't saved, which the golden file case checks with a
    // text in this very cell.
    QTest::newRow("shrub last is one past") << layerGridColumn(LayerGrid::Shrub, 10, 7) << ColumnCount;
}

void TestStore::record_columns()
{
    QFETCH(int, column);
    QFETCH(int, expected);
    QCOMPARE(column, expected);
}

void TestStore::fixedLists()
{
    using namespace fixedlists;
    QCOMPARE(regions().size(), 88);
    // The name occurs twice and both entries count towards the 88. Removing duplicates would
    // shorten the list and shift the positions after the second one.
    QCOMPARE(regions().count(QStringLiteral("Курская")), 2);
    const int thisYear = QDate::currentDate().year();
    // The list runs from the current year down to 1899 with both ends included. In 2013 it would
    // hold 2013 - 1899 + 1 = 115 entries. The trailing tab is part of each item checked here.
    QCOMPARE(years().size(), thisYear - 1899 + 1);
    QCOMPARE(years().first(), QString::number(thisYear) + u'\t');
    QVERIFY(years().contains(QStringLiteral("2013\t")));
    QCOMPARE(years().last(), QStringLiteral("1899\t"));
    // There is one entry more than there are months, so June sits at index 6 and September at 9.
    // The days have 32 entries in the same way.
    QCOMPARE(months().size(), 13);
    // The trailing blanks belong to the item. Stored dates contain such runs of blanks as well, so
    // trimming the list would alter the text it supplies.
    QCOMPARE(months().at(6), QStringLiteral("Июнь       "));
    QCOMPARE(months().at(9), QStringLiteral("Сентябрь"));
    QCOMPARE(days().size(), 32);
    QCOMPARE(soilColours().size(), 19);
    const ComboStart *reg = comboStart(QStringLiteral("CmbBx_REG"));
    // comboStart gives a pointer that may be null, so it is checked before the fields are read.
    QVERIFY(reg);
    QCOMPARE(reg->initialText, QStringLiteral("Выберите субъект федерации"));
    QCOMPARE(reg->kind, ComboStart::Kind::History);
    const ComboStart *ntz = comboStart(QStringLiteral("CmbBx_NTZ"));
    QVERIFY(ntz && !ntz->sorted && ntz->items.size() == 9);
    QCOMPARE(record::siteFieldNames().size(), 26);
    // The list of names begins with column 1, because column 0 of a record holds the marker. Hence
    // the index is one less than the column.
    QCOMPARE(record::siteFieldNames().at(record::NaturalZoneColumn - 1), QStringLiteral("Природная зона"));
}

void TestStore::descriptionTable_freshTableSavesOneLineOfCommas()
{
    DescriptionTable t;
    QCOMPARE(t.rowCount(), 5);
    QCOMPARE(t.countDescriptions(), 0);
    const QStringList lines = t.fileLines();
    // Row 0 is written even when there are no descriptions. Each of the 1159 stored columns is
    // followed by a comma, the last one included, so an empty row is a line of 1159 commas.
    QCOMPARE(lines, QStringList{QString(1159, u',')});
}

void TestStore::descriptionTable_gapsAreWrittenAndCounted()
{
    DescriptionTable t;
    for (int r : {1, 2, 5})
        t.setCell(0, r, record::Marker);
    t.setCell(0, 1002, record::Marker); // beyond the description rows: never counted or saved
    QCOMPARE(t.countDescriptions(), 3);
    QCOMPARE(t.lastDescriptionRow(), 5);
    QCOMPARE(t.descriptionRows(), (QList<int>{1, 2, 5}));
    const QStringList lines = t.fileLines();
    // Saving goes from row 0 to the last description, row 5. The gaps at rows 3 and 4 are written
    // as empty lines, because leaving them out would move description 5 to another row when the
    // file is opened again.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[3], QString(1159, u','));
    // The marker contains a blank, so the comma-text rule puts it in quotes.
    QVERIFY(lines[5].startsWith(QStringLiteral("\"Мирвела//Verdanta 1.1\",")));
    QVERIFY(lines[5].endsWith(QString(1159, u',')));
}

void TestStore::descriptionTable_markerMustMatchExactly_data()
{
    QTest::addColumn<QString>("column0");
    QTest::addColumn<bool>("isDescription");
    QTest::newRow("marker") << record::Marker << true;
    QTest::newRow("trailing blank") << record::Marker + u' ' << false;
    QTest::newRow("other case") << QStringLiteral("мирвела//Verdanta 1.1") << false;
    // A single blank is what an empty cell becomes after a read, so a gap row from a file has to
    // stay a gap.
    QTest::newRow("blank") << QStringLiteral(" ") << false;
}

void TestStore::descriptionTable_markerMustMatchExactly()
{
    QFETCH(QString, column0);
    QFETCH(bool, isDescription);
    DescriptionTable t;
    t.setCell(0, 1, column0);
    QCOMPARE(t.isDescription(1), isDescription);
    QCOMPARE(t.countDescriptions(), isDescription ? 1 : 0);
    // A row counts as non-empty even when its only content is one blank. This count and the number
    // of descriptions therefore differ for the refused markers.
    QCOMPARE(t.countNonEmptyRows(), 1);
}

void TestStore::descriptionTable_goldenFile()
{
    DescriptionTable t;
    t.setCell(0, 1, record::Marker);
    t.setCell(record::FieldNumberColumn, 1, QStringLiteral("12"));
    t.setCell(record::AuthorColumn, 1, QStringLiteral("Иванова А. Б."));
    t.setCell(record::SourceColumn, 1, QStringLiteral("Полевой бланк"));
    t.setCell(record::layerNameColumn(1), 1, QStringLiteral("Травяно-кустарничковый"));
    t.setCell(record::speciesNameColumn(0), 1, QStringLiteral("Festuca pratensis"));
    t.setCell(record::speciesCoverColumn(0), 1, QStringLiteral("0,5"));
    t.setCell(record::speciesNameColumn(1), 1, QStringLiteral("Carex \"acuta\""));
    t.setCell(record::speciesCoverColumn(1), 1, QStringLiteral("+"));
    // Column 1158 is the last one saved. The next call fills the column after it, and that text
    // must not reach the file.
    t.setCell(1158, 1, QStringLiteral("конец"));
    t.setCell(record::layerGridColumn(record::LayerGrid::Shrub, 10, 7), 1, QStringLiteral("не в файле"));
    // Row 2 is left without content, so the expected file has an empty line between two
    // descriptions.
    t.setCell(0, 3, record::Marker);
    t.setCell(record::KeywordsColumn, 3, QStringLiteral("пойма, луг"));
    t.setCell(record::DateColumn, 3, QStringLiteral("15 Июнь        2013\t"));
    QCOMPARE(joinedLines(t.fileLines()), fileBytes(dataFile("descriptions.gbo")));
    // The test's own encoding of fileLines and the table's fileBytes are two routes to the same
    // file. Checking both keeps them from drifting apart.
    QCOMPARE(t.fileBytes(), fileBytes(dataFile("descriptions.gbo")));
}

void TestStore::descriptionTable_openFillsBlanksAndRaisesRowCount()
{
    QStringList lines;
    QString error;
    QVERIFY(readTextLines(dataFile("descriptions.gbo"), &lines, &error));
    QCOMPARE(lines.size(), 4);
    DescriptionTable t;
    // The stale text occupies a cell that the file also fills, so the later count of two
    // descriptions shows that it was replaced by the marker.
    t.setCell(0, 3, QStringLiteral("stale"));
    t.fillFromLines(lines);
    // The file has four lines, yet the five rows of a new table remain: reading raises the row
    // count when needed and doesn't lower it here.
    QCOMPARE(t.rowCount(), 5);
    QCOMPARE(t.cell(0, 0), QStringLiteral(" "));
    QCOMPARE(t.cell(1158, 2), QStringLiteral(" "));
    QCOMPARE(t.cell(record::speciesCoverColumn(0), 1), QStringLiteral("0,5"));
    QCOMPARE(t.cell(record::speciesNameColumn(1), 1), QStringLiteral("Carex \"acuta\""));
    QCOMPARE(t.cell(record::DateColumn, 3), QStringLiteral("15 Июнь        2013\t"));
    QCOMPARE(t.cell(1158, 1), QStringLiteral("конец"));
    QCOMPARE(t.countNonEmptyRows(), 4); // row 0 counts
    QCOMPARE(t.countDescriptions(), 2);

    // Open's own reading gives the same table, the stale row included in what it replaces.
    DescriptionTable read;
    read.setCell(0, 3, QStringLiteral("stale"));
    DescriptionTable::FileSummary summary;
    QVERIFY2(read.readFile(dataFile("descriptions.gbo"), &summary, &error), qPrintable(error));
    QCOMPARE(summary.lineCount, qint64(4));
    QCOMPARE(summary.descriptionsBeyondLastRow, qint64(0));
    QCOMPARE(read.rowCount(), 5);
    // Row 4 lies past the last line of the file. It is compared too, since both ways of reading
    // must leave it in the same state.
    for (int r = 0; r <= 4; ++r)
        QCOMPARE(read.rowItems(r), t.rowItems(r));

    // Each empty cell is now a blank, and the second save writes it quoted; that form is a fixed point.
    const QByteArray once = joinedLines(t.fileLines());
    QCOMPARE(once, fileBytes(dataFile("descriptions.resaved.gbo")));
    DescriptionTable again;
    again.fillFromLines(verdanta::splitLines(fromCp1251(once)));
    QCOMPARE(joinedLines(again.fileLines()), once);

    // More lines than rows: the row count follows the file.
    DescriptionTable big;
    // The trailing comma on each line opens a third item, which reads as a blank. That is why
    // column 2 of the last row holds a blank and not an empty string.
    big.fillFromLines(QStringList(1200, QStringLiteral("a,b,")));
    QCOMPARE(big.rowCount(), 1200);
    QCOMPARE(big.cell(1, 1199), QStringLiteral("b"));
    QCOMPARE(big.cell(2, 1199), QStringLiteral(" "));
}

void TestStore::descriptionTable_shippedSampleIsAFixedPoint()
{
    QStringList lines;
    QString error;
    QVERIFY2(readTextLines(QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo"), &lines, &error), qPrintable(error));
    DescriptionTable t;
    t.fillFromLines(lines);
    // Guards the comparison below: two tables without descriptions would save the same text and
    // prove little.
    QVERIFY(t.countDescriptions() >= 3);
    // The comparison starts from the first save and not from the file itself, because reading
    // turns empty cells into blanks and saving then writes those in quotes.
    const QStringList saved = t.fileLines();
    DescriptionTable reopened;
    reopened.fillFromLines(saved);
    QCOMPARE(reopened.fileLines(), saved);
}

void TestStore::descriptionTable_readFileKeepsOnlyWhatIsUsed()
{
    // 1100 descriptions, then lines up to row 100500, then ten more descriptions: only rows up
    // to 1001 are kept whole, rows up to 100000 keep their column 0, and the descriptions past
    // row 1001 are counted for the person to be told.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.gbo"));
    {
        QByteArray bytes = ",,,\r\n";
        // The marker contains a blank, so it needs quotes here. Unquoted it would split into two
        // items, and no row would count as a description.
        const QByteArray marker = '"' + toCp1251(record::Marker) + '"';
        for (int r = 1; r <= 1100; ++r)
            bytes += marker + ",a" + QByteArray::number(r) + ",b,\r\n";
        for (int r = 1101; r <= 100500; ++r)
            bytes += "x,y,\n";
        for (int r = 100501; r <= 100510; ++r)
            bytes += marker + ",c,\r\n";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    DescriptionTable t;
    // This row lies past the last one that keeps any content from the file, so no new cell
    // overwrites the old text. The read itself has to remove it.
    t.setCell(5, 100200, QStringLiteral("stale"));
    DescriptionTable::FileSummary summary;
    QString error;
    QVERIFY2(t.readFile(path, &summary, &error), qPrintable(error));
    // Row 0, then 1100 descriptions, 99400 plain lines and ten more descriptions: 1 + 1100 + 99400
    // + 10 = 100511.
    QCOMPARE(summary.lineCount, qint64(100511));
    // Rows 1002 to 1100 are 99 descriptions past the last usable row, and the ten at the end of
    // the file are added to them.
    QCOMPARE(summary.descriptionsBeyondLastRow, qint64(99 + 10));
    QCOMPARE(summary.nulLine, qint64(0));
    // The row count follows the file to its end, although rows after 100000 keep no cells. Code
    // that walks by rowCount will therefore meet empty rows.
    QCOMPARE(t.rowCount(), 100511);

    QCOMPARE(t.cell(1, 1001), QStringLiteral("a1001"));
    QCOMPARE(t.cell(3, 1001), QStringLiteral(" "));
    // The last whole row is 1001. From 1002 on the marker in column 0 is still there, but the cell
    // next to it is gone.
    QCOMPARE(t.cell(0, 1002), record::Marker);
    QCOMPARE(t.cell(1, 1002), QString());
    QCOMPARE(t.cell(0, 100000), QStringLiteral("x"));
    QCOMPARE(t.cell(1, 100000), QString());
    QCOMPARE(t.cell(0, 100001), QString());
    QCOMPARE(t.cell(5, 100200), QString());
    // Rows 0 to 100000 hold something, which makes 100001. The same number is non-empty, since the
    // commas of row 0 were read as blanks.
    QCOMPARE(t.usedRowCount(), 100001);

    QCOMPARE(t.countDescriptions(), 1001);
    QCOMPARE(t.countNonEmptyRows(), 100001);
    const QByteArray saved = t.fileBytes();
    // Rows 0 to 1001 are saved, one line each. The later rows kept for their column 0 are not
    // written.
    QCOMPARE(saved.count("\r\n"), 1002);
    QCOMPARE(saved, joinedLines(t.fileLines()));
}

void TestStore::scaleLibrary_goldenFile()
{
    // The table declares far more rows than it fills. The saved file must not grow with that
    // count, and row 5, filled outside column 0 alone, has to be left out.
    StringTable t(scalelibrary::ColumnCount, 100000);
    t.setRowItems(0, scalelibrary::headerItems());
    t.setRowItems(1, {"РамУвл", "0", "лесная", "Alopecurus pratensis", "5", "64", "68"});
    t.setRowItems(2, {"РамБЗ", "", "0", "Festuca rubra", "3", "0", "0"});
    t.setRowItems(3, {"РамПер", "0", "0", "Trifolium \"repens\", var.", "1", "7", "12"});
    t.setCell(1, 5, QStringLiteral("no key: never written"));
    QCOMPARE(joinedLines(scalelibrary::fileLines(t)), fileBytes(dataFile("library.vlb")));
}

void TestStore::scaleLibrary_readingRules()
{
    // The table starts with one row and grows to the four lines supplied. It has seven columns, so
    // the eighth field of the second line is dropped, as is the item opened by the comma that ends
    // the header line.
    StringTable t(scalelibrary::ColumnCount, 1);
    scalelibrary::fillFromLines(t, {
        QStringLiteral("Шкала,Почва,Пр.зона,Вид,Проект.покр,Мин,Макс,"),
        QStringLiteral("РамБЗ,,0,\"Festuca rubra\",3,0,0,extra,"),
        QStringLiteral("РамУвл,0,0,Festuca rubra,3,1,2,"),
        QStringLiteral("РамДиг,0"),
    });
    QCOMPARE(t.rowCount(), 4);
    QCOMPARE(t.rowItems(0), scalelibrary::headerItems());
    QCOMPARE(t.rowItems(1), (QStringList{"РамБЗ", " ", "0", "Festuca rubra", "3", "0", "0"}));
    // An unquoted taxon with a blank breaks the entry: every later field moves right.
    QCOMPARE(t.rowItems(2), (QStringList{"РамУвл", "0", "0", "Festuca", "rubra", "3", "1"}));
    // Cells for which the line has no item stay empty strings. In the first entry the empty field
    // between two commas did exist, so it became a blank.
    QCOMPARE(t.rowItems(3), (QStringList{"РамДиг", "0", "", "", "", "", ""}));
}

void TestStore::history_goldenFile()
{
    QStringList lines;
    QString error;
    QVERIFY(readTextLines(dataFile("history.Vrd"), &lines, &error));
    StringTable h(historyfile::ColumnCount, 100);
    // The file name is passed separately from the lines because it is needed for the message when
    // the lines are refused.
    QVERIFY(historyfile::fillFromLines(h, lines, QStringLiteral("YGREKA.Vrd"), &error));
    QCOMPARE(h.cell(0, 101), QStringLiteral("x,y"));      // kept beyond the shown rows
    QCOMPARE(h.cell(24, 0), QStringLiteral("последнее поле"));
    QCOMPARE(h.cell(25, 0), QStringLiteral("известняк"));
    QCOMPARE(h.cell(0, 1), QStringLiteral(" "));
    // Written back: 102 lines of 26 fields without a trailing comma. Empty fields read as blanks
    // are now quoted.
    const QStringList written = historyfile::fileLines(h);
    // The table declares 100 rows, but the file has a fixed 102 lines, rows 0 to 101.
    QCOMPARE(written.size(), 102);
    QCOMPARE(written[101], QStringLiteral("\"x,y\",\" \",\" \",\" \",\" \",\" \",\" \",\" \",\" \",\" \",\" \",\" \","
                                          "\" \",\" \",\" \",\" \",\" \",\" \",\" \",\" \",\" \",\" \",\" \",\" \","
                                          "\" \",\" \""));
    // A table filled by hand has truly empty cells, which are written as nothing between commas.
    // This is what reproduces the fixture; the table read above can't, since its blanks are now
    // quoted.
    StringTable fresh(historyfile::ColumnCount, 100);
    fresh.setCell(0, 0, QStringLiteral("Мирвела // История"));
    fresh.setCell(24, 0, QStringLiteral("последнее поле"));
    fresh.setCell(25, 0, QStringLiteral("известняк"));
    fresh.setCell(3, 1, QStringLiteral("Полевой бланк"));
    fresh.setCell(10, 1, QStringLiteral("Москва"));
    fresh.setCell(0, 101, QStringLiteral("x,y"));
    fresh.setCell(26, 2, QStringLiteral("beyond column 25: not written"));
    QCOMPARE(joinedLines(historyfile::fileLines(fresh)), fileBytes(dataFile("history.Vrd")));
}

// At least 102 lines are needed and any further ones are ignored. The number of fields on a line
// is not a reason to refuse the file.
void TestStore::history_lineCountRules_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("fields");
    QTest::addColumn<bool>("ok");
    QTest::newRow("101 lines stop") << 101 << 26 << false;
    QTest::newRow("102 lines") << 102 << 26 << true;
    QTest::newRow("150 lines load 102") << 150 << 26 << true;
    QTest::newRow("older file of 25 fields") << 102 << 25 << true;
    QTest::newRow("27 fields on a line") << 102 << 27 << true;
}

void TestStore::history_lineCountRules()
{
    QFETCH(int, lineCount);
    QFETCH(int, fields);
    QFETCH(bool, ok);
    QStringList lines;
    for (int i = 0; i < lineCount; ++i) {
        // Together with the leading r number this makes the requested count of fields. The final
        // one reads "last", which shows whether the end of the line was kept or cut off.
        QStringList items(fields - 1, QStringLiteral("f"));
        items.last() = QStringLiteral("last");
        lines.append(QStringLiteral("r%1,").arg(i) + items.join(u','));
    }
    StringTable h(historyfile::ColumnCount, 100);
    QString error;
    QCOMPARE(historyfile::fillFromLines(h, lines, QStringLiteral("YGREKA.Vrd"), &error), ok);
    if (!ok) {
        QVERIFY(error.contains(QStringLiteral("YGREKA.Vrd")));
        // A refused file must leave the table untouched, so even row 0, for which a line was
        // present, stays empty.
        QCOMPARE(h.cell(0, 0), QString());
        return;
    }
    QCOMPARE(h.cell(0, 101), QStringLiteral("r101"));
    QCOMPARE(h.cell(0, 102), QString());
    // Fields after the 26th are lost; a line of 25 leaves the 26th cell empty.
    QCOMPARE(h.cell(qMin(fields, 26) - 1, 5), fields <= 26 ? QStringLiteral("last") : QStringLiteral("f"));
    QCOMPARE(h.cell(25, 5), fields < 26 ? QString() : fields == 26 ? QStringLiteral("last") : QStringLiteral("f"));
    QCOMPARE(h.cell(26, 5), QString());
}

// The form follows the last digit: 1 takes the first, 2 to 4 the second, anything else the third.
// A number ending in 11 to 14 takes the third regardless, so 111 is "many" while 101 is "one".
// Negative counts go by their size without the sign.
void TestStore::russianPlural_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("form");
    // "из N вида/видов" and "N описание/описания/описаний" follow the same three forms.
    const struct { qint64 n; const char *form; } cases[] = {
        {0, "many"}, {1, "one"}, {2, "few"}, {4, "few"}, {5, "many"}, {10, "many"}, {11, "many"},
        {12, "many"}, {14, "many"}, {15, "many"}, {20, "many"}, {21, "one"}, {22, "few"}, {25, "many"},
        {101, "one"}, {111, "many"}, {112, "many"}, {122, "few"}, {1001, "one"}, {-1, "one"}, {-3, "few"},
    };
    for (const auto &c : cases)
        QTest::addRow("%lld", c.n) << c.n << QString::fromLatin1(c.form);
}

void TestStore::russianPlural()
{
    QFETCH(qint64, count);
    QFETCH(QString, form);
    QCOMPARE(plural(count, QStringLiteral("one"), QStringLiteral("few"), QStringLiteral("many")), form);
}

void TestStore::resolvePhotoPath_data()
{
    // "{beside}" is the folder of the open description file, "{other}" another folder; both hold
    // a picture "x.jpg", and the description's folder a folder "sub".
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("fileOpen");
    QTest::addColumn<QString>("expected");

    // A stored path that exists wins over a file of the same name beside the description. Looking
    // beside first would show a different picture.
    QTest::newRow("existing path kept, though a namesake lies beside")
        << "{other}/x.jpg" << true << "{other}/x.jpg";
    // The name has to be cut at the backslash by the resolver itself, because a backslash is an
    // ordinary character in file names on this system.
    QTest::newRow("Windows path: its last component beside") << "C:\\Фото\\x.jpg" << true << "{beside}/x.jpg";
    QTest::newRow("missing path of this system: beside") << "/nowhere/at/all/x.jpg" << true << "{beside}/x.jpg";
    QTest::newRow("mixed separators") << "D:\\Полевые/2013\\x.jpg" << true << "{beside}/x.jpg";
    QTest::newRow("bare name") << "x.jpg" << true << "{beside}/x.jpg";
    QTest::newRow("no namesake beside: unchanged") << "C:\\Фото\\y.jpg" << true << "C:\\Фото\\y.jpg";
    QTest::newRow("no description file open: unchanged") << "C:\\Фото\\x.jpg" << false << "C:\\Фото\\x.jpg";
    QTest::newRow("the prompt: unchanged") << QString(record::NoPhotoPrompt) << true << QString(record::NoPhotoPrompt);
    QTest::newRow("empty") << "" << true << "";
    // Nothing follows the last separator, so there is no name to look for. Joining an empty name
    // to the description's folder would give the folder itself.
    QTest::newRow("folder path: unchanged") << "C:\\Фото\\" << true << "C:\\Фото\\";
    // The last component does exist beside the description, as the parent folder. The resolver
    // must not accept it as a picture.
    QTest::newRow("parent folder: unchanged") << "C:\\Фото\\.." << true << "C:\\Фото\\..";
    QTest::newRow("a folder beside is no picture") << "C:\\sub" << true << "C:\\sub";
}

void TestStore::resolvePhotoPath()
{
    QFETCH(QString, stored);
    QFETCH(bool, fileOpen);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("description/sub")));
    QVERIFY(root.mkpath(QStringLiteral("other")));
    // The files are created empty, since the expected results depend on whether they exist and not
    // on what they contain.
    for (const char *name : {"description/x.jpg", "other/x.jpg", "description/field.gbo"}) {
        QFile f(root.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The placeholders are replaced here because the temporary folder gets its name at run time,
    // after the data rows were built. Texts without a placeholder pass through unchanged.
    const auto expand = [&](QString text) {
        text.replace(QStringLiteral("{beside}"), root.filePath(QStringLiteral("description")));
        text.replace(QStringLiteral("{other}"), root.filePath(QStringLiteral("other")));
        return text;
    };
    // An empty name stands for no description file being open, in which case there is no folder to
    // search and the stored text must come back as it is.
    const QString descriptionFile = fileOpen ? root.filePath(QStringLiteral("description/field.gbo")) : QString();
    QCOMPARE(verdanta::resolvePhotoPath(expand(stored), descriptionFile), expand(expected));
}

// Sets up an application object without a graphical interface, so the tests need no display. The
// moc output is included below because the class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
