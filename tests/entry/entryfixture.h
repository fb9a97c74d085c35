#pragma once

// The entry panel against a fake window, shared by the entry test programs.

#include "entry/entrycombobox.h"
#include "entry/entryhistory.h"
#include "entry/entryhost.h"
#include "entry/entrypanel.h"
#include "entry/photofields.h"
#include "entry/specieslist.h"
#include "store/datafiles.h"
#include "store/descriptionrecord.h"
#include "store/descriptiontable.h"
#include "ui/photoloader.h"
#include "ui/scripteddialogs.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace verdanta::test {

inline const QString Note = QStringLiteral("Прим.: \"кротовины\", выпас");

// Where the keys of a person go: the focus widget of an open list (a drop-down, suggestions),
// or else the focus widget.
inline QWidget *keyTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

// Typed character by character to wherever the keys go at that moment (non-Latin letters too).
inline void typeText(const QString &text)
{
    for (QChar ch : text) {
        QWidget *target = keyTarget();
        QVERIFY(target);
        const int code = ch.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &release);
    }
}

class FakeHost : public EntryHost
{
public:
    DescriptionTable table;
    StringTable history{historyfile::ColumnCount, 100};
    ScriptedDialogs scripted;
    int current = 1;
    bool unsaved = false;
    QString status = QStringLiteral("greeting");
    QString historyPath;
    QString descriptionFile;
    // What the view refresh found when it ran.
    QWidget *panel = nullptr;
    int refreshes = 0;
    bool panelShownAtRefresh = false;
    bool historyUsedAtRefresh = false;

    DescriptionTable &descriptionTable() override { return table; }
    int currentDescription() const override { return current; }
    void setCurrentDescription(int row) override { current = row; }
    void setUnsaved() override { unsaved = true; }
    void setStatusText(const QString &text) override { status = text; }
    Dialogs &dialogs() override { return scripted; }
    void refreshView() override
    {
        ++refreshes;
        panelShownAtRefresh = panel && !panel->isHidden();
        historyUsedAtRefresh = EntryHistory(history).isUsed(0);
    }
    StringTable &entryHistory() override { return history; }
    QString historyFilePath() const override { return historyPath; }
    QString descriptionFilePath() const override { return descriptionFile; }
};

struct Entry
{
    QTemporaryDir dir;
    FakeHost host;
    QWidget window;
    EntryPanel *panel;

    explicit Entry(QSize size = QSize(1600, 1000))
    {
        host.historyPath = dir.filePath(QStringLiteral("YGREKA.Vrd"));
        window.resize(size);
        panel = new EntryPanel(host, &window);
        panel->setGeometry(window.rect());
        host.panel = panel;
    }

    template<typename T> T *find(const QString &name) const
    {
        T *w = panel->findChild<T *>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    EntryComboBox *box(const QString &name) const { return find<EntryComboBox>(name); }
    StringGrid *grid(const QString &name) const { return find<StringGrid>(name); }

    // A distinct text in every control of the panel: a box holds its name, a grid cell
    // "grid:column:row" (slot 150 of the species list too), a photo field its name. A shown
    // cover holds "0,row", a cover "Готово" accepts.
    void fillEveryControl()
    {
        for (EntryComboBox *b : panel->findChildren<EntryComboBox *>())
            b->setText(b->objectName());
        for (StringGrid *g : panel->findChildren<StringGrid *>()) {
            const int rows = g->objectName() == u"StrGr_SPE" || g->objectName() == u"StrGr_SPF"
                                 ? record::SpeciesSlotCount
                                 : g->table()->rowCount();
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < g->table()->columnCount(); ++c)
                    g->setCell(c, r, QStringLiteral("%1:%2:%3").arg(g->objectName()).arg(c).arg(r));
        for (int r = 0; r < record::SpeciesSlotCount - 1; ++r)
            panel->species->StrGr_SPE->setCell(2, r, QStringLiteral("0,%1").arg(r));
        }
        for (int n = 1; n <= 4; ++n)
            panel->photos->field(n)->setText(panel->photos->field(n)->objectName());
        panel->Memo__PrM->setPlainText(Note);
    }

    void describe(int row) { host.table.setCell(record::MarkerColumn, row, record::Marker); }

    // A picture file in the temporary folder, one colour all over.
    QString picture(const QString &name, QSize size, const QColor &colour, const char *format = "JPEG")
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        if (!image.save(path, format))
            qFatal("can't write %s", qPrintable(path));
        return path;
    }

    // A mouse move over the bare panel, left of the soil profile below the site table's top.
    void moveOverBarePanel()
    {
        QWidget *surface = panel->PanelVv1Surface;
        const QPoint bare(1, 60);
        QVERIFY2(surface->childAt(bare) == nullptr && surface->childAt(bare + QPoint(1, 0)) == nullptr,
                 "the point is not bare");
        // Through the window system, as a real move comes; a move is a change of place, so one
        // step aside first.
        QWindow *w = window.windowHandle();
        QTest::mouseMove(w, w->mapFromGlobal(surface->mapToGlobal(bare + QPoint(1, 0))));
        QTest::mouseMove(w, w->mapFromGlobal(surface->mapToGlobal(bare)));
        QCoreApplication::processEvents();
        // The thumbnails are decoded in the background, one after the other.
        QTRY_VERIFY(PhotoLoader::instance().isIdle());
    }
};

} // namespace verdanta::test
