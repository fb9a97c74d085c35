#pragma once

#include <QStringList>
#include <QTextStream>

namespace verdanta::cli {

// Whether `export` arguments ask for an exchange format (--table geojson|cep, --dwca), which
// runExchangeExport() serves rather than the tidy tables.
bool isExchangeExport(const QStringList &args);

// `export FILE.gbo... --table geojson [--out FILE]`, `export FILE.gbo --table cep --out FILE.cep
// [--plus N] [--solitary N]`, `export FILE.gbo... --dwca OUT.zip [--title T] [--creator C]
// [--licence L]`.
int runExchangeExport(const QStringList &args, QTextStream &out, QTextStream &err);

// `import TABLE.csv --out NEW.gbo [--sites SITES.csv] [--species-in-rows] [--header-rows N]
// [--scale NAME] [--show-scale] [--encoding E] [--sep S] [--century C] [--split] [--list LIST.vlb]`.
int runImportCommand(const QStringList &args, QTextStream &out, QTextStream &err);

QString exchangeCommandsUsage();

} // namespace verdanta::cli
