/*
 * Turns the cover matrix of a description table into Cornell condensed text and puts that text on
 * disk beside its list of species codes. cornellCondensed pulls the matrix row by row, keeps the
 * covers the format can hold, numbers the sites and species that remain, and composes the text
 * with codes from cepCodes. writeCepPair is a separate step that takes finished bytes and the code
 * table; it prepares both files before replacing either, then commits the code list first and the
 * CEP file second.
 */
#include "exchange/cepexport.h"

#include "store/csvformat.h"
#include "store/descriptiontable.h"
#include "store/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QHash>
#include <QSet>

#include <charconv>
#include <cmath>

namespace verdanta::exchange {
namespace {

// These two build both the format line and the data lines, so the declared and the written layout
// change together.
inline constexpr int CoupletsPerLine = 5;
inline constexpr int CoverWidth = 7;

QString transliterated(QChar c)
{
    // In the order of the Cyrillic alphabet from а to я, which is contiguous in Unicode; ё lies
    // outside that range and is handled below. The hard and soft signs give nothing.
    static const char *const lower[] = {"a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
                                        "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "", "y", "", "e", "yu",
                                        "ya"};
    const char16_t u = c.unicode();
    if (u >= u'а' && u <= u'я')
        return QString::fromLatin1(lower[u - u'а']);
    if (u >= u'А' && u <= u'Я') {
        QString t = QString::fromLatin1(lower[u - u'А']);
        // Ъ and Ь have no letter to raise. For the rest the first letter alone is raised: "Щ"
        // becomes "Shch".
        if (!t.isEmpty())
            t[0] = t[0].toUpper();
        return t;
    }
    if (u == u'ё')
        return QStringLiteral("e");
    if (u == u'Ё')
        return QStringLiteral("E");
    return QString();
}

QString code(const QString &name)
{
    QStringList words;
    QString word;
    // The added space ends the last word. Any character that isn't a letter splits words, so
    // "Carex acuta L." gives Carex, acuta and L, of which the first two are used.
    for (QChar c : asciiText(name) + u' ') {
        if (c.isLetter()) {
            word += c;
        } else if (!word.isEmpty()) {
            // The hybrid sign written as a letter is no part of the name.
            if (word != QLatin1String("x") && word != QLatin1String("X"))
                words << word;
            word.clear();
        }
    }
    // A name with no letters left still needs a code; cepCodes then numbers the repeats.
    if (words.isEmpty())
        return QStringLiteral("Species");
    // Short words are not padded: "Ель обыкновенная" gives "El" + "obyk". The result has at most 8
    // characters.
    QString genus = words[0].left(4).toLower();
    genus[0] = genus[0].toUpper();
    return genus + (words.size() > 1 ? words[1].left(4).toLower() : QString());
}

QString numberText(double value)
{
    char buf[32];
    // to_chars ignores the locale, so the decimal sign is a point on every system.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

QString nameLines(const QStringList &names)
{
    QString text;
    for (qsizetype i = 0; i < names.size(); i += 10) {
        QString line;
        // The last argument cuts longer names to 8, which keeps the fixed columns in line.
        for (qsizetype j = i; j < qMin(i + 10, names.size()); ++j)
            line += names[j].leftJustified(8, u' ', true);
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

} // namespace

QString asciiText(const QString &text)
{
    QString out;
    for (QChar c : text) {
        // Control characters fall outside the range and are dropped, so a line break in a title
        // can't split the title line. The result may be longer than the input, as one letter can
        // give up to four.
        if (c.unicode() >= 32 && c.unicode() < 127)
            out += c;
        else
            out += transliterated(c);
    }
    return out;
}

QStringList cepCodes(const QStringList &names)
{
    QStringList codes;
    QSet<QString> taken;
    // The next number to try for each code, so that many names of one code take linear time.
    QHash<QString, int> next;
    for (const QString &name : names) {
        const QString base = code(name);
        QString c = base;
        if (taken.contains(c.toLower())) {
            // Keeps the last number used for this code; the next search starts there, finds it
            // taken and goes on. A new entry is 0 and is raised to 2.
            int &n = next[base.toLower()];
            for (n = qMax(n, 2);; ++n) {
                const QString digits = QString::number(n);
                // The digits replace the last places when there is no room: the second "Careacut"
                // is "Careacu2", the tenth "Careac10", while "Poaannu" becomes "Poaannu2". The
                // loop also passes over a number that matches another name's own code.
                c = base.left(8 - digits.size()) + digits;
                if (!taken.contains(c.toLower()))
                    break;
            }
        }
        taken.insert(c.toLower());
        codes << c;
    }
    return codes;
}

QByteArray cornellCondensed(const DescriptionTable &gbo, const QString &title, const TidyDescriptions::CoverRule &rule,
                            QStringList *reports, TidyTable *codes)
{
    const auto report = [reports](const QString &text) {
        if (reports)
            reports->append(text);
    };
    // The caller's list may already hold messages. The matrix's reports are inserted from this
    // place on, ahead of those added in the loop below.
    const qsizetype firstReport = reports ? reports->size() : 0;
    // Worded for the matrix export and reworded for CEP when merged. The longer phrase is replaced
    // first, because the shorter one is a part of it.
    QStringList matrixReports;
    // The matrix a description at a time: only the couplets are kept, never the dense rows.
    const TidyDescriptions tidy(gbo, QLocale(QLocale::Russian));
    const std::unique_ptr<TidyRows> matrix = tidy.matrixRows(rule, &matrixReports);
    // The matrix's columns: row, id, then the species.
    constexpr int FirstSpecies = 2;
    const QStringList allSpecies = matrix->header.mid(FirstSpecies);

    // The couplets of each site as (matrix column, cover text). Readers take the largest numbers
    // for the counts of sites and species and read that many names, so only sites and species
    // with at least one cover are numbered, 1, 2, 3 ... without gaps.
    QList<QList<QPair<qsizetype, QString>>> entries;
    QList<int> rowsWritten;
    // Indexed by matrix column, like `number` below; the two places before the first species stay
    // unused.
    QList<bool> used(allSpecies.size() + FirstSpecies, false);
    QList<QVariantList> some;
    while (matrix->next(&some)) {
        // Relies on next() giving one description at a time: further rows in `some` would not be
        // read.
        const QVariantList &row = some.first();
        const int gboRow = row[0].toInt();
        QList<QPair<qsizetype, QString>> site;
        for (qsizetype sp = FirstSpecies; sp < row.size(); ++sp) {
            if (row[sp].typeId() != QMetaType::Double) // "NA": the format has no missing value
                continue;
            const double cover = row[sp].toDouble();
            if (cover == 0) // not in the description: the condensed form lists only what is there
                continue;
            const QString where = QStringLiteral("строка %1 (%2)").arg(gboRow).arg(allSpecies[sp - FirstSpecies]);
            const QString written = numberText(cover);
            // Seven characters hold up to 9999.99. The second test drops negative covers and those
            // that would be written as zero: 0.004 * 100 rounds to 0.
            if (written.size() > CoverWidth || std::round(cover * 100) <= 0) {
                report(where + QStringLiteral(": покрытие %1 не помещается в формат; в CEP не вошло").arg(cover));
                continue;
            }
            // The tolerance passes over binary noise: 12.5 is not reported, 12.345 is.
            if (std::abs(written.toDouble() - cover) > 1e-9)
                report(where + QStringLiteral(": покрытие %1 округлено до %2").arg(cover).arg(written));
            site.append({sp, written});
            used[sp] = true;
        }
        if (site.isEmpty()) {
            report(QStringLiteral("строка %1: ни одного покрытия; в CEP не вошло").arg(gboRow));
            continue;
        }
        entries << site;
        // Kept in step with `entries`: the same index gives the site's row in the table, from
        // which its name is made.
        rowsWritten << gboRow;
    }
    // What the matrix made of the covers comes before what the format could not hold.
    for (qsizetype i = 0; reports && i < matrixReports.size(); ++i)
        reports->insert(firstReport + i, matrixReports[i]
                                             .replace(QStringLiteral("в матрице NA"), QStringLiteral("в CEP не вошло"))
                                             .replace(QStringLiteral("в матрице"), QStringLiteral("в CEP")));
    QStringList species;
    QList<int> number(allSpecies.size() + FirstSpecies, 0);
    // Numbers run in matrix order without gaps: if the second of three species is unused, the
    // three get 1, 0 and 2. The zero is never written, since no couplet refers to that species.
    for (qsizetype sp = FirstSpecies; sp < allSpecies.size() + FirstSpecies; ++sp)
        if (used[sp]) {
            species << allSpecies[sp - FirstSpecies];
            number[sp] = int(species.size());
        }
    // Made from the written species alone, so a species left out can't take a code from one that
    // is in the file.
    const QStringList speciesCodes = cepCodes(species);
    if (codes) {
        codes->header = {QStringLiteral("code"), QStringLiteral("species")};
        codes->rows.clear();
        for (qsizetype i = 0; i < species.size(); ++i)
            codes->rows << QVariantList{speciesCodes[i], species[i]};
    }

    // Cut after transliteration, because that can lengthen the text.
    QString text = asciiText(title).left(80) + QStringLiteral("\r\n");
    text += QStringLiteral("(I5,1X,%1(I5,F%2.2))\r\n").arg(CoupletsPerLine).arg(CoverWidth);
    text += QStringLiteral("%1\r\n").arg(CoupletsPerLine, 5);
    QStringList siteNames;
    for (qsizetype site = 0; site < entries.size(); ++site) {
        siteNames << QStringLiteral("R%1").arg(rowsWritten[site]);
        QStringList couplets;
        // Each couplet is 12 characters: species 3 with cover 12.50 is "    3  12.50".
        for (const auto &[sp, written] : entries[site])
            couplets << QStringLiteral("%1%2").arg(number[sp], 5).arg(written, CoverWidth);
        // Each line repeats the site's number. Seven couplets make two lines, of five and two.
        for (qsizetype i = 0; i < couplets.size(); i += CoupletsPerLine)
            text += QStringLiteral("%1 ").arg(site + 1, 5) + couplets.mid(i, CoupletsPerLine).join(QString())
                  + QStringLiteral("\r\n");
    }
    text += QStringLiteral("%1\r\n").arg(0, 5);
    text += nameLines(speciesCodes);
    text += nameLines(siteNames);
    return text.toLatin1();
}

namespace {

// Both written and looked for. If it changes, code lists written before are no longer recognised,
// and writeCepPair refuses to replace them.
const QByteArray CodesHeader = QByteArrayLiteral("code,species,cep_file");

// One file of the pair, written beside its place and not yet put there.
struct PendingFile
{
    explicit PendingFile(const QString &p) : path(p), file(p) {}
    QString path;
    QSaveFile file;
    bool existed = false;
    QByteArray before; // what was there, to put back should the pair be undone
};

bool writePending(PendingFile &f, const QByteArray &bytes, QString *error)
{
    // The old bytes are read before anything is replaced, so that the file can be put back.
    f.existed = QFileInfo::exists(f.path);
    if (f.existed) {
        QFile old(f.path);
        QString readError;
        if (!openRegularFile(old, f.path, &readError)) {
            *error = readError;
            return false;
        }
        f.before = old.readAll();
    }
    // Unbuffered, so that a write error shows at the write below and not first at the commit.
    if (!f.file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = QStringLiteral("Не удаётся создать файл \"%1\": %2").arg(f.path, f.file.errorString());
        return false;
    }
    if (f.file.write(bytes) != bytes.size()) {
        *error = writeFailureText(f.path, bytes.size(), f.file.errorString());
        f.file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

QString cepCodesPath(const QString &cepPath)
{
    return cepPath + QStringLiteral(".codes.csv");
}

QByteArray cepCodesCsv(const TidyTable &codes, const QString &cepFileName)
{
    TidyTable table;
    table.header = QString::fromLatin1(CodesHeader).split(u',');
    // Expects rows of code and species, as cornellCondensed fills them; the file name becomes the
    // third column.
    for (const QVariantList &row : codes.rows)
        table.rows << (QVariantList(row) << cepFileName);
    return CsvFormat().document(table).toUtf8();
}

bool isCepCodeList(const QString &path)
{
    QFile file(path);
    QString error;
    if (!openRegularFile(file, path, &error))
        return false;
    // A few bytes more than the header are enough for the line end and to tell a longer first line
    // apart, and a large file without line breaks isn't read whole.
    QByteArray first = file.readLine(CodesHeader.size() + 3);
    while (first.endsWith('\n') || first.endsWith('\r'))
        first.chop(1);
    return first == CodesHeader;
}

bool writeCepPair(const QString &cepPath, const QByteArray &cep, const TidyTable &codes, QString *error)
{
    const QString codesPath = cepCodesPath(cepPath);
    // Tested before either file is opened for writing. A file that can't be opened for reading
    // counts as foreign too.
    if (QFileInfo::exists(codesPath) && !isCepCodeList(codesPath)) {
        *error = QStringLiteral("Файл \"%1\" уже есть и записан не экспортом CEP: таблица кодов видов его не "
                                "заменит. Файлы не записаны; выберите другое имя для файла CEP.")
                     .arg(codesPath);
        return false;
    }
    PendingFile codesFile(codesPath), cepFile(cepPath);
    if (!writePending(codesFile, cepCodesCsv(codes, QFileInfo(cepPath).fileName()), error)
        || !writePending(cepFile, cep, error))
        return false; // the destructors throw both new files away
    // If this fails, neither place has changed, and the waiting CEP file is thrown away by its
    // destructor.
    if (!codesFile.file.commit()) {
        *error = writeFailureText(codesPath, 0, codesFile.file.errorString());
        return false;
    }
    if (!cepFile.file.commit()) {
        *error = writeFailureText(cepPath, cep.size(), cepFile.file.errorString());
        // Undo the code list, so that no half of a pair is left.
        QString undoError;
        // An earlier list gets its old bytes back, a new one is removed. *error keeps the message
        // about the CEP file, as the undo reports to a string of its own.
        if (codesFile.existed)
            writeTextBytes(codesPath, codesFile.before, &undoError);
        else
            QFile::remove(codesPath);
        return false;
    }
    return true;
}

} // namespace verdanta::exchange
