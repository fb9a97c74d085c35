// How table rows are kept: as Windows-1251 bytes with 16-bit ends, as text where that can't
// hold them (long rows, characters outside the code page), and written back a few rows at a time.
#include "store/commatext.h"
#include "store/cp1251.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "store/packedrow.h"
#include "store/tablefilereader.h"
#include "store/textfile.h"
#include "../common/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace verdanta;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Open, then Save, as the window does them.
QByteArray openAndSave(const QString &in, const QString &out)
{
    DescriptionTable t;
    QString error;
    if (!t.readFile(in, nullptr, &error) || !t.writeFile(out, &error))
        qWarning("%s", qPrintable(error));
    return fileBytes(out);
}

// The description file of `rows` by the file format, made from the rows' items as text: an
// oracle that shares nothing with the byte writer but the quoting of one item.
QByteArray descriptionFile(const QList<QStringList> &rows)
{
    QByteArray out;
    for (const QStringList &items : rows)
        out += toCp1251(joinCommaText(items) + u',') + "\r\n";
    return out;
}

// A row of the description table: the marker, then `cells`, then blanks.
QStringList descriptionRow(const QStringList &cells)
{
    QStringList items = QStringList{record::Marker} + cells;
    while (items.size() < record::ColumnCount)
        items.append(QStringLiteral(" "));
    return items;
}

QList<QStringList> tableRows(const StringTable &t, int lastRow)
{
    QList<QStringList> rows;
    for (int r = 0; r <= lastRow; ++r)
        rows.append(t.rowItems(r));
    return rows;
}

} // namespace

class TestRowStorage : public QObject
{
    Q_OBJECT

private slots:
    void everyFixtureSurvivesOpenAndSave_data();
    void everyFixtureSurvivesOpenAndSave();
    void everyByteValueSurvivesOpenAndSave();
    void rowsAroundTheLongestKeptAsBytes_data();
    void rowsAroundTheLongestKeptAsBytes();
    void rowGrowingPastTheLongestKeptAsBytes();
    void fileLargerThanAReaderBlock();
    void cellsChangedAfterARead();
    void charactersOutsideTheCodePageReadBackAsTyped();
    void copiedCellsAreTheCopysOwn();
    void savingInPiecesFailsWhole();
    void fullDiskNamesTheWholeSize();
};

void TestRowStorage::everyFixtureSurvivesOpenAndSave_data()
{
    QTest::addColumn<QString>("path");
    // Files this program wrote after an Open: Save gives them back byte for byte.
    QTest::addColumn<bool>("savedByUs");
    const QString tests = QStringLiteral(TEST_DATA_DIR);
    const QStringList savedByUs{"app/fixedpoint.gbo", "cli/validate.validated.gbo", "store/descriptions.resaved.gbo"};
    QStringList fixtures;
    for (const QString &folder : QDir(tests).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString &name : QDir(tests + u'/' + folder).entryList({QStringLiteral("*.gbo")}, QDir::Files))
            fixtures.append(folder + u'/' + name);
    QVERIFY(fixtures.size() >= 9);
    for (const QString &f : fixtures)
        QTest::newRow(qPrintable(f)) << tests + u'/' + f << savedByUs.contains(f);
    QTest::newRow("shipped sample") << QStringLiteral(SHIPPED_DATA_DIR "/sample.gbo") << false;
}

void TestRowStorage::everyFixtureSurvivesOpenAndSave()
{
    QFETCH(QString, path);
    QFETCH(bool, savedByUs);
    QTemporaryDir dir;
    const QByteArray original = fileBytes(path);
    QVERIFY(!original.isEmpty());
    const QByteArray once = openAndSave(path, dir.filePath(QStringLiteral("once.gbo")));
    const QByteArray twice = openAndSave(dir.filePath(QStringLiteral("once.gbo")), dir.filePath(QStringLiteral("twice.gbo")));
    const QByteArray thrice = openAndSave(dir.filePath(QStringLiteral("twice.gbo")), dir.filePath(QStringLiteral("thrice.gbo")));
    QVERIFY(!once.isEmpty());
    // A line shorter than the record fills its cells after the first save (empty items read back
    // as blanks), so the file is a fixed point from the second save on; a full-width file already
    // from the first.
    QCOMPARE(thrice, twice);
    if (savedByUs)
        QCOMPARE(once, original);

    // The same table made from the file's text, line by line, and written from the cells' texts.
    QStringList lines;
    QString error;
    QVERIFY2(readTextLines(path, &lines, &error), qPrintable(error));
    DescriptionTable fromText;
    fromText.fillFromLines(lines);
    QCOMPARE(descriptionFile(tableRows(fromText, fromText.lastDescriptionRow())), once);
}

void TestRowStorage::everyByteValueSurvivesOpenAndSave()
{
    // Every byte but NUL, CR and LF (which end the text or the line) inside a quoted cell, and
    // every byte that needs no quotes in a bare one.
    QByteArray quoted, bare;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            quoted += char(b);
        if (b > 32 && b != '"' && b != ',')
            bare += char(b);
    }
    QByteArray line = '"' + toCp1251(record::Marker) + "\",\"" + QByteArray(quoted).replace("\"", "\"\"") + "\"," + bare;
    for (int c = 3; c < record::ColumnCount; ++c)
        line += ",\" \"";
    QByteArray header;
    for (int c = 0; c < record::ColumnCount; ++c)
        header += "\" \",";
    const QByteArray file = header + "\r\n" + line + ",\r\n";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("allbytes.gbo"));
    QVERIFY(writeBytes(path, file));
    DescriptionTable t;
    QString error;
    QVERIFY2(t.readFile(path, nullptr, &error), qPrintable(error));
    QCOMPARE(t.cell(1, 1), fromCp1251(quoted));
    QCOMPARE(t.cell(2, 1), fromCp1251(bare));
    QVERIFY(t.cellEquals(1, 1, fromCp1251(quoted)));
    QVERIFY(!t.cellEquals(1, 1, fromCp1251(quoted).chopped(1)));
    QCOMPARE(openAndSave(path, dir.filePath(QStringLiteral("out.gbo"))), file);
}

void TestRowStorage::rowsAroundTheLongestKeptAsBytes_data()
{
    // The bytes a row keeps: its cells one after another, a blank for each empty one.
    QTest::addColumn<int>("rowBytes");
    QTest::newRow("one below") << int(PackedRow::MaxCompactBytes) - 1;
    QTest::newRow("the longest") << int(PackedRow::MaxCompactBytes);
    QTest::newRow("one above") << int(PackedRow::MaxCompactBytes) + 1;
    QTest::newRow("far above") << 300000;
}

void TestRowStorage::rowsAroundTheLongestKeptAsBytes()
{
    QFETCH(int, rowBytes);
    // A row of a description with one long note, between two short rows of the same file.
    const int noteSize = rowBytes - int(record::Marker.size()) - (record::ColumnCount - 2);
    QString note;
    for (int i = 0; i < noteSize; ++i)
        note += QChar(u"абвгд,ежз \"ий"[i % 13]);
    const QList<QStringList> rows{QStringList(record::ColumnCount, QStringLiteral(" ")), descriptionRow({note}),
                                  descriptionRow({QStringLiteral("после")})};
    const QByteArray file = descriptionFile(rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.gbo"));
    QVERIFY(writeBytes(path, file));

    DescriptionTable t;
    QString error;
    QVERIFY2(t.readFile(path, nullptr, &error), qPrintable(error));
    QCOMPARE(tableRows(t, 2), rows);
    QCOMPARE(openAndSave(path, dir.filePath(QStringLiteral("out.gbo"))), file);

    // The same row as the reader hands it over.
    TableFileReader reader(record::ColumnCount);
    QVERIFY(reader.readFile(path, &error));
    const std::vector<PackedRow> read = reader.takeRows();
    QCOMPARE(read.at(1).isWide(), rowBytes > PackedRow::MaxCompactBytes);
    QVERIFY(!read.at(2).isWide());

    // Edits on either side of the long cell land on their own cells.
    QList<QStringList> expected = rows;
    t.setCell(2, 1, QStringLiteral("вставка"));
    expected[1][2] = QStringLiteral("вставка");
    t.setCell(1, 2, QStringLiteral("иное"));
    expected[2][1] = QStringLiteral("иное");
    QCOMPARE(tableRows(t, 2), expected);
    QVERIFY2(t.writeFile(dir.filePath(QStringLiteral("edited.gbo")), &error), qPrintable(error));
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("edited.gbo"))), descriptionFile(expected));
}

void TestRowStorage::rowGrowingPastTheLongestKeptAsBytes()
{
    // A row made and edited cell by cell: one byte past the limit it becomes text, and every
    // cell keeps its own text; shrinking back leaves it correct.
    PackedRow row;
    const QString big(int(PackedRow::MaxCompactBytes) - 3, u'ж');
    row.setCell(0, QStringLiteral("a"));
    row.setCell(2, big);
    row.setCell(3, QStringLiteral("b"));
    QVERIFY(!row.isWide());
    row.setCell(1, QStringLiteral("c"));
    QVERIFY(!row.isWide());
    row.setCell(1, QStringLiteral("cd"));
    QVERIFY(row.isWide());
    const QStringList expected{"a", "cd", big, "b"};
    for (int c = 0; c < 4; ++c)
        QCOMPARE(row.cell(c), expected[c]);
    row.setCell(2, QStringLiteral("малое"));
    QCOMPARE(row.cell(1), QStringLiteral("cd"));
    QCOMPARE(row.cell(2), QStringLiteral("малое"));
    QCOMPARE(row.cell(3), QStringLiteral("b"));
    QCOMPARE(row.cells(), 4);

    const std::vector<quint32> ends{1, 3};
    QVERIFY(!PackedRow(QByteArray(int(PackedRow::MaxCompactBytes), 'x'), {65000, 65535}).isWide());
    QVERIFY(PackedRow(QByteArray(int(PackedRow::MaxCompactBytes) + 1, 'x'), {65000, 65536}).isWide());
    QCOMPARE(PackedRow(QByteArrayView("abc"), ends).cell(1), QStringLiteral("bc"));
}

void TestRowStorage::fileLargerThanAReaderBlock()
{
    // A file larger than one of the reader's blocks (8 MB): rows cross from one block into the
    // next and must arrive whole, and the unused end of a block given back must not take a row's
    // bytes with it.
    QList<QStringList> rows{QStringList(record::ColumnCount, QStringLiteral(" "))};
    for (int r = 1; r <= 240; ++r) {
        QStringList cells;
        for (int c = 1; c < record::ColumnCount; ++c)
            cells.append(QStringLiteral("Поле %1-%2 с текстом подлиннее").arg(r).arg(c));
        rows.append(descriptionRow(cells));
    }
    const QByteArray file = descriptionFile(rows);
    QVERIFY(file.size() > 9 * 1024 * 1024);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.gbo"));
    QVERIFY(writeBytes(path, file));
    DescriptionTable t;
    QString error;
    QVERIFY2(t.readFile(path, nullptr, &error), qPrintable(error));
    for (int r = 0; r < rows.size(); ++r)
        QVERIFY2(t.rowItems(r) == rows[r], qPrintable(QStringLiteral("row %1").arg(r)));
    QCOMPARE(t.fileBytes(), file);
    QVERIFY2(t.writeFile(dir.filePath(QStringLiteral("out.gbo")), &error), qPrintable(error));
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("out.gbo"))), file);
}

void TestRowStorage::cellsChangedAfterARead()
{
    QTemporaryDir dir;
    const QString path = QStringLiteral(TEST_DATA_DIR "/store/descriptions.resaved.gbo");
    DescriptionTable t;
    QString error;
    QVERIFY2(t.readFile(path, nullptr, &error), qPrintable(error));
    QList<QStringList> expected = tableRows(t, 3);
    const int hidden = record::ColumnCount + 5;
    const struct { int column, row; const char16_t *text; } edits[] = {
        {record::AuthorColumn, 1, u"Петрова В. Г., с длинным добавлением"}, // longer
        {record::speciesNameColumn(0), 1, u"Poa"},                          // shorter
        {record::speciesCoverColumn(0), 1, u""},                            // emptied
        {0, 2, u"Мирвела//Verdanta 1.1"},                                  // first cell: a description now
        {record::ColumnCount - 1, 3, u"последняя"},                         // last declared cell
        {hidden, 1, u"не в файле"},                                        // outside the columns
        {record::AuthorColumn, 1, u"и ещё раз"},                           // the same cell again
    };
    for (const auto &e : edits) {
        t.setCell(e.column, e.row, QString::fromUtf16(e.text));
        if (e.column < record::ColumnCount)
            expected[e.row][e.column] = QString::fromUtf16(e.text);
    }
    QCOMPARE(tableRows(t, 3), expected);
    QCOMPARE(t.cell(hidden, 1), QStringLiteral("не в файле"));
    QVERIFY(t.isDescription(2));
    QCOMPARE(t.countDescriptions(), 3);
    QVERIFY(t.isCellEmpty(record::speciesCoverColumn(0), 1));
    QVERIFY(!t.isCellEmpty(record::speciesCoverColumn(0), 2));

    const QString out = dir.filePath(QStringLiteral("edited.gbo"));
    QVERIFY2(t.writeFile(out, &error), qPrintable(error));
    QCOMPARE(fileBytes(out), descriptionFile(expected));
    QCOMPARE(t.fileBytes(), descriptionFile(expected));
}

void TestRowStorage::charactersOutsideTheCodePageReadBackAsTyped()
{
    // Typed by the user, not yet saved: the file format can't hold them, but until the save the
    // cell reads as typed, and so does the rest of its row.
    DescriptionTable t;
    QString error;
    QVERIFY2(t.readFile(QStringLiteral(TEST_DATA_DIR "/store/descriptions.resaved.gbo"), nullptr, &error),
             qPrintable(error));
    QList<QStringList> expected = tableRows(t, 3);
    const QString polish = QStringLiteral("Łąka, Żuławy \"ł\"");
    const QString emoji = QStringLiteral("луг 🌿");
    t.setCell(record::NoteColumn, 1, polish);
    expected[1][record::NoteColumn] = polish;
    t.setCell(record::AuthorColumn, 1, QStringLiteral("После"));
    expected[1][record::AuthorColumn] = QStringLiteral("После");
    t.setCell(record::speciesNameColumn(2), 3, emoji);
    expected[3][record::speciesNameColumn(2)] = emoji;
    QCOMPARE(tableRows(t, 3), expected);
    QVERIFY(t.cellEquals(record::NoteColumn, 1, polish));
    QCOMPARE(t.countDescriptions(), 2);
    QCOMPARE(t.commaText(1), joinCommaText(expected[1]));

    // Filled from text, a whole row at once.
    StringTable s(3, 2);
    s.setCommaText(0, QStringLiteral("Ł,\"a b\",ż"));
    QCOMPARE(s.rowItems(0), (QStringList{"Ł", "a b", "ż"}));
    s.setRowItems(1, {QStringLiteral("ф"), QStringLiteral("€Ł")});
    QCOMPARE(s.rowItems(1), (QStringList{"ф", "€Ł", ""}));
    // Only the characters the code page lacks are lost in the file.
    QCOMPARE(s.commaTextFileBytes(1, 3, false), toCp1251(u"Ł,\"a b\",ż\r\nф,€Ł,\r\n"));
    QCOMPARE(t.fileBytes(), descriptionFile(expected));
}

void TestRowStorage::savingInPiecesFailsWhole()
{
    // Written a few hundred KB at a time: a write that fails in a later piece, after earlier
    // pieces reached the disk, still leaves the old file as it was.
    DescriptionTable t;
    for (int r = 1; r <= 60; ++r) {
        t.setCell(0, r, record::Marker);
        t.setCell(record::NoteColumn, r, QString(20000, u'ю'));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.gbo"));
    QVERIFY(writeBytes(path, "старое"));
    QString error;
    bool written = true;
    {
        testsupport::FileSizeLimit limit(600 * 1024);
        written = t.writeFile(path, &error);
    }
    QVERIFY(!written);
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(fileBytes(path), QByteArray("старое"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.gbo"});
    QVERIFY2(t.writeFile(path, &error), qPrintable(error));
    QCOMPARE(fileBytes(path), t.fileBytes());
}

// A real full disk: a tiny tmpfs, which only root can mount (elsewhere this case is skipped).
void TestRowStorage::fullDiskNamesTheWholeSize()
{
    DescriptionTable t;
    for (int r = 1; r <= 40; ++r) {
        t.setCell(0, r, record::Marker);
        t.setCell(record::NoteColumn, r, QString(20000, u'ю'));
    }
    const qint64 size = t.fileBytes().size();
    QTemporaryDir dir;
    const auto run = [](const QStringList &args) {
        QProcess p;
        p.start(args.first(), args.mid(1));
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    if (!run({"mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", dir.path()}))
        QSKIP("cannot mount a small tmpfs here (needs root)");
    QString error;
    const bool written = t.writeFile(QDir(dir.path()).filePath(QStringLiteral("full.gbo")), &error);
    QVERIFY(run({"umount", dir.path()}));
    QVERIFY(!written);
    // The size the whole file needs, not what was written before the disk was full.
    QVERIFY2(error.contains(QStringLiteral("нужно %1 КБ").arg((size + 1023) / 1024)), qPrintable(error));
}

void TestRowStorage::copiedCellsAreTheCopysOwn()
{
    // A table read from a file (rows sharing the read's blocks), one row kept as text (a
    // character the code page lacks), one cell outside the declared columns.
    DescriptionTable t;
    QString error;
    QVERIFY2(t.readFile(QStringLiteral(TEST_DATA_DIR "/store/descriptions.resaved.gbo"), nullptr, &error),
             qPrintable(error));
    t.setCell(record::NoteColumn, 2, QStringLiteral("Łąka"));
    const int hidden = record::ColumnCount + 2;
    t.setCell(hidden, 3, QStringLiteral("не в файле"));
    const QList<QStringList> rows = tableRows(t, 3);

    DescriptionTable copy;
    QSignalSpy changed(&copy, &StringTable::rowsChanged);
    QSignalSpy reset(&copy, &StringTable::contentsReset);
    copy.copyCellsFrom(t);
    QCOMPARE(tableRows(copy, 3), rows);
    QCOMPARE(copy.cell(hidden, 3), QStringLiteral("не в файле"));
    QCOMPARE(copy.usedRowCount(), t.usedRowCount());
    // One change of the rows, so that a view keeps its current cell: no reset.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(reset.size(), 0);

    // Either one changed, the other stays as it was.
    copy.setCell(record::AuthorColumn, 1, QStringLiteral("Копия"));
    copy.setCell(record::NoteColumn, 2, QStringLiteral("Żuławy"));
    QCOMPARE(tableRows(t, 3), rows);
    t.setCell(record::AuthorColumn, 3, QStringLiteral("Оригинал"));
    QCOMPARE(copy.cell(record::AuthorColumn, 3), rows[3][record::AuthorColumn]);
    QCOMPARE(copy.cell(record::AuthorColumn, 1), QStringLiteral("Копия"));

    // Taken rather than copied: the cells move, the table they came from is left empty.
    DescriptionTable taken;
    taken.setCell(0, 5, QStringLiteral("прежнее"));
    taken.takeCellsFrom(copy);
    QCOMPARE(taken.cell(record::NoteColumn, 2), QStringLiteral("Żuławy"));
    QCOMPARE(taken.cell(hidden, 3), QStringLiteral("не в файле"));
    QVERIFY(taken.isRowEmpty(5));
    QCOMPARE(copy.usedRowCount(), 0);
}

QTEST_GUILESS_MAIN(TestRowStorage)
#include "tst_rowstorage.moc"
