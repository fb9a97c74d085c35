// The guard against spreadsheet formulas in the one CSV writer: a text cell a spreadsheet would
// run keeps a leading apostrophe, numbers and other text stay as they are.
#include "store/csvformat.h"

#include <QtTest>

using namespace verdanta;

class TestCsvFormat : public QObject
{
    Q_OBJECT
private slots:
    void formulasGuarded_data();
    void formulasGuarded();
    void numbersNeverGuarded();
};

void TestCsvFormat::formulasGuarded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("guarded");   // the field with the guard, semicolons
    QTest::addColumn<QString>("verbatim");  // the field without it
    QTest::newRow("link") << "=HYPERLINK(\"http://x\")" << "\"'=HYPERLINK(\"\"http://x\"\")\""
                          << "\"=HYPERLINK(\"\"http://x\"\")\"";
    QTest::newRow("command") << "+cmd|' /C calc'!A0" << "'+cmd|' /C calc'!A0" << "+cmd|' /C calc'!A0";
    QTest::newRow("at") << "@SUM(1+1)" << "'@SUM(1+1)" << "@SUM(1+1)";
    QTest::newRow("minus sum") << "-2+3" << "'-2+3" << "-2+3";
    QTest::newRow("dash alone") << "-" << "-" << "-";
    QTest::newRow("cover mark +") << "+" << "+" << "+";
    QTest::newRow("plus and a word") << "+r" << "'+r" << "+r";
    QTest::newRow("equals alone") << "=" << "'=" << "=";
    QTest::newRow("two minus signs") << "--5" << "'--5" << "--5";
    QTest::newRow("a word, not a number") << "-inf" << "'-inf" << "-inf";
    QTest::newRow("negative number") << "-5" << "-5" << "-5";
    QTest::newRow("decimal comma") << "-0,5" << "\"-0,5\"" << "\"-0,5\"";
    QTest::newRow("plus and exponent") << "+1.5e3" << "+1.5e3" << "+1.5e3";
    QTest::newRow("plain text") << "Луг = пойма" << "Луг = пойма" << "Луг = пойма";
    QTest::newRow("empty") << "" << "" << "";
}

void TestCsvFormat::formulasGuarded()
{
    QFETCH(QString, text);
    QFETCH(QString, guarded);
    QFETCH(QString, verbatim);
    CsvFormat format;
    format.separator = CsvFormat::Separator::Semicolon;
    QCOMPARE(format.field(text), verbatim);
    QCOMPARE(format.withFormulasGuarded().field(text), guarded);
    // Through a whole row, as every export writes it.
    QCOMPARE(format.withFormulasGuarded().line(QStringList{text, QStringLiteral("x")}), guarded + QStringLiteral(";x"));
}

void TestCsvFormat::numbersNeverGuarded()
{
    CsvFormat format;
    format.decimal = CsvFormat::Decimal::Comma;
    format.separator = CsvFormat::Separator::Semicolon;
    const CsvFormat guarded = format.withFormulasGuarded();
    QCOMPARE(guarded.line(QVariantList{-5, -0.25, 1e-7, QStringLiteral("-")}), QStringLiteral("-5;\"-0,25\";1e-07;-"));
}

QTEST_GUILESS_MAIN(TestCsvFormat)
#include "tst_csvformat.moc"
