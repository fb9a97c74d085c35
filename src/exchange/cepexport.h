#pragma once

#include "store/tidydescriptions.h"

#include <QByteArray>
#include <QStringList>

namespace verdanta::exchange {

// The standard 8-character species codes of the Cornell programs (TWINSPAN, DECORANA, CANOCO):
// the first four letters of the genus and of the epithet, "Carex acuta" -> "Careacut", "Poa
// annua" -> "Poaannu". Cyrillic letters are transliterated, everything but letters dropped.
// Codes are unique without regard to letter case: a name whose code is taken gets a digit in
// its last places ("Careacu2") and never shares a code with another species.
QStringList cepCodes(const QStringList &names);

// Latin letters for a text: Cyrillic transliterated, other characters that are not printable
// ASCII dropped.
QString asciiText(const QString &text);

// The community matrix of a description table in the Cornell condensed form ("(I5,1X,5(I5,
// F7.2))", read by vegan::read.cep, TWINSPAN and CANOCO): a title line, the format, the number
// of couplets per line, the data lines (site number, then species number and cover couplets),
// the end line "    0", the species codes and the site names ten to a line in eight columns
// each. Sites are numbered in row order and named "R" + their row ("R12"); species are numbered
// in the matrix's alphabetical order; a site or a species without any cover is left out. Covers
// come as in the matrix export (`rule` for "+" and "Ед."); what the format cannot hold (a
// missing cover, a site without covers, a cover of more than two decimals, rounded) is told in
// `reports`. `codes` gets the table "code", "species". CR LF line
// ends, ASCII only.
QByteArray cornellCondensed(const DescriptionTable &gbo, const QString &title, const TidyDescriptions::CoverRule &rule,
                            QStringList *reports, TidyTable *codes);

// The code list written beside a CEP file: "dune.cep" -> "dune.cep.codes.csv", a name no one
// gives another table.
QString cepCodesPath(const QString &cepPath);

// The code list as CSV for R and spreadsheets (UTF-8, LF). Its header, "code,species,cep_file",
// marks a file that a CEP export wrote: the third column names the CEP file the codes belong to.
QByteArray cepCodesCsv(const TidyTable &codes, const QString &cepFileName);

// Whether the file at `path` is a code list that a CEP export wrote (its first line is that
// header), so that writing a new one over it loses nothing the user made.
bool isCepCodeList(const QString &path);

// Writes the CEP file and its code list as a pair: both or neither. The code list's place must
// be free or hold a code list a CEP export wrote; anything else there is refused and nothing is
// written. Both files are written whole beside their places first and put in place only when
// both are; should the second replacement fail, the first is undone. False with *error (in
// Russian, naming the file) when nothing was written.
bool writeCepPair(const QString &cepPath, const QByteArray &cep, const TidyTable &codes, QString *error);

} // namespace verdanta::exchange
