// The readers every export shares: coordinate cells to decimal degrees, date cells to ISO dates,
// and the warnings that name the file, the row and the cell.
#include "exchange/coordinatereader.h"
#include "exchange/csvreader.h"
#include "exchange/datereader.h"
#include "exchange/descriptionsite.h"
#include "store/descriptionrecord.h"
#include "store/csvformat.h"
#include "store/descriptiontable.h"

#include <QTemporaryDir>

#include <QtTest>

using namespace verdanta;
using namespace verdanta::exchange;

// Qt Test calls each private slot as a test and pairs a slot with the "_data" slot of the same
// name, running it once per table row. descriptionSites() has no such table and runs once as a
// single sequence.
class TestExchangeReaders : public QObject
{
    Q_OBJECT
private slots:
    void coordinates_data();
    void coordinates();
    void coordinateSystems_data();
    void coordinateSystems();
    void dates_data();
    void dates();
    void descriptionSites();
    void csvReadsWhatTheWriterWrites_data();
    void csvReadsWhatTheWriterWrites();
};

void TestExchangeReaders::coordinates_data()
{
    // The three columns are fetched by name in coordinates(), so a renamed column has to be
    // renamed there too. The latitude flag picks the axis, which decides both the allowed range
    // and the accepted hemisphere letters.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("latitude");
    QTest::addColumn<QString>("degrees"); // as written out; empty when the cell must be refused

    // The shipped files' form and its variants.
    QTest::newRow("dms") << "54°24'35\"" << true << "54.4097222";
    // 54 + 24/60 + 35.5/3600 = 54.4098611. The expected texts carry up to seven decimals with
    // trailing zeros dropped, which is why later rows say "55" and "-0.5".
    QTest::newRow("dms decimal comma seconds") << "54°24'35,5\"" << true << "54.4098611";
    QTest::newRow("dms decimal point seconds") << "54°24'35.5\"" << true << "54.4098611";
    // The last part given may carry the decimals: 24,5 minutes are 24.5/60 = 0.4083333 of a
    // degree.
    QTest::newRow("decimal minutes") << "54°24,5'" << true << "54.4083333";
    QTest::newRow("no closing mark") << "54°24'35" << true << "54.4097222";
    QTest::newRow("two apostrophes") << "54°24'35''" << true << "54.4097222";
    // The degree sign here is the ordinal indicator and the other two are real prime marks, a
    // different set of characters from the row "dms", with the same result.
    QTest::newRow("other marks, blanks") << "  54º 24′ 35″ " << true << "54.4097222";
    QTest::newRow("decimal comma") << "55,0871" << true << "55.0871";
    QTest::newRow("decimal point") << "55.0871" << true << "55.0871";
    QTest::newRow("decimal with degree mark") << "55.0871°" << true << "55.0871";
    QTest::newRow("longitude") << "37°40'18\"" << false << "37.6716667";
    // Rounding of the seconds may carry into the minutes and the degrees.
    QTest::newRow("59.9999 seconds") << "54°24'59.9999\"" << true << "54.4166666";
    // 54 + 59/60 + 59.9999/3600 = 54.99999997, which at seven decimals is written as 55. The row
    // above stops at 54.4166666 because its eighth decimal is a 3.
    QTest::newRow("59.9999 carries to degree") << "54°59'59.9999\"" << true << "55";
    // The equator and the prime meridian, and the sign of a value under one degree.
    QTest::newRow("equator") << "0°00'00\"" << true << "0";
    QTest::newRow("plain zero") << "0" << false << "0";
    // The sign has to come from the text: a degrees part of -0 equals 0 as a number, and a reader
    // that took the sign from that number would give +0.5.
    QTest::newRow("negative zero degrees") << "-0°30'" << true << "-0.5";
    QTest::newRow("south under one degree") << "0°30' S" << true << "-0.5";
    // Southern and western signs, letters before or after, Latin or Cyrillic.
    QTest::newRow("minus") << "-33°52'" << true << "-33.8666667";
    // This minus is the character U+2212, not the hyphen of the keyboard, and it stands together
    // with a decimal comma.
    QTest::newRow("unicode minus") << "−33,5" << true << "-33.5";
    QTest::newRow("S after") << "33°52'S" << true << "-33.8666667";
    QTest::newRow("S before") << "S 33°52'" << true << "-33.8666667";
    // The dots belong to the Cyrillic hemisphere abbreviation and must not be taken for decimal
    // marks.
    QTest::newRow("ю.ш.") << "33°52' ю.ш." << true << "-33.8666667";
    QTest::newRow("W") << "70°40'W" << false << "-70.6666667";
    QTest::newRow("з.д.") << "70°40' з.д." << false << "-70.6666667";
    QTest::newRow("N") << "N54°24'35\"" << true << "54.4097222";
    QTest::newRow("с.ш.") << "54°24'35\" с.ш." << true << "54.4097222";
    QTest::newRow("в.д.") << "37°40'18\"в.д." << false << "37.6716667";
    QTest::newRow("E and plus") << "+37,5 E" << false << "37.5";
    // The limits themselves are accepted: 180 for a longitude here and 90 for a latitude in the
    // next row.
    QTest::newRow("edge of range") << "180°00'00\" W" << false << "-180";
    QTest::newRow("pole") << "90" << true << "90";

    // Refused: a warning, never a guess.
    QTest::newRow("junk") << "около деревни" << true << "";
    // Sixty minutes are refused, not carried over to 55 degrees; the same holds for sixty seconds
    // in the next row.
    QTest::newRow("60 minutes") << "54°60'" << true << "";
    QTest::newRow("60 seconds") << "54°24'60\"" << true << "";
    QTest::newRow("latitude over 90") << "91" << true << "";
    // The degrees part alone is a permitted 90, but the sum is 90.0002778, so the range has to be
    // checked on the finished value and not on the first part.
    QTest::newRow("just over the pole") << "90°00'01\"" << true << "";
    QTest::newRow("longitude over 180") << "181" << false << "";
    // Decimals are allowed in the last part only. Half a degree followed by thirty minutes would
    // state the fraction twice.
    QTest::newRow("decimals not last") << "54.5°30'" << true << "";
    QTest::newRow("longitude letter on latitude") << "54°24' E" << true << "";
    QTest::newRow("latitude letter on longitude") << "37°40' N" << false << "";
    // Refused even though both marks point south: applying one after the other would turn the
    // value back to +54.
    QTest::newRow("sign and hemisphere") << "-54 S" << true << "";
    QTest::newRow("two hemispheres") << "N 54 S" << true << "";
    QTest::newRow("parts without marks") << "54 24 35" << true << "";
    // Seconds directly after degrees are refused. The 35 could as well be minutes with a wrong
    // mark, and the two readings differ by more than half a degree.
    QTest::newRow("minutes left out") << "54°35\"" << true << "";
    QTest::newRow("minutes first") << "24'" << true << "";
    QTest::newRow("two decimal marks") << "54,5.5" << true << "";
    QTest::newRow("run-together degrees and minutes") << "5424" << true << "";
    QTest::newRow("mark only") << "°" << true << "";
    QTest::newRow("dash") << "-" << true << "";
}

void TestExchangeReaders::coordinates()
{
    QFETCH(QString, cell);
    QFETCH(bool, latitude);
    QFETCH(QString, degrees);
    // The start value lies outside the range of both axes, so no successful reading can produce it
    // and a write on failure shows up below.
    double value = 12345;
    QString problem;
    const bool ok = readDegrees(cell, latitude ? Axis::Latitude : Axis::Longitude, &value, &problem);
    if (degrees.isEmpty()) {
        QVERIFY2(!ok, qPrintable(degreesText(value)));
        QVERIFY(!problem.isEmpty());
        QCOMPARE(value, 12345.0); // nothing written on failure
    } else {
        QVERIFY2(ok, qPrintable(problem));
        // Comparing the written form fixes the rounding to seven decimals as well as the value,
        // and spares the table exact binary fractions.
        QCOMPARE(degreesText(value), degrees);
    }
}

void TestExchangeReaders::coordinateSystems_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("wgs84");
    // A blank system counts as WGS-84, since the cell may be left unfilled; descriptionSites()
    // relies on the same rule in its fifth description.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blank") << " " << true;
    QTest::newRow("as offered") << "WGS-84" << true;
    QTest::newRow("lower case, blank") << "wgs 84" << true;
    QTest::newRow("run together") << "WGS84" << true;
    QTest::newRow("EPSG") << "EPSG:4326" << true;
    QTest::newRow("СК-42") << "СК-42" << false;
    QTest::newRow("Pulkovo") << "Pulkovo 1942" << false;
    // Shares its first letters with the accepted names, so a test on "WGS" alone would wrongly let
    // it through.
    QTest::newRow("WGS-72") << "WGS-72" << false;
}

void TestExchangeReaders::coordinateSystems()
{
    QFETCH(QString, system);
    QFETCH(bool, wgs84);
    QCOMPARE(isWgs84(system), wgs84);
}

void TestExchangeReaders::dates_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("iso");
    // Kept apart from the date because the two are independent: an empty cell gives neither a date
    // nor a problem, while "day without month" gives both.
    QTest::addColumn<bool>("problem");

    // As the entry panel writes them: padded month items, the tab after the year.
    QTest::newRow("September, no padding") << "15 Сентябрь 2013\t" << "2013-09-15" << false;
    QTest::newRow("July, padded") << "8 Июль        2011\t" << "2011-07-08" << false;
    QTest::newRow("nothing chosen") << "  " << "" << false;
    QTest::newRow("empty") << "" << "" << false;
    // The leading blanks stand for a day and a month not chosen. The result is shortened to the
    // part that is known, not filled up with a first of January.
    QTest::newRow("year only") << "  2013\t" << "2013" << false;
    QTest::newRow("month and year") << " Июнь        2013\t" << "2013-06" << false;
    QTest::newRow("leap day") << "29 Февраль 2012\t" << "2012-02-29" << false;
    // Typed variants.
    QTest::newRow("genitive, г.") << "15 сентября 2013 г." << "2013-09-15" << false;
    QTest::newRow("abbreviated month") << "15 сент. 2013" << "2013-09-15" << false;
    // Three numbers parted by blanks are taken as day, month, year, the order the panel uses.
    QTest::newRow("month number") << "15 9 2013" << "2013-09-15" << false;
    QTest::newRow("dotted") << "15.09.2013" << "2013-09-15" << false;
    // The ISO text is padded with zeros even when the cell is not: 5 and 9 become 05 and 09.
    QTest::newRow("dotted, short parts") << "5.9.2013" << "2013-09-05" << false;
    QTest::newRow("dotted after edit") << "15.09.2013  " << "2013-09-15" << false;
    QTest::newRow("dotted month") << "09.2013" << "2013-09" << false;
    QTest::newRow("bare year") << "2013" << "2013" << false;
    QTest::newRow("ISO") << "2013-09-15" << "2013-09-15" << false;
    QTest::newRow("ISO month") << "2013-09" << "2013-09" << false;
    // What is sure, and a problem for the rest.
    QTest::newRow("day without month") << "15  2013\t" << "2013" << true;
    // June has 30 days, so the date contradicts itself and is dropped whole. It is not cut down to
    // 2011-06 or a bare year, unlike the row above, where the year is not in doubt.
    QTest::newRow("31 June") << "31 Июнь        2013\t" << "" << true;
    // The counterpart of "leap day": 2012 has a 29 February and 2013 has not, so the day must be
    // checked against the year as well as the month.
    QTest::newRow("29 February 2013") << "29 Февраль 2013" << "" << true;
    QTest::newRow("no year") << "15 Июнь        " << "" << true;
    // The century is not guessed: 13 is not turned into 2013.
    QTest::newRow("two-digit year") << "15.09.13" << "" << true;
    QTest::newRow("day 32") << "32.01.2013" << "" << true;
    QTest::newRow("month 13") << "2013-13-01" << "" << true;
    QTest::newRow("junk") << "летом" << "" << true;
    QTest::newRow("two years") << "2012 2013" << "" << true;
}

void TestExchangeReaders::dates()
{
    QFETCH(QString, cell);
    QFETCH(QString, iso);
    QFETCH(bool, problem);
    // A fresh string for every row, so that any text found in it afterwards comes from this one
    // reading.
    QString why;
    QCOMPARE(readIsoDate(cell, &why), iso);
    QCOMPARE(!why.isEmpty(), problem);
}

void TestExchangeReaders::descriptionSites()
{
    DescriptionTable gbo;
    // Rows 1 to 5 hold the descriptions and row 0 stays unfilled, so the row numbers passed below
    // are the very ones the warnings print.
    gbo.setRowCount(6);
    // Fills one description. setCell() takes the column before the row; columns 13, 14 and 16 are
    // the latitude, the longitude and the coordinate system, and the warnings name the same
    // numbers.
    const auto describe = [&](int row, const QString &date, const QString &lat, const QString &lon,
                              const QString &system) {
        gbo.setCell(record::MarkerColumn, row, record::Marker);
        gbo.setCell(record::DateColumn, row, date);
        gbo.setCell(13, row, lat);
        gbo.setCell(14, row, lon);
        gbo.setCell(16, row, system);
    };
    describe(1, QStringLiteral("8 Июль        2011\t"), QStringLiteral("54°24'35\""), QStringLiteral("40°22'50\""),
             QStringLiteral("WGS-84"));
    describe(2, QStringLiteral(" "), QStringLiteral("55,0871"), QStringLiteral(" "), QStringLiteral(" "));
    describe(3, QStringLiteral("31 Июнь 2013\t"), QStringLiteral("54°01'37\""), QStringLiteral("37°29'05\""),
             QStringLiteral("СК-42"));
    describe(4, QStringLiteral("  "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "));
    describe(5, QStringLiteral("  "), QStringLiteral("-12,5"), QStringLiteral("-47.25"), QStringLiteral(" "));

    // One list serves all the readings and is added to, so it is cleared wherever the checks below
    // count or index warnings left after an earlier reading.
    QStringList warnings;
    const DescriptionSite one = readDescriptionSite(gbo, 1, QStringLiteral("поле.gbo"), &warnings);
    QVERIFY(one.hasPosition);
    QCOMPARE(degreesText(one.latitude), QStringLiteral("54.4097222"));
    // 40 + 22/60 + 50/3600 = 40.3805556.
    QCOMPARE(degreesText(one.longitude), QStringLiteral("40.3805556"));
    QCOMPARE(one.isoDate, QStringLiteral("2011-07-08"));
    // The original cells are kept as typed, joined by a comma and a blank, beside the decimal
    // values.
    QCOMPARE(one.verbatimCoordinates, QStringLiteral("54°24'35\", 40°22'50\""));
    QVERIFY(warnings.isEmpty());

    // A latitude without its longitude: no position, and the warning names file, row and cell.
    const DescriptionSite two = readDescriptionSite(gbo, 2, QStringLiteral("поле.gbo"), &warnings);
    QVERIFY(!two.hasPosition);
    // One warning and not two: the blank date of this row is no problem, the missing longitude is.
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].startsWith(QStringLiteral("поле.gbo, строка 2, ячейка \"Долгота\" (столбец 14)")),
             qPrintable(warnings[0]));

    // Another system: the cells are read, but no decimal position is given, with a warning; the
    // impossible date is named too.
    warnings.clear();
    const DescriptionSite three = readDescriptionSite(gbo, 3, QStringLiteral("поле.gbo"), &warnings);
    QVERIFY(!three.hasPosition);
    QVERIFY(!three.wgs84);
    QCOMPARE(three.system, QStringLiteral("СК-42"));
    QCOMPARE(three.isoDate, QString());
    QCOMPARE(warnings.size(), 2);
    // The checks go by index, so the order matters: the date is reported before the coordinates.
    QVERIFY(warnings[0].contains(QStringLiteral("ячейка \"Дата\" (столбец 7)")));
    // It says what is wrong: the coordinates are not in WGS-84, not that they are missing.
    QVERIFY2(warnings[1].endsWith(QStringLiteral("координаты даны в системе \"СК-42\", а не в WGS-84; положение не указано")),
             qPrintable(warnings[1]));

    // Nothing written: nothing to warn about.
    warnings.clear();
    const DescriptionSite four = readDescriptionSite(gbo, 4, QStringLiteral("поле.gbo"), &warnings);
    QVERIFY(!four.hasPosition);
    // The cells hold a blank each, yet the joined text is empty; blanks are not kept and no lone
    // comma is left behind.
    QVERIFY(four.verbatimCoordinates.isEmpty());
    QVERIFY(warnings.isEmpty());

    // A blank system is taken for WGS-84.
    const DescriptionSite five = readDescriptionSite(gbo, 5, QStringLiteral("поле.gbo"), &warnings);
    QVERIFY(five.hasPosition);
    // Each cell is read by itself, so a decimal comma in one and a point in the other do not
    // disturb each other.
    QCOMPARE(five.latitude, -12.5);
    QCOMPARE(five.longitude, -47.25);
    QVERIFY(warnings.isEmpty());
}

// Makes the nested list known to Qt's meta-type system, so that it can be the type of a test
// column. It has to stand outside any namespace and before its first use.
Q_DECLARE_METATYPE(QList<QStringList>)

void TestExchangeReaders::csvReadsWhatTheWriterWrites_data()
{
    // Carried as a plain int, which the meta-type system knows already; the test casts it back to
    // the enum.
    QTest::addColumn<int>("separator");
    QTest::addColumn<QList<QStringList>>("table");
    // Comma, semicolon, tab and quote each occur inside some field, and one field is empty, so
    // whichever separator is used, the writer has to protect at least one field.
    const QList<QStringList> sites{{"row", "Площадь описания, кв.м", "pH; KCl", "Примечание"},
                                   {"1", "0,5", "5,6", "луг, \"пойма\""},
                                   {"2", "12,5", "", "a\tb;c"}};
    // Under semicolons this splits alike by commas too, but only with quotes inside fields.
    const QList<QStringList> twoFit{{"row", "a,b"}, {"1", "2,5"}, {"2", "3,5"}};
    // Fields made of one or two bare quotes test the doubling of quotes. The apostrophe before
    // "=1+1" is part of the data and has to come back with it.
    const QList<QStringList> quotes{{"Вид", "\"x\""}, {"\"", "\"\""}, {"'=1+1", "-"}};
    // Three separators by three tables give nine rows, each named after both.
    for (const auto &[name, separator] : {std::pair{"comma", CsvFormat::Separator::Comma},
                                          std::pair{"semicolon", CsvFormat::Separator::Semicolon},
                                          std::pair{"tab", CsvFormat::Separator::Tab}}) {
        QTest::addRow("%s: sites", name) << int(separator) << sites;
        QTest::addRow("%s: two separators fit", name) << int(separator) << twoFit;
        QTest::addRow("%s: quotes", name) << int(separator) << quotes;
    }
}

// Every table the writer makes, in any dialect, reads back cell for cell with the separator
// guessed.
void TestExchangeReaders::csvReadsWhatTheWriterWrites()
{
    QFETCH(int, separator);
    QFETCH(QList<QStringList>, table);
    CsvFormat format;
    // Only the separator is set; the rest of the format keeps its defaults.
    format.separator = CsvFormat::Separator(separator);
    QString text;
    for (const QStringList &row : table)
        text += format.line(row) + u'\n';
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written as bytes, without text mode, so the line ends stay as they were built on every
    // platform. The file must be closed before the reader opens it, or buffered text could be
    // missing.
    f.write(text.toUtf8());
    f.close();
    CsvReader reader;
    QVERIFY2(reader.open(path, {}), qPrintable(reader.errorString()));
    // Checked before the cells, so that a wrong guess is reported as such and not as a puzzling
    // difference between tables.
    QCOMPARE(reader.separator(), format.separatorChar());
    QList<QStringList> read;
    QStringList fields;
    qint64 line = 0;
    while (reader.next(&fields, &line))
        read << fields;
    // The number of rows is compared too: the line end after the last row must not produce an
    // extra empty one.
    QCOMPARE(read, table);
}

// Runs under QCoreApplication, with no display needed, as nothing here opens a window.
QTEST_GUILESS_MAIN(TestExchangeReaders)
#include "tst_exchangereaders.moc"
