#pragma once

#include <QStringList>
#include <QTextStream>

namespace verdanta::cli {

// `analyse FILE.gbo --library LIB.vlb [--method mean|sd|median] [--export OUT.txt]
//  [--interface FILE] [--locale NAME]`: the scale refresh and "Рассчитать!", printing the analysis
// table (the export lines, UTF-8) and writing the export file byte for byte as Verdanta would.
int runAnalyseCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// `graph FILE.gbo --library LIB.vlb [--method ...] --out GRAPH.bmp|.png [--x ...] [--y ...]
//  [--view both|points|intervals] [--legend COLUMN|none] [--locale NAME]`: the ordination graph
// as the window draws it. Text needs a QGuiApplication (offscreen is enough).
int runGraphCommand(const QStringList &args, QTextStream &out, QTextStream &err);

QString analysisCommandsUsage();

} // namespace verdanta::cli
