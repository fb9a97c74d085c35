// verdanta-cli analyse and graph: the same tables, export bytes and picture as the window.
#include "analysis/analysissession.h"
#include "analysis/ordinationpainter.h"
#include "cli/analysiscommands.h"
#include "../common/csvreader.h"
#include "../common/filesizelimit.h"
#include "store/commatext.h"
#include "store/cp1251.h"
#include "store/textfile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace verdanta;
using verdanta::testsupport::CsvTable;
using verdanta::testsupport::FileSizeLimit;
using verdanta::testsupport::readCsv;

namespace {

// The fixture directory, set by the build as a string literal. It has to be an absolute path,
// since one test runs the command from another working directory.
const QString Data = QStringLiteral(ANALYSIS_DATA_DIR);

// What one run of a command leaves behind. The tests expect code 0 for success, 1 when a file or
// its content stops the command, and 2 when the arguments are refused.
struct Result
{
    int code = 0;
    QString out;
    QString err;
};

// Calls a command's function within the test process, with strings in place of stdout and stderr,
// so no program has to be started. The streams are flushed before the return, so that the result
// holds everything written to them.
Result run(int (*command)(const QStringList &, QTextStream &, QTextStream &), const QStringList &args)
{
    Result r;
    QTextStream out(&r.out), err(&r.err);
    r.code = command(args, out, err);
    out.flush();
    err.flush();
    return r;
}

// The least that both commands need, apart from the graph's --out: the description file and the
// library. Tests append their options to it; with no --method among them the command calculates
// the mean, as the golden export shows.
QStringList fixtureArgs()
{
    return {Data + "/descriptions.gbo", "--library", Data + "/library.vlb"};
}

// An unreadable file gives the same empty array as an empty one, so a missing output shows up as a
// difference from the expected bytes.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Cells 4..18 (estimates and midpoints) of one printed table line; reading turns an empty
// field into a blank, which is turned back here.
QStringList resultCells(const QString &out, int row)
{
    // Index 0 of the result is cell 4 of the line: the min and max pairs of the five scales take
    // 0..9 and their midpoints 10..14. Lines count from 0 and the first two are headings, so row 2
    // is the first description.
    QStringList cells = splitCommaText(out.split(u'\n').value(row), 19).mid(4);
    for (QString &c : cells)
        if (c == QLatin1String(" "))
            c.clear();
    return cells;
}

// The window's way: open the fixture, calculate with the method's list index, and read the
// graph for the choices, descriptions without data left out as the window leaves them.
struct WindowGraph
{
    // The table has to stand before the session: members are initialised in the order they are
    // declared, and the session is built from gbo.
    DescriptionTable gbo;
    AnalysisSession session{gbo, QLocale(QLocale::Russian, QLocale::Russia)};
    OrdinationPlot plot;

    // `method` is an index in the window's method list; -1 goes with a command run without
    // --method. False means that a file could not be read or that the calculation or the plot
    // failed. On true, `plot` is ready to be painted.
    bool draw(int method, const OrdinationChoices &choices)
    {
        QStringList lines, library;
        QString error;
        if (!readTextLines(Data + "/descriptions.gbo", &lines, &error)
            || !readTextLines(Data + "/library.vlb", &library, &error))
            return false;
        gbo.fillFromLines(lines);
        OrdinationPainter painter(session.analysisTable(), gbo, session.locale());
        painter.setBases(&session.bases());
        // The plot is read from the session's analysis table, so it may only follow a calculation
        // that succeeded; && keeps that order.
        return session.calculate(method, library, nullptr, &error) && painter.plot(choices, &plot, &error);
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot with a partner named _data
// once for each row of it. The tests share no state: those that write files make a temporary
// directory of their own, so they can be run singly or be reordered.
class TestAnalysisCommands : public QObject
{
    Q_OBJECT
private slots:
    void analysePrintsAndExportsTheTable();
    void interfaceFileFromWorkingDirectory();
    void methods_data();
    void methods();
    void localeChangesTheNumberFormat();
    void badArguments_data();
    void badArguments();
    void analysisTableAsCsv();
    void intersection_data();
    void intersection();
    void speciesScalesOfOneDescription();
    void graphIsTheWindowsPicture();
    void graphLabelsAxesAndLeftOut_data();
    void graphLabelsAxesAndLeftOut();
    void graphInTheFormatOfItsName_data();
    void graphInTheFormatOfItsName();
    void graphFailedWriteKeepsTheOldFile();
};

// One golden file checks both outputs. The export must equal it byte for byte, in code page 1251
// with CR LF line ends; the printed table must be the same text, decoded and with plain line
// feeds.
void TestAnalysisCommands::analysePrintsAndExportsTheTable()
{
    QTemporaryDir dir;
    // The Cyrillic name also checks that a path outside ASCII reaches the file system unharmed.
    const QString exported = dir.filePath("таблица.txt");
    const Result r = run(cli::runAnalyseCommand,
                         fixtureArgs() + QStringList{"--interface", Data + "/interface.vlb", "--export", exported});
    QCOMPARE(r.code, 0);
    QVERIFY(r.err.isEmpty());
    const QByteArray golden = fileBytes(Data + "/export-mean.txt");
    QCOMPARE(fileBytes(exported), golden);
    QCOMPARE(r.out, fromCp1251(golden).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Without --interface the command looks for Interface.vlb in the working directory. It runs first
// in an empty directory, then with the file copied there, and only the two heading lines may
// differ between the two outputs.
void TestAnalysisCommands::interfaceFileFromWorkingDirectory()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const Result bare = run(cli::runAnalyseCommand, fixtureArgs());
    QVERIFY(QFile::copy(Data + "/interface.vlb", dir.filePath("Interface.vlb")));
    const Result withHeaders = run(cli::runAnalyseCommand, fixtureArgs());
    // Set back before the comparisons: a failed QCOMPARE returns from the function at once, and
    // the tests after it would then run in a directory that has been removed.
    QDir::setCurrent(previous);

    QCOMPARE(bare.out.section(u'\n', 0, 1), QStringLiteral(",,,,,,,,,,,,,,,,,,,\n,,,,,,,,,,,,,,,,,,,"));
    QCOMPARE(withHeaders.out.section(u'\n', 1, 1), QStringLiteral(",,,,мин,макс,мин,макс,мин,макс,мин,макс,мин,макс,,,,,,"));
    QCOMPARE(bare.out.section(u'\n', 2), withHeaders.out.section(u'\n', 2));
}

// The values expected of the three methods for the same input. For "sd" the minima 50, 60 and 45
// have the mean 51,67 and squared deviations adding up to 116,67; divided by 3, not by 2, that is
// 38,89, whose root is 6,236. Description 2 has one value for each of these scales, so its mean
// and median agree.
void TestAnalysisCommands::methods_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("description1"); // moisture min, max, richness min, max, midpoints of both
    QTest::addColumn<QStringList>("description2");
    // Moisture minima 50, 60, 45 and maxima 60, 70, 55 spread alike; in extended precision both
    // deviations round to the same 15 digits. One value deviates by 0, and 0 is shown.
    QTest::newRow("sd") << "sd"
                        << QStringList{"6,23609564462324", "6,23609564462324", "1", "1", "6,23609564462324", "1"}
                        << QStringList{"0", "0", "0", "0", "0", "0"};
    QTest::newRow("median") << "median" << QStringList{"50", "60", "11", "15", "55", "13"}
                            << QStringList{"45", "55", "14", "16", "50", "15"};
    // (50 + 60 + 45) / 3 = 51,67 and (60 + 70 + 55) / 3 = 61,67; the midpoint lies halfway between
    // them, at 56,67.
    QTest::newRow("mean") << "mean"
                          << QStringList{"51,6666666666667", "61,6666666666667", "11", "15", "56,6666666666667", "13"}
                          << QStringList{"45", "55", "14", "16", "50", "15"};
}

void TestAnalysisCommands::methods()
{
    QFETCH(QString, method);
    QFETCH(QStringList, description1);
    QFETCH(QStringList, description2);
    const Result r = run(cli::runAnalyseCommand, fixtureArgs() + QStringList{"--method", method});
    QCOMPARE(r.code, 0);
    // Takes min and max of the first two scales (0..3) and the midpoints of the same two (10 and
    // 11), in the order of the data columns.
    const auto pick = [](const QStringList &c) { return QStringList{c[0], c[1], c[2], c[3], c[10], c[11]}; };
    QCOMPARE(pick(resultCells(r.out, 2)), description1);
    QCOMPARE(pick(resultCells(r.out, 3)), description2);
}

void TestAnalysisCommands::localeChangesTheNumberFormat()
{
    // In an English number format the cover "0,5" of description 1 is no number.
    const Result english = run(cli::runAnalyseCommand, fixtureArgs() + QStringList{"--locale", "en_US"});
    // The number is a fault of the data, not of the arguments, hence 1 and not 2. The message has
    // to name both the value and its row, and nothing may be printed to stdout, where a partial
    // table could pass for a result.
    QCOMPARE(english.code, 1);
    QVERIFY2(english.err.contains("\"0,5\"") && english.err.contains(QStringLiteral("строке 1")), qPrintable(english.err));
    QVERIFY(english.out.isEmpty());
}

// `message` is a part of the text expected on stderr: the option, path or row at fault, or, for a
// value that is not among the choices, the choices themselves. Code 2 stands for refused
// arguments, 1 for files that can't be read or written.
void TestAnalysisCommands::badArguments_data()
{
    QTest::addColumn<bool>("graph");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QStringList base = fixtureArgs();
    QTest::newRow("no library") << false << QStringList{Data + "/descriptions.gbo"} << 2 << "--library";
    QTest::newRow("unknown option") << false << base + QStringList{"--metod", "sd"} << 2 << "--metod";
    QTest::newRow("option without value") << false << base + QStringList{"--export"} << 2 << "--export";
    QTest::newRow("unknown method") << false << base + QStringList{"--method", "mode"} << 2 << "mean, sd, median";
    QTest::newRow("two files") << false << base + QStringList{"other.gbo"} << 2 << "other.gbo";
    QTest::newRow("missing description file")
        << false << QStringList{"/nonexistent/x.gbo", "--library", Data + "/library.vlb"} << 1 << "/nonexistent/x.gbo";
    QTest::newRow("missing library") << false << QStringList{Data + "/descriptions.gbo", "--library", "/nonexistent/l.vlb"}
                                     << 1 << "/nonexistent/l.vlb";
    QTest::newRow("export not writable") << false << base + QStringList{"--export", "/nonexistent/dir/t.txt"} << 1
                                         << "/nonexistent/dir/t.txt";
    QTest::newRow("graph without --out") << true << base << 2 << "--out";
    // "moisture" is no choice for the y axis; the message has to list those that are, "richness"
    // among them.
    QTest::newRow("graph, bad axis") << true << base + QStringList{"--out", "g.bmp", "--y", "moisture"} << 2
                                     << "richness";
    QTest::newRow("graph, bad legend") << true << base + QStringList{"--out", "g.bmp", "--legend", "38"} << 2
                                       << "--legend";
    // Only the number is refused here: --scale 2 with a .png name is accepted in
    // graphInTheFormatOfItsName.
    QTest::newRow("graph, bad scale") << true << base + QStringList{"--out", "g.png", "--scale", "5"} << 2
                                      << "--scale";
    // The fixture's descriptions stand in rows 1, 2 and 4, so 3 is a well-formed number that names
    // no description.
    QTest::newRow("species of no description") << false << base + QStringList{"--species", "3"} << 2
                                               << QStringLiteral("строке 3");
    QTest::newRow("species not a number") << false << base + QStringList{"--species", "первое"} << 2 << "--species";
    // A weight has a meaning only for the intersection. With the default method it is refused
    // rather than ignored, and the message says which method it needs.
    QTest::newRow("weight without the intersection") << false << base + QStringList{"--weight", "cover"} << 2
                                                     << "--method intersection";
    QTest::newRow("unknown weight") << false << base + QStringList{"--method", "intersection", "--weight", "area"}
                                    << 2 << "count, cover";
    QTest::newRow("csv, unknown decimal") << false << base + QStringList{"--csv", "--decimal", "dot"} << 2
                                          << "point, comma";
}

void TestAnalysisCommands::badArguments()
{
    QFETCH(bool, graph);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    // The message is searched for a part only, so the wording around it may change without
    // breaking a row.
    const Result r = run(graph ? cli::runGraphCommand : cli::runAnalyseCommand, args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

// Checks the layout of --csv by column position and its values by column name. cell() finds a line
// by the text in its "row" column, not by its place: "4" is the third line of this table.
void TestAnalysisCommands::analysisTableAsCsv()
{
    const Result r = run(cli::runAnalyseCommand, fixtureArgs() + QStringList{"--csv"});
    QCOMPARE(r.code, 0);
    const CsvTable t = readCsv(r.out);
    QVERIFY(t.wellFormed);
    QCOMPARE(t.header.mid(0, 7), QStringList({"row", "office_number", "keywords", "formation", "association",
                                              "moisture_min", "moisture_max"}));
    QCOMPARE(t.header.mid(13, 7), QStringList({"alluviality_min", "alluviality_max", "moisture_mid", "richness_mid",
                                            "variability_mid", "digression_mid", "alluviality_mid"}));
    // One row per description (rows 1, 2 and 4 of the file), with decimal points; an empty
    // estimate is missing.
    QCOMPARE(t.rows.size(), 3);
    QCOMPARE(t.cell("1", "keywords"), QStringLiteral("пойма, луг"));
    // The export has "51,6666666666667" for this cell: CSV writes a decimal point unless told
    // otherwise, while the fixture itself is still read with decimal commas.
    QCOMPARE(t.cell("1", "moisture_min"), QStringLiteral("51.6666666666667"));
    QCOMPARE(t.cell("1", "moisture_mid"), QStringLiteral("56.6666666666667"));
    QCOMPARE(t.cell("2", "alluviality_mid"), QStringLiteral("4"));
    QCOMPARE(t.cell("2", "variability_min"), QString());
    QCOMPARE(t.cell("4", "office_number"), QStringLiteral("4"));
    QCOMPARE(t.cell("4", "moisture_min"), QString());
    // What the estimates rest on: description 2 lists Festuca ovina (8) and Carex acuta ("+",
    // 0,1); moisture rests on the first, alluviality on the second.
    QCOMPARE(t.header.mid(20, 3), QStringList({"n_species", "n_scored_moisture", "n_scored_richness"}));
    // 41 columns: the 20 of the table, n_species, and then four groups of five, one column for
    // each scale: n_scored, cover_share, support and conflict. That puts support at 31 and
    // conflict at 36.
    QCOMPARE(t.header.size(), 41);
    // The intersection's columns are there, and missing after another method.
    QCOMPARE(t.header.mid(31, 1), QStringList({"support_moisture"}));
    QCOMPARE(t.header.mid(36, 1), QStringList({"conflict_moisture"}));
    QCOMPARE(t.cell("1", "support_moisture"), QString());
    QCOMPARE(t.cell("2", "n_species"), QStringLiteral("2"));
    QCOMPARE(t.cell("2", "n_scored_moisture"), QStringLiteral("1"));
    QCOMPARE(t.cell("2", "n_scored_variability"), QStringLiteral("0"));
    // The two covers add up to 8 + 0.1 = 8.1. Moisture is scored by the first species alone, which
    // gives 8 / 8.1 or about 0.988; alluviality by the second alone, about 0.012. The tolerance
    // allows for rounding in the binary sum.
    QVERIFY(std::abs(t.cell("2", "cover_share_moisture").toDouble() - 8 / 8.1) < 1e-12);
    QVERIFY(std::abs(t.cell("2", "cover_share_alluviality").toDouble() - 0.1 / 8.1) < 1e-12);
    QCOMPARE(t.cell("4", "n_scored_moisture"), QStringLiteral("0"));

    // A spreadsheet's form of the same table.
    const Result sheet =
        run(cli::runAnalyseCommand, fixtureArgs() + QStringList{"--csv", "--sep", "semicolon", "--decimal", "comma"});
    // The spreadsheet form starts with a byte order mark. It is cut off before parsing, or it
    // would become part of the first column's name and "row" would not be found.
    QVERIFY(sheet.out.startsWith(QChar(0xFEFF)));
    QCOMPARE(readCsv(sheet.out.mid(1), u';').cell("1", "moisture_min"), QStringLiteral("51,6666666666667"));
}

// Each case gives the same result twice, as CSV and as text, and the two differ only in the
// decimal sign: "48.5" against "48,5". An empty weight means that --weight is left out. The
// midpoint is that of the range: (60 + 68) / 2 = 64.
void TestAnalysisCommands::intersection_data()
{
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("csv"); // moisture_min, _max, _mid, support_moisture, conflict_moisture
    QTest::addColumn<QStringList>("text"); // cells 4, 5 and 14 of the text export
    // The cases of intersection.gbo (see tst_analysissession).
    QTest::newRow("five species") << "count" << "1" << QStringList{"60", "68", "64", "0.8", "0"}
                                  << QStringList{"60", "68", "64"};
    // Weighting by cover leaves the range at 60..68 here; only the support changes, from 0.8 to
    // 0.993.
    QTest::newRow("five species by cover")
        << "cover" << "1" << QStringList{"60", "68", "64", "0.9933774834437086", "0"} << QStringList{"60", "68", "64"};
    // Amplitudes that don't meet still give a range, 27..83, but it is marked by conflict 1 and a
    // support of only 0.5.
    QTest::newRow("disjoint amplitudes") << "count" << "2" << QStringList{"27", "83", "55", "0.5", "1"}
                                         << QStringList{"27", "83", "55"};
    QTest::newRow("one species") << "" << "3" << QStringList{"23", "53", "38", "1", "0"}
                                 << QStringList{"23", "53", "38"};
    QTest::newRow("lower bound 0") << "" << "4" << QStringList{"1", "96", "48.5", "1", "0"}
                                   << QStringList{"1", "96", "48,5"};
}

// Runs the command twice with the same arguments, with and without --csv, so that the two outputs
// can't drift apart. Support and conflict are compared in the CSV alone.
void TestAnalysisCommands::intersection()
{
    QFETCH(QString, weight);
    QFETCH(QString, row);
    QFETCH(QStringList, csv);
    QFETCH(QStringList, text);
    QStringList args{Data + "/intersection.gbo", "--library", Data + "/intersection.vlb", "--method", "intersection"};
    if (!weight.isEmpty())
        args << "--weight" << weight;
    const Result table = run(cli::runAnalyseCommand, args + QStringList{"--csv"});
    QCOMPARE(table.code, 0);
    const CsvTable t = readCsv(table.out);
    QVERIFY(t.wellFormed);
    QStringList got;
    for (const char *column : {"moisture_min", "moisture_max", "moisture_mid", "support_moisture", "conflict_moisture"})
        got << t.cell(row, QString::fromLatin1(column));
    QCOMPARE(got, csv);

    const Result lines = run(cli::runAnalyseCommand, args);
    QCOMPARE(lines.code, 0);
    const QStringList cells = resultCells(lines.out, row.toInt() + 1);
    QCOMPARE((QStringList{cells[0], cells[1], cells[10]}), text);
}

// --species gives CSV without --csv being asked for: one line for each species of the description,
// with 3 leading columns and a min and max for each of the five scales, 13 in all.
void TestAnalysisCommands::speciesScalesOfOneDescription()
{
    const Result r = run(cli::runAnalyseCommand, fixtureArgs() + QStringList{"--species", "2"});
    QCOMPARE(r.code, 0);
    const CsvTable t = readCsv(r.out);
    QVERIFY(t.wellFormed);
    QCOMPARE(t.header.mid(0, 5), QStringList({"row", "slot", "species", "moisture_min", "moisture_max"}));
    QCOMPARE(t.header.size(), 13);
    // Description 2: Festuca ovina (8 %) and Carex acuta ("+"): the amplitudes the library gives
    // each in its abundance class, which is why the description lands at moisture 45..55.
    QCOMPARE(t.rows.size(), 2);
    const int moisture = int(t.header.indexOf("moisture_min")), alluviality = int(t.header.indexOf("alluviality_min"));
    QCOMPARE(t.rows[0].mid(0, 3), QStringList({"2", "1", "Festuca ovina"}));
    QCOMPARE(t.rows[0].mid(moisture, 4), QStringList({"45", "55", "14", "16"}));
    QCOMPARE(t.rows[1].mid(0, 3), QStringList({"2", "2", "Carex acuta"}));
    // A scale on which the library has nothing for the species stays empty, not 0; a 0 would read
    // as an estimate.
    QCOMPARE(t.rows[1].mid(moisture, 2), QStringList({"", ""}));
    // The only alluviality amplitude in this description, so its middle, (3 + 5) / 2 = 4, is the
    // alluviality_mid that analysisTableAsCsv expects for row 2.
    QCOMPARE(t.rows[1].mid(alluviality, 2), QStringList({"3", "5"}));
}

// The option names of the command must lead to the same picture as the list indexes of the window,
// pixel for pixel. The bitmap is read back from disk, so the writing is checked as well.
void TestAnalysisCommands::graphIsTheWindowsPicture()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("graph.bmp");
    const Result r = run(cli::runGraphCommand, fixtureArgs() + QStringList{"--method", "median", "--out", path, "--x",
                                                                           "richness", "--y", "variability", "--view",
                                                                           "points", "--legend", "2"});
    QCOMPARE(r.code, 0);

    // Calculated with "Медиана", drawn with the same four list indexes.
    WindowGraph window;
    QVERIFY(window.draw(3, {2, 2, 2, 2}));
    const QImage expected = OrdinationPainter::image(window.plot);

    const QImage written(path, "BMP");
    // Images of different pixel formats never compare equal, and the loader picks the format it
    // returns, so the file's image is converted before it is compared.
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32), expected);
    QImage otherChoices;
    QString error;
    // Draws the same calculation with default choices. That picture has to differ, which shows
    // that the four choices are visible at all and that a command ignoring them could not pass the
    // comparison above.
    QVERIFY(OrdinationPainter(window.session.analysisTable(), window.gbo, window.session.locale())
                .render(&otherChoices, {}, &error));
    QVERIFY(written.convertToFormat(QImage::Format_RGB32) != otherChoices);
}

// The first two rows expect the same picture: "placed" is what the command does without --labels.
void TestAnalysisCommands::graphLabelsAxesAndLeftOut_data()
{
    QTest::addColumn<QStringList>("more");
    QTest::addColumn<bool>("allLabels");
    QTest::addColumn<bool>("fit");
    QTest::newRow("placed labels, fixed axes") << QStringList{} << false << false;
    QTest::newRow("--labels placed") << QStringList{"--labels", "placed"} << false << false;
    QTest::newRow("--labels all") << QStringList{"--labels", "all"} << true << false;
    QTest::newRow("--fit") << QStringList{"--fit"} << false << true;
    QTest::newRow("both") << QStringList{"--fit", "--labels", "all"} << true << true;
}

// Each combination of options is compared with a plot whose choices are set directly. Leaving a
// description out is a notice and no failure: the code stays 0 though stderr has a line.
void TestAnalysisCommands::graphLabelsAxesAndLeftOut()
{
    QFETCH(QStringList, more);
    QFETCH(bool, allLabels);
    QFETCH(bool, fit);
    QTemporaryDir dir;
    const QString path = dir.filePath("graph.png");
    const Result r = run(cli::runGraphCommand, fixtureArgs() + QStringList{"--out", path} + more);
    QCOMPARE(r.code, 0);
    // Description 4 has no species of the library: told on stderr, not drawn.
    QCOMPARE(r.err, QStringLiteral("verdanta-cli: 1 описание без данных по шкалам не показано\n"));

    OrdinationChoices choices;
    choices.allLabels = allLabels;
    choices.fitAxes = fit;
    WindowGraph window;
    // No --method was given to the command, and -1 says the same to the session.
    QVERIFY(window.draw(-1, choices));
    QCOMPARE(window.plot.leftOut, 1);
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), OrdinationPainter::image(window.plot));

    const Result bad = run(cli::runGraphCommand, fixtureArgs() + QStringList{"--out", path, "--labels", "some"});
    QCOMPARE(bad.code, 2);
    QVERIFY2(bad.err.contains("placed, all"), qPrintable(bad.err));
}

// The first bytes of the file show which format was really written, whatever its name says. An
// invalid size marks the SVG, which is not measured in pixels here.
void TestAnalysisCommands::graphInTheFormatOfItsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("more");
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<QSize>("size");
    QTest::newRow("jpeg") << "graph.jpeg" << QStringList{} << QByteArray("\xff\xd8\xff") << QSize(681, 361);
    // The ending is matched without regard to case, and a graph without a legend keeps the full
    // picture size.
    QTest::newRow("png in capitals") << "graph.PNG" << QStringList{"--legend", "none"} << QByteArray("\x89PNG")
                                     << QSize(681, 361);
    // Both sides are doubled: 2 * 681 = 1362 and 2 * 361 = 722.
    QTest::newRow("png, twice for print") << "graph.png" << QStringList{"--scale", "2"} << QByteArray("\x89PNG")
                                          << QSize(1362, 722);
    QTest::newRow("svg") << "graph.svg" << QStringList{} << QByteArray("<?xml") << QSize();
    // An ending that can't be written is no error: the file keeps the name asked for and holds a
    // bitmap.
    QTest::newRow("no writer for gif: bitmap") << "graph.gif" << QStringList{} << QByteArray("BM") << QSize(681, 361);
}

void TestAnalysisCommands::graphInTheFormatOfItsName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, more);
    QFETCH(QByteArray, magic);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const Result r = run(cli::runGraphCommand, fixtureArgs() + QStringList{"--out", path} + more);
    QCOMPARE(r.code, 0);
    const QByteArray bytes = fileBytes(path);
    QVERIFY2(bytes.startsWith(magic), bytes.left(8).toHex().constData());
    // A raster file must decode to the expected size. For SVG the closing tag at the end shows
    // that the file was written to its end.
    if (size.isValid())
        QCOMPARE(QImage::fromData(bytes).size(), size);
    else
        QVERIFY(bytes.trimmed().endsWith("</svg>"));
}

// A write that fails halfway must be reported with the path and must leave the earlier file as it
// was. The new picture may therefore take the old one's place only once it is complete.
void TestAnalysisCommands::graphFailedWriteKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("graph.png");
    const QByteArray old("the graph of yesterday");
    {
        // The block closes the file, so that the old bytes are on disk before the command runs.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    }
    // Declared outside the block below, so that the result outlives the limit and the checks run
    // after it is lifted.
    Result r;
    {
        // A full disk: PNG's handler ignores the failed write, the command must not.
        FileSizeLimit limit(512);
        r = run(cli::runGraphCommand, fixtureArgs() + QStringList{"--out", path});
    }
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(path), qPrintable(r.err));
    QCOMPARE(fileBytes(path), old);
}

// Supplies main() and creates the application object before the first test; drawing text into an
// image needs one.
QTEST_MAIN(TestAnalysisCommands)
#include "tst_analysiscommands.moc"
