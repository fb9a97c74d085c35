#pragma once

#include "synoptic/synopticanalysis.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace verdanta {

class TableGrid;
class TablesHost;

// The tab "Таблицы": the synoptic table and the relevé table of the open file or of a collection
// query, grouped by a field, in two grids; "Сохранить…" writes the shown one as CSV for R, HTML
// or ODF text. The numbers come from the synoptic layer, computed off the window's thread.
class TablesPage : public QWidget
{
    Q_OBJECT
public:
    explicit TablesPage(TablesHost &host, QWidget *parent = nullptr);

    // "Построить": the tables anew from the chosen descriptions and options.
    void SpeedButtonTablesBuildClick();
    // "Сохранить…": the table on show, in the format the file name's ending says.
    void SpeedButtonTablesSaveClick();

    const synoptic::SynopticResult &result() const { return m_result; }
    // True when the open file has changed since its tables were built.
    bool isStale() const { return m_stale; }

    // Where the descriptions come from.
    QComboBox *CmbBx_Source;
    QLineEdit *Edit_Collection;
    QToolButton *SpeedButtonCollectionFile;
    QWidget *PanelCollectionFilter;
    QLineEdit *Edit_Species, *Edit_Genus, *Edit_Formation, *Edit_Association, *Edit_Author, *Edit_Region, *Edit_YearFrom,
        *Edit_YearTo;
    // How they are grouped and shown.
    QComboBox *CmbBx_GroupField;
    QCheckBox *CheckBoxSkipUngrouped;
    QCheckBox *CheckBoxLayers;
    QCheckBox *CheckBoxFidelity;
    QComboBox *CmbBx_Suffix;
    QCheckBox *CheckBoxSuperscript;
    QDoubleSpinBox *SpinPhi;
    QDoubleSpinBox *SpinP;
    QToolButton *SpeedButtonTablesBuild;
    QToolButton *SpeedButtonTablesSave;
    QLabel *LabelTablesMessage;
    QTabWidget *PageControlTables;
    TableGrid *StrGr_SYN;
    TableGrid *StrGr_REL;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillGroupFields();
    void showResult();
    bool fromCollection() const;
    void showError(const QString &text);

    TablesHost &m_host;
    synoptic::SynopticResult m_result;
    synoptic::SynopticOptions m_options;
    // The files the shown tables come from: a save never goes over one of them.
    QStringList m_inputs;
    bool m_stale = true;
    bool m_built = false;
    // While a build runs, the loop keeps the window answering: a show or a click then starts
    // no second one.
    bool m_building = false;
};

} // namespace verdanta
