#pragma once

#include "entry/clickcycle.h"
#include "entry/entryfield.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace verdanta {

class EntryComboBox;
class EntryHost;
class LegendGrids;
class PhotoFields;
class SiteTable;
class SoilProfile;
class SpeciesList;
class WoodyLayer;

// The entry panel `Panel_Vv1`, on which one description is entered or edited. While shown it
// covers the window. Its controls lie on one surface at fixed places; the surface scrolls where
// the window is smaller, and the buttons "Готово" and "Отмена" stay at the foot. The controls
// only hold texts: the description table changes when the person commits.
//
// New and edit show the panel; the commit writes every field into the current row of the
// description table, refreshes the view, resets the panel and appends the entry history; the
// cancel hides and resets the panel. Everything the panel needs from the window comes through
// EntryHost.
class EntryPanel : public QWidget
{
    Q_OBJECT
public:
    EntryPanel(EntryHost &host, QWidget *parent = nullptr);

    // "Новое описание". The description goes into the current row, or, when that row already
    // holds one, into the first row that holds none.
    void InSavClick();
    // "Редактировать": the current description onto the panel.
    void SpeedButtonRedaktirClick();
    // "Готово".
    void ButtonGotovoPriviazkaClick() { commit(); }
    // The commit of "Готово"; false when one of its checks refused the entry, which then stays on
    // the panel as it was.
    bool commit();
    // "Отмена".
    void Button3Click();
    // Esc that no open list or cell editor took: cancels at once when nothing on the panel
    // changed since it was shown, and asks first when something did.
    void EscapePressed();
    // The window is about to close, or its table to be replaced, while the panel is shown. An
    // entry changed since the panel was shown is asked about: "Да" commits it as "Готово" does,
    // "Нет" lets it go, "Отмена" keeps it. The panel is not hidden for Dropped: the caller drops
    // the entry (Button3Click) once nothing else stops it.
    enum class Leaving { Committed, Dropped, Stays };
    Leaving askBeforeLeaving();
    // Whether any field, or a name typed into a box over a list, differs from what the panel
    // showed when new or edit opened it.
    bool changedSinceShown() const;
    // A key pressed in the formation box: Enter moves the focus on, as Tab does. True when the
    // key was taken.
    bool CmbBx_FRMKeyDown(int key);
    // The mouse moves over the bare panel: the default legend marks, then the thumbnails of the
    // photos follow their paths.
    void Panel_Vv1MouseMove();

    // Start-up: the captions of the site table, the soil table, the woody layers and the legends.
    void applyInterfaceTexts(const QStringList &interfaceLines);
    // Start-up: the reference lists of the boxes.
    void setTreeSpeciesList(const QStringList &lines);
    void setShrubSpeciesList(const QStringList &lines);
    void setTaxonBoxList(const QStringList &lines);
    void setTaxonReferenceList(const QStringList &lines);

    // The box whose items history column k (1..25) feeds.
    EntryComboBox *historyBox(int k) const;
    // Every record column the panel holds, in the order the commit writes them.
    const EntryFields &fields() const { return m_fields; }
    // The note's text as the commit stores it: one line, as every cell of a description file.
    QString noteText() const;

    // The surface the areas lie on, inside the scroll area (the bare panel). Each area is a
    // widget of its own, sized to its controls.
    QScrollArea *ScrollBoxVv1;
    QWidget *PanelVv1Surface;
    EntryComboBox *CmbBx_TAX;
    SiteTable *site;
    QPlainTextEdit *Memo__PrM;
    PhotoFields *photos;
    SpeciesList *species;
    LegendGrids *legend;
    SoilProfile *soil;
    QList<WoodyLayer *> woodyLayers; // StrGr_Yr1, StrGr_Yr2, StrGr_Yr3, StrGr_YrK
    QFrame *PanelVv1Buttons;
    QPushButton *ButtonGotovoPriviazka;
    QPushButton *Buttn_Otm;
    QLabel *Label3; // the layer totals line, hidden until the species list shows it

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildSurface();
    // Places the areas from their sizes: the site table, note and photos; the species list and
    // legends; the soil profile and woody layers.
    void layOut();
    void buildButtons();
    void rebuildHistoryLists();
    void showPanel();
    QStringList snapshot() const;
    // Characters Windows-1251 lacks become '?' in the file: the person sees which fields and
    // what they would hold, and may go back. True when the commit may go on.
    bool acceptCharactersOutsideCp1251();

    EntryHost &m_host;
    EntryFields m_fields;
    ClickCycle m_clickCycle;
    // What the panel held when it was shown.
    QStringList m_shownTexts;
    // The fields of the legend marks, which the default marks may write.
    QList<int> m_legendMarkFields;
    // History entries committed here and not yet in the history file.
    QList<QStringList> m_pendingHistory;
};

} // namespace verdanta
