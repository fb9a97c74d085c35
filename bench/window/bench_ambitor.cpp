// Ambitor's resident memory beside a bare Qt window, one fresh process each (bench/speed.py runs
// it). Prints "rss_kb N".
//
//   bench_ambitor bare             a QWidget of Ambitor's size, shown and painted
//   bench_ambitor open FILE.vlb    Ambitor's window, shown, after opening FILE.vlb
#include "editor/tform1.h"
#include "ui/scripteddialogs.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace {

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.value(0) == u"bare" && args.size() == 1) {
        QWidget window;
        window.resize(994, 563);
        window.show();
        settle();
        std::printf("rss_kb %ld\n", residentKilobytes());
        return 0;
    }
    if (args.value(0) == u"open" && args.size() == 2) {
        verdanta::ScriptedDialogs dialogs;
        verdanta::ambitor::TForm1 form(dialogs);
        form.show();
        settle();
        dialogs.openNames.enqueue(args[1]);
        form.N1Click();
        settle();
        std::printf("rss_kb %ld\n", residentKilobytes());
        return 0;
    }
    std::fprintf(stderr, "usage: bench_ambitor bare | open FILE.vlb\n");
    return 2;
}
