// No writer of a comma-text file lets a cell break its line, whatever the cell holds; and the
// helpers that tell what Windows-1251 can hold.

#include "store/commatext.h"
#include "store/cp1251.h"
#include "store/datafiles.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/stringtable.h"
#include "store/textfile.h"

#include <QtTest>

using namespace verdanta;

namespace {

// Cells that would break their line: CR LF, LF, CR, NUL, and one at the very end.
const QStringList Breaking = {QStringLiteral("a\r\nb"), QStringLiteral("c\nd"), QStringLiteral("e\rf"),
                              QStringLiteral("g") + QChar(0) + QStringLiteral("h"), QStringLiteral("кон\n")};
// What a reader gets back for each cell of Breaking, in the same order. The writers turn every CR,
// LF and NUL into a blank of its own, so CR LF leaves two here, while singleLineText() makes one
// of it.
const QStringList Blanked = {QStringLiteral("a  b"), QStringLiteral("c d"), QStringLiteral("e f"),
                             QStringLiteral("g h"), QStringLiteral("кон ")};

QStringList bytesToLines(const QByteArray &bytes)
{
    // Exactly the lines a reader finds: split at CR, LF or CR LF, and nothing ends early.
    return splitLines(fromCp1251(bytes));
}

} // namespace

// The first test feeds the same awkward cells to each writer, splits the output as a reader would
// and compares the number of lines with the number of rows. The others check singleLineText() and
// hasLineBreak() against each other, and the Windows-1251 helpers on plant names and the like.
class TestWriterGuard : public QObject
{
    Q_OBJECT
private slots:
    void everyWriterKeepsOneLinePerRow_data();
    void everyWriterKeepsOneLinePerRow();
    void singleLineTextTakesEachBreakAsOneBlank_data();
    void singleLineTextTakesEachBreakAsOneBlank();
    void codePageHelpersNameWhatItLacks();
};

void TestWriterGuard::everyWriterKeepsOneLinePerRow_data()
{
    QTest::addColumn<QString>("writer");
    // The start of the name picks the kind of table, and its end picks between the finished bytes
    // and the list of lines.
    QTest::newRow("description file bytes") << "gbo bytes";
    QTest::newRow("description file lines") << "gbo lines";
    QTest::newRow("scale library bytes") << "vlb bytes";
    QTest::newRow("scale library lines") << "vlb lines";
    QTest::newRow("history") << "history";
    QTest::newRow("comma text of a row") << "row";
}

void TestWriterGuard::everyWriterKeepsOneLinePerRow()
{
    QFETCH(QString, writer);
    QStringList lines;
    int rows = 0;
    QList<int> columns;
    if (writer.startsWith(u"gbo")) {
        DescriptionTable table;
        // Two equal rows, so that a break let through in row 1 would push row 2 out of place.
        for (int row : {1, 2}) {
            table.setCell(record::MarkerColumn, row, record::Marker);
            for (int i = 0; i < Breaking.size(); ++i)
                table.setCell(record::AuthorColumn + i, row, Breaking[i]);
        }
        lines = writer.endsWith(u"bytes") ? bytesToLines(table.fileBytes()) : table.fileLines();
        // Rows count from 0, so a last row of 2 means three lines.
        rows = table.lastDescriptionRow() + 1;
        DescriptionTable reread;
        reread.fillFromLines(lines);
        QCOMPARE(reread.countDescriptions(), 2);
        // Row 2 is the one to look at, as it is right only if row 1 stayed on its line.
        for (int i = 0; i < Blanked.size(); ++i)
            QCOMPARE(reread.cell(record::AuthorColumn + i, 2), Blanked[i]);
    } else if (writer.startsWith(u"vlb")) {
        StringTable table(scalelibrary::ColumnCount, 10);
        table.setRowItems(0, scalelibrary::headerItems());
        table.setCell(scalelibrary::Scale, 1, QStringLiteral("РамУвл"));
        for (int i = 0; i < 5; ++i)
            table.setCell(1 + i, 1, Breaking[i]);
        table.setCell(scalelibrary::Scale, 2, QStringLiteral("x\ny"));
        lines = writer.endsWith(u"bytes") ? bytesToLines(scalelibrary::fileBytes(table))
                                           : scalelibrary::fileLines(table);
        // The heading and the two filled rows; the empty rest of the ten rows is not written.
        rows = 3;
        StringTable reread(scalelibrary::ColumnCount, 10);
        // value() gives an empty string if the line is missing, so a writer that fails shows up as
        // a failed comparison and not as a crash.
        reread.setCommaText(1, lines.value(1));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(reread.cell(1 + i, 1), Blanked[i]);
    } else if (writer == u"history") {
        StringTable history(historyfile::ColumnCount, historyfile::LineCount);
        for (int i = 0; i < 5; ++i)
            history.setCell(1 + i, 7, Breaking[i]);
        lines = historyfile::fileLines(history);
        // One line for every row of the table, though only row 7 was filled.
        rows = historyfile::LineCount;
    } else {
        StringTable table(5, 1);
        table.setRowItems(0, Breaking);
        lines = splitLines(table.commaText(0));
        rows = 1;
    }
    QCOMPARE(lines.size(), rows);
    // The count alone would miss a NUL, which splits no line but which hasLineBreak() reports.
    for (const QString &line : std::as_const(lines))
        QVERIFY2(!hasLineBreak(line), qPrintable(line));
}

void TestWriterGuard::singleLineTextTakesEachBreakAsOneBlank_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("CR LF") << "Carex\r\nacuta" << "Carex acuta";
    QTest::newRow("LF") << "Carex\nacuta" << "Carex acuta";
    QTest::newRow("CR") << "Carex\racuta" << "Carex acuta";
    // Only CR followed by LF counts as one break; the other way round each gives a blank.
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << "a  b";
    QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << "a b";
    QTest::newRow("tab and blanks stay") << " a\tb " << " a\tb ";
    // The blank at the end is kept, not trimmed.
    QTest::newRow("trailing break") << "Poa\r\n" << "Poa ";
}

void TestWriterGuard::singleLineTextTakesEachBreakAsOneBlank()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(singleLineText(typed), kept);
    // The two functions must agree: hasLineBreak() is true exactly for the texts that
    // singleLineText() changes, so tabs and outer blanks give false.
    QCOMPARE(hasLineBreak(typed), typed != kept);
}

void TestWriterGuard::codePageHelpersNameWhatItLacks()
{
    QVERIFY(fitsCp1251(QStringLiteral("Ёжа сборная №2 – «тест» €")));
    QVERIFY(!fitsCp1251(QStringLiteral("Łódź")));
    // Each missing character is named once, in order of appearance: the second Łó adds nothing,
    // and the letters that fit are left out.
    QCOMPARE(charactersOutsideCp1251(QStringLiteral("Łódź Müller Łó")), QStringLiteral("Łóźü"));
    // One question mark per character, so the length stays the same.
    QCOMPARE(cp1251Stored(QStringLiteral("Łódź Müller")), QStringLiteral("??d? M?ller"));
    QCOMPARE(cp1251Stored(QStringLiteral("Salix × rubens")), QStringLiteral("Salix ? rubens"));
    QCOMPARE(cp1251Stored(QStringLiteral("Ёж")), QStringLiteral("Ёж"));
}

QTEST_MAIN(TestWriterGuard)
#include "tst_writerguard.moc"
