/*
 * Packs a set of description tables into a Darwin Core Archive held in memory. darwinCoreArchive()
 * first walks the sources for file names and authors, fills the blank metadata fields from them,
 * and then asks darwinCoreTables() for the rows. The same table list feeds metaXml(), which
 * describes the columns, and tableText(), which writes them, so column order and header always
 * agree. The metadata and a package id go through emlXml(), and addFile() puts each result into
 * the zip. A failed step stops the later ones, and success is judged only after the zip is closed.
 */
#include "exchange/dwcaexport.h"

#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QDate>
#include <QSet>
#include <QUuid>
#include <QXmlStreamWriter>

namespace verdanta::exchange {
namespace {

// Tabs separate the fields and LF ends the rows, with no quoting: a cell never holds either,
// and plainText() has made blanks of the date's tab.
QByteArray tableText(const DwcTable &table)
{
    // The header shows short term names, so the terms prefix is cut and a line begins "eventID", a
    // tab, "eventDate". The full URIs stay in meta.xml. This is the one line that
    // ignoreHeaderLines tells a reader to skip.
    QString text = table.terms.join(u'\t').replace(QStringLiteral("http://rs.tdwg.org/dwc/terms/"), QString())
                 + u'\n';
    for (const QStringList &row : table.rows) {
        QStringList cells;
        // An empty cell still takes its place between tabs; dropping it would shift the later
        // values under the wrong terms.
        for (const QString &c : row)
            cells << plainText(c);
        text += cells.join(u'\t') + u'\n';
    }
    // UTF-8 is what meta.xml declares as the encoding of each table, so the two must change
    // together.
    return text.toUtf8();
}

// Describes each table for the archive's reader. Position decides the role: table 0 becomes the
// core and the later ones its extensions, so the events have to come first in the list.
QByteArray metaXml(const QList<DwcTable> &tables)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("archive"));
    xml.writeDefaultNamespace(QStringLiteral("http://rs.tdwg.org/dwc/text/"));
    xml.writeAttribute(QStringLiteral("metadata"), QStringLiteral("eml.xml"));
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const DwcTable &table = tables[t];
        xml.writeStartElement(t == 0 ? QStringLiteral("core") : QStringLiteral("extension"));
        xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("UTF-8"));
        // The doubled backslash puts the two characters \t into the attribute, the escaped form
        // the format uses, and not a real tab. The line ending below is written the same way.
        xml.writeAttribute(QStringLiteral("fieldsTerminatedBy"), QStringLiteral("\\t"));
        xml.writeAttribute(QStringLiteral("linesTerminatedBy"), QStringLiteral("\\n"));
        xml.writeAttribute(QStringLiteral("fieldsEnclosedBy"), QString());
        xml.writeAttribute(QStringLiteral("ignoreHeaderLines"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("rowType"), table.rowType);
        xml.writeStartElement(QStringLiteral("files"));
        xml.writeTextElement(QStringLiteral("location"), table.location);
        xml.writeEndElement();
        // Column 0 joins the tables: it is the row's own id in the core and the id of the core row
        // in an extension. It is also listed as an ordinary field below, so eventID keeps its
        // term.
        xml.writeEmptyElement(t == 0 ? QStringLiteral("id") : QStringLiteral("coreid"));
        xml.writeAttribute(QStringLiteral("index"), QStringLiteral("0"));
        for (qsizetype i = 0; i < table.terms.size(); ++i) {
            xml.writeEmptyElement(QStringLiteral("field"));
            // The index is the position in the terms, which is also the cell's position in each
            // row. writeEmptyElement() keeps the element open for attributes until the next
            // element is written.
            xml.writeAttribute(QStringLiteral("index"), QString::number(i));
            xml.writeAttribute(QStringLiteral("term"), table.terms[i]);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// Writes one person or group under the given element. The whole name goes into surName unsplit, so
// a default creator made of several authors, "A, B", is one party and not two.
void writeParty(QXmlStreamWriter &xml, const QString &element, const QString &name)
{
    xml.writeStartElement(element);
    xml.writeStartElement(QStringLiteral("individualName"));
    xml.writeTextElement(QStringLiteral("surName"), name);
    xml.writeEndElement();
    xml.writeEndElement();
}

// Builds the dataset description from metadata that is already complete: no field is checked or
// defaulted here, so an empty title would be written as an empty element. The EML schema fixes the
// order of the dataset's children, so new elements cannot be put just anywhere.
QByteArray emlXml(const DwcaMetadata &m, const QString &packageId)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // Namespaces declared before the first element attach to the next one started, which lets the
    // root carry the eml prefix and the schemaLocation attribute use xsi.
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
    writeParty(xml, QStringLiteral("creator"), m.creator);
    writeParty(xml, QStringLiteral("metadataProvider"), m.creator);
    // The publication date is the day of the export, so the same sources give different bytes on
    // another day while the package id stays the same.
    xml.writeTextElement(QStringLiteral("pubDate"), QDate::currentDate().toString(Qt::ISODate));
    xml.writeTextElement(QStringLiteral("language"), QStringLiteral("rus"));
    xml.writeStartElement(QStringLiteral("abstract"));
    xml.writeTextElement(QStringLiteral("para"),
                         QStringLiteral("Геоботанические описания (sampling events) с проективным покрытием видов."));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("intellectualRights"));
    xml.writeTextElement(QStringLiteral("para"), m.licence);
    xml.writeEndElement();
    writeParty(xml, QStringLiteral("contact"), m.creator);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// Adds one complete entry. The zip must be open for creation, and one entry must be closed before
// the next is opened.
bool addFile(QuaZip &zip, const QString &name, const QByteArray &bytes)
{
    QuaZipFile file(&zip);
    QuaZipNewInfo info(name);
    info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    if (!file.open(QIODevice::WriteOnly, info))
        return false;
    // A short write counts as failure. The result is kept until after close(), because closing
    // finishes the compressed entry and can itself set the zip error tested below.
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.getZipError() == 0;
}

} // namespace

// Each source needs a non-null table. `warnings` may be null, but `error` is written without a
// check on failure. `metadata` is a copy, so the defaults filled in here do not reach the caller.
bool darwinCoreArchive(const QList<DescriptionSource> &sources, DwcaMetadata metadata, QByteArray *zipBytes,
                       QStringList *warnings, QString *error)
{
    // The set finds repeated names quickly, while the lists keep the order of the sources, which
    // the default title, the default creator and the package id depend on.
    QSet<QString> names;
    QStringList fileNames, authors;
    for (const DescriptionSource &s : sources) {
        if (names.contains(s.fileName)) {
            *error = QStringLiteral("два файла с именем %1: их eventID совпали бы; переименуйте один").arg(s.fileName);
            return false;
        }
        names.insert(s.fileName);
        fileNames << s.fileName;
        // Authors are gathered once each in order of first appearance; rows by "A", "B" and "A"
        // give "A, B".
        for (int row : s.table->descriptionRows())
            if (const QString a = plainText(s.table->cell(record::AuthorColumn, row));
                !a.isEmpty() && !authors.contains(a))
                authors << a;
    }
    const auto warn = [warnings](const QString &text) {
        if (warnings)
            warnings->append(text);
    };
    if (metadata.title.trimmed().isEmpty()) {
        metadata.title = QStringLiteral("Геоботанические описания: ") + fileNames.join(QStringLiteral(", "));
        warn(QStringLiteral("eml.xml: название не задано (--title); взято \"%1\"").arg(metadata.title));
    }
    if (metadata.creator.trimmed().isEmpty()) {
        metadata.creator = authors.isEmpty() ? QStringLiteral("не указан") : authors.join(QStringLiteral(", "));
        warn(QStringLiteral("eml.xml: автор набора не задан (--creator); взято \"%1\"").arg(metadata.creator));
    }
    // A licence text given by the caller wins over the key. A known key sets the text without a
    // warning, and an empty or unknown key leaves it blank for the fallback below.
    if (metadata.licence.trimmed().isEmpty()) {
        if (metadata.licenceKey == QLatin1String("cc0"))
            metadata.licence = QStringLiteral("This work is licensed under a Creative Commons (CC0 1.0) License.");
        else if (metadata.licenceKey == QLatin1String("cc-by"))
            metadata.licence = QStringLiteral("This work is licensed under a Creative Commons Attribution (CC-BY 4.0) "
                                              "License.");
        else if (metadata.licenceKey == QLatin1String("cc-by-nc"))
            metadata.licence = QStringLiteral("This work is licensed under a Creative Commons Attribution Non Commercial "
                                              "(CC-BY-NC 4.0) License.");
    }
    if (metadata.licence.trimmed().isEmpty()) {
        metadata.licence = QStringLiteral("This work is licensed under a Creative Commons Attribution (CC-BY 4.0) "
                                          "License.");
        warn(QStringLiteral("eml.xml: лицензия не задана (--licence); взята CC-BY 4.0"));
    }

    const QList<DwcTable> tables = darwinCoreTables(sources, warnings);
    // The same files give the same package id, so a portal sees a new version, not a new dataset.
    const QString packageId =
        QUuid::createUuidV5(QUuid(QStringLiteral("{6ba7b811-9dad-11d1-80b4-00c04fd430c8}")),
                            QStringLiteral("verdanta:") + fileNames.join(u'|'))
            .toString(QUuid::WithoutBraces);

    // QuaZip writes through this buffer into the caller's byte array, so after a failure the array
    // may hold part of an archive and only the return value tells whether to use it.
    QBuffer buffer(zipBytes);
    QuaZip zip(&buffer);
    zip.setUtf8Enabled(true);
    bool ok = zip.open(QuaZip::mdCreate);
    ok = ok && addFile(zip, QStringLiteral("meta.xml"), metaXml(tables));
    ok = ok && addFile(zip, QStringLiteral("eml.xml"), emlXml(metadata, packageId));
    for (const DwcTable &t : tables)
        ok = ok && addFile(zip, t.location, tableText(t));
    // Closing writes the zip's central directory, without which the bytes are no readable archive.
    // The error code is therefore tested after it, even when all entries went in.
    zip.close();
    if (!ok || zip.getZipError() != 0) {
        *error = QStringLiteral("архив не создан (ошибка zip %1)").arg(zip.getZipError());
        return false;
    }
    return true;
}

} // namespace verdanta::exchange
