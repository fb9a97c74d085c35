// make_analysis_benchdata FOLDER: writes bench.gbo (1001 descriptions of 150 species) and
// ScaleRAM.vlb (12000 entries) into FOLDER, the data of bench_scalerefresh.
#include "benchdata.h"

#include "store/descriptiontable.h"
#include "store/textfile.h"

#include <QDir>

#include <cstdio>

// Exits with 2 on a wrong argument count, 1 when a file can't be written and 0 when both are
// there.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_analysis_benchdata FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    verdanta::DescriptionTable gbo;
    verdanta::benchdata::fillDescriptions(gbo);
    QString error;
    // The second file is tried only after the first is written, so the message printed below
    // belongs to the write that failed.
    if (!verdanta::writeTextLines(dir.filePath(QStringLiteral("bench.gbo")), gbo.fileLines(), &error)
        || !verdanta::writeTextLines(dir.filePath(QStringLiteral("ScaleRAM.vlb")),
                                     verdanta::benchdata::libraryLines(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
