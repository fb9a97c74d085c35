#include "exchange/dwcaexport.h"

#include "store/descriptionidentifier.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDate>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>
#include <QUuid>
#include <QXmlStreamWriter>

namespace verdanta::exchange {
namespace {

const QString DwcTerms = QStringLiteral("http://rs.tdwg.org/dwc/terms/");

// Tabs separate the fields and LF ends the rows, with no quoting: plainText() has made blanks
// of every tab and line break a cell held.
QByteArray rowText(const QStringList &cells)
{
    QString text;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i)
            text += u'\t';
        text += plainText(cells[i]);
    }
    text += u'\n';
    return text.toUtf8();
}

QByteArray headerText(const DwcTableLayout &table)
{
    QStringList names;
    for (const QString &term : table.terms)
        names << term.section(u'/', -1);
    return rowText(names);
}

QByteArray metaXml()
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("archive"));
    xml.writeDefaultNamespace(QStringLiteral("http://rs.tdwg.org/dwc/text/"));
    xml.writeAttribute(QStringLiteral("metadata"), QStringLiteral("eml.xml"));
    const QList<DwcTableLayout> &tables = darwinCoreLayouts();
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const DwcTableLayout &table = tables[t];
        xml.writeStartElement(t == 0 ? QStringLiteral("core") : QStringLiteral("extension"));
        xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("UTF-8"));
        xml.writeAttribute(QStringLiteral("fieldsTerminatedBy"), QStringLiteral("\\t"));
        xml.writeAttribute(QStringLiteral("linesTerminatedBy"), QStringLiteral("\\n"));
        xml.writeAttribute(QStringLiteral("fieldsEnclosedBy"), QString());
        xml.writeAttribute(QStringLiteral("ignoreHeaderLines"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("rowType"), table.rowType);
        xml.writeStartElement(QStringLiteral("files"));
        xml.writeTextElement(QStringLiteral("location"), table.location);
        xml.writeEndElement();
        xml.writeEmptyElement(t == 0 ? QStringLiteral("id") : QStringLiteral("coreid"));
        xml.writeAttribute(QStringLiteral("index"), QStringLiteral("0"));
        for (qsizetype i = 0; i < table.terms.size(); ++i) {
            xml.writeEmptyElement(QStringLiteral("field"));
            xml.writeAttribute(QStringLiteral("index"), QString::number(i));
            xml.writeAttribute(QStringLiteral("term"), table.terms[i]);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

void writeParty(QXmlStreamWriter &xml, const QString &element, const QString &name)
{
    xml.writeStartElement(element);
    xml.writeStartElement(QStringLiteral("individualName"));
    xml.writeTextElement(QStringLiteral("surName"), name);
    xml.writeEndElement();
    xml.writeEndElement();
}

QByteArray emlXml(const DwcaMetadata &m, const DwcaLicence &licence, const QStringList &creators,
                  const QString &contact, const QString &packageId)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeNamespace(QStringLiteral("eml://ecoinformatics.org/eml-2.1.1"), QStringLiteral("eml"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    xml.writeStartElement(QStringLiteral("eml://ecoinformatics.org/eml-2.1.1"), QStringLiteral("eml"));
    xml.writeAttribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("schemaLocation"),
                       QStringLiteral("eml://ecoinformatics.org/eml-2.1.1 "
                                      "http://rs.gbif.org/schema/eml-gbif-profile/1.1/eml.xsd"));
    xml.writeAttribute(QStringLiteral("packageId"), packageId);
    xml.writeAttribute(QStringLiteral("system"), QStringLiteral("http://gbif.org"));
    xml.writeAttribute(QStringLiteral("scope"), QStringLiteral("system"));
    xml.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("ru"));
    xml.writeStartElement(QStringLiteral("dataset"));
    xml.writeTextElement(QStringLiteral("title"), m.title);
    for (const QString &creator : creators)
        writeParty(xml, QStringLiteral("creator"), creator);
    writeParty(xml, QStringLiteral("metadataProvider"), contact);
    xml.writeTextElement(QStringLiteral("pubDate"), QDate::currentDate().toString(Qt::ISODate));
    xml.writeTextElement(QStringLiteral("language"), QStringLiteral("rus"));
    xml.writeStartElement(QStringLiteral("abstract"));
    xml.writeTextElement(QStringLiteral("para"),
                         QStringLiteral("Геоботанические описания (sampling events) с проективным покрытием видов."));
    xml.writeEndElement();
    // As GBIF's registry reads a licence: the ulink's url and its citetitle, in a paragraph
    // without indentation inside it.
    xml.writeStartElement(QStringLiteral("intellectualRights"));
    xml.writeStartElement(QStringLiteral("para"));
    xml.setAutoFormatting(false);
    xml.writeCharacters(licence.key == QLatin1String("cc0")
                            ? QStringLiteral("To the extent possible under law, the publisher has waived all rights "
                                             "to these data and has dedicated them to the ")
                            : QStringLiteral("This work is licensed under a "));
    xml.writeStartElement(QStringLiteral("ulink"));
    xml.writeAttribute(QStringLiteral("url"), licence.url);
    xml.writeTextElement(QStringLiteral("citetitle"), licence.title);
    xml.writeEndElement();
    xml.writeCharacters(licence.key == QLatin1String("cc0") ? QStringLiteral(".") : QStringLiteral(" License."));
    xml.writeEndElement();
    xml.setAutoFormatting(true);
    xml.writeEndElement();
    writeParty(xml, QStringLiteral("contact"), contact);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QuaZipNewInfo entryInfo(const QString &name)
{
    QuaZipNewInfo info(name);
    info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    return info;
}

bool addFile(QuaZip &zip, const QString &name, const QByteArray &bytes)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, entryInfo(name)))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.getZipError() == 0;
}

// A temporary file's whole text into a new entry of the zip, a piece at a time.
bool addFileFrom(QuaZip &zip, const QString &name, QTemporaryFile &from)
{
    QuaZipFile file(&zip);
    if (!from.flush() || !from.seek(0) || !file.open(QIODevice::WriteOnly, entryInfo(name)))
        return false;
    bool written = true;
    QByteArray piece;
    while (written && !from.atEnd()) {
        piece = from.read(256 * 1024);
        written = !piece.isEmpty() && file.write(piece) == piece.size();
    }
    file.close();
    return written && file.getZipError() == 0;
}

} // namespace

const QList<DwcaLicence> &dwcaLicences()
{
    // The texts GBIF's IPT writes and its registry recognises.
    static const QList<DwcaLicence> licences = {
        {QStringLiteral("cc0"), QStringLiteral("http://creativecommons.org/publicdomain/zero/1.0/legalcode"),
         QStringLiteral("Public Domain (CC0 1.0)")},
        {QStringLiteral("cc-by"), QStringLiteral("http://creativecommons.org/licenses/by/4.0/legalcode"),
         QStringLiteral("Creative Commons Attribution (CC-BY) 4.0")},
        {QStringLiteral("cc-by-nc"), QStringLiteral("http://creativecommons.org/licenses/by-nc/4.0/legalcode"),
         QStringLiteral("Creative Commons Attribution Non Commercial (CC-BY-NC) 4.0")},
    };
    return licences;
}

const DwcaLicence *dwcaLicence(QStringView key)
{
    for (const DwcaLicence &l : dwcaLicences())
        if (l.key == key)
            return &l;
    return nullptr;
}

bool writeDarwinCoreArchive(const DwcaSources &sources, DwcaMetadata metadata, const DwcEstimates *estimates,
                            const QString &path, QStringList *warnings, QString *error)
{
    const DwcaLicence *licence = dwcaLicence(metadata.licence);
    if (!licence) {
        *error = QStringLiteral("лицензия \"%1\" неизвестна: нужна cc0, cc-by или cc-by-nc").arg(metadata.licence);
        return false;
    }
    const auto warn = [warnings](const QString &text) {
        if (warnings)
            warnings->append(text);
    };
    if (metadata.title.trimmed().isEmpty()) {
        metadata.title = QStringLiteral("Геоботанические описания: ") + sources.fileNames.join(QStringLiteral(", "));
        warn(QStringLiteral("eml.xml: название не задано (--title); взято \"%1\"").arg(metadata.title));
    }

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("не удаётся создать файл \"%1\": %2").arg(path, out.errorString());
        return false;
    }
    QTemporaryFile occurrences, measurements;
    const QList<DwcTableLayout> &layouts = darwinCoreLayouts();
    QuaZip zip(&out);
    zip.setUtf8Enabled(true);
    QuaZipFile events(&zip);
    bool ok = occurrences.open() && measurements.open() && zip.open(QuaZip::mdCreate)
           && events.open(QIODevice::WriteOnly, entryInfo(layouts[0].location));
    const auto put = [&ok](QIODevice &device, const QByteArray &bytes) {
        ok = ok && device.write(bytes) == bytes.size();
    };
    put(events, headerText(layouts[0]));
    put(occurrences, headerText(layouts[1]));
    put(measurements, headerText(layouts[2]));

    ExportIdentifiers ids;
    QStringList authors;
    QSet<QString> seenAuthors;
    QString readError;
    for (int i = 0; ok && i < sources.fileNames.size(); ++i) {
        const QString &fileName = sources.fileNames[i];
        const DescriptionTable *gbo = sources.open(i, &readError);
        if (!gbo) {
            ok = false;
            break;
        }
        QHash<int, QVariantMap> estimated;
        if (estimates && estimates->table) {
            const TidyTable table = estimates->table(*gbo);
            for (const QVariantList &row : table.rows) {
                QVariantMap values;
                for (qsizetype c = 1; c < table.header.size() && c < row.size(); ++c)
                    values.insert(table.header[c], row[c]);
                estimated.insert(row.value(0).toInt(), values);
            }
        }
        for (int row : gbo->descriptionRows()) {
            QString repeated;
            const QString id = ids.take(*gbo, row, QStringLiteral("%1, строка %2").arg(fileName).arg(row), &repeated);
            if (!repeated.isEmpty())
                warn(repeated);
            if (const QString a = plainText(gbo->cell(record::AuthorColumn, row)); !a.isEmpty() && !seenAuthors.contains(a)) {
                seenAuthors.insert(a);
                authors << a;
            }
            const DwcRows rows =
                darwinCoreRows(*gbo, row, fileName, id, estimated.value(row), estimates, warnings);
            for (const QStringList &r : rows.events)
                put(events, rowText(r));
            for (const QStringList &r : rows.occurrences)
                put(occurrences, rowText(r));
            for (const QStringList &r : rows.measurements)
                put(measurements, rowText(r));
        }
    }
    if (events.isOpen()) {
        events.close();
        ok = ok && events.getZipError() == 0;
    }

    QString contact = metadata.contact.trimmed();
    if (contact.isEmpty()) {
        contact = authors.isEmpty() ? QStringLiteral("не указан") : authors.first();
        if (ok)
            warn(QStringLiteral("eml.xml: контактное лицо не задано (--creator); взято \"%1\"").arg(contact));
    }
    const QStringList creators = authors.isEmpty() ? QStringList{contact} : authors;
    // The same files give the same package id, so a portal sees a new version, not a new dataset.
    const QString packageId =
        QUuid::createUuidV5(identifier::DescriptionNamespace, QStringLiteral("dwca:") + sources.fileNames.join(u'|'))
            .toString(QUuid::WithoutBraces);
    ok = ok && addFileFrom(zip, layouts[1].location, occurrences) && addFileFrom(zip, layouts[2].location, measurements)
      && addFile(zip, QStringLiteral("meta.xml"), metaXml())
      && addFile(zip, QStringLiteral("eml.xml"), emlXml(metadata, *licence, creators, contact, packageId));
    if (!ok)
        out.cancelWriting();
    // Closing the zip commits the file (QuaZip calls QSaveFile::commit()), unless cancelled.
    zip.close();
    if (!ok || zip.getZipError() != 0) {
        if (!readError.isEmpty())
            *error = readError;
        else
            *error = QStringLiteral("архив \"%1\" не записан (ошибка zip %2: %3)")
                         .arg(path)
                         .arg(zip.getZipError())
                         .arg(out.errorString());
        return false;
    }
    return true;
}

} // namespace verdanta::exchange
