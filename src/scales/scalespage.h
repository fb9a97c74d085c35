#pragma once

#include "analysis/analysissession.h"
#include "analysis/ordinationchoices.h"
#include "analysis/ordinationplot.h"

#include <QImage>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QSplitter;
class QToolButton;

namespace verdanta {

class CollapsibleList;
class ScaleGrid;
class ScalesHost;

// The content of the tab "Шкалы": the method and graph choice lists on the top strip, the tool
// buttons, the analysis table `StrGr_ScE`, the species scale table `StrGr_ScD` and the
// ordination graph `Image2RamGraf`. Controls and handlers keep the system's names; the window
// is reached only through ScalesHost.
class ScalesPage : public QWidget
{
    Q_OBJECT
public:
    explicit ScalesPage(ScalesHost &host, QWidget *parent = nullptr);
    ~ScalesPage() override;

    AnalysisSession &session() { return m_session; }
    // The graph surface as last drawn.
    const QImage &graph() const { return m_graph; }
    // What the graph shows, as last drawn.
    const OrdinationPlot &plot() const { return m_plot; }
    OrdinationChoices choices() const;
    // Between the analysis table with the graph and the species scale table.
    QSplitter *splitter() const;

    // Decimals the tables show (0..3, 1 at first); the person's choice is kept in the settings
    // under this key.
    static constexpr int DefaultDecimals = 1;
    static QString decimalsKey() { return QStringLiteral("scales/decimals"); }
    int decimals() const;
    // The size a saved graph is drawn at: 1 as on the screen, 2 or 3 times that.
    int graphScale() const;

    // Start-up: the header cells of both tables from the interface texts and the numbers of the
    // species scale table. The start-up step then presses SpeedButtonORDINAZIA.
    void applyInterfaceTexts();
    // Open and New: the score store is emptied for rows 0..lastRow, both tables are emptied, the
    // empty graph is drawn, and the next "Рассчитать!" runs the scale refresh again.
    void clearScores(int lastRow);

public slots:
    void SpeedButton6Click();                  // "Рассчитать!"
    void SpeedButtonORDINAZIAClick();          // "Построить графики ординации"
    void SpeedButton4OSVEGITRANENSKOGOClick(); // "Обновить данные экологических шкал"
    void SpeedButtonSaveRAMTABClick();         // "Сохранить таблицу анализа"
    void SpeedButton5Click();                  // "Сохранить график ординации"
    void StrGr_ScESelectCell(int column, int row);
    void StrGr_ScEMouseMove();
    // Pointer movement over the window's page control draws the separator lines too.
    void PageControl1MouseMove();
    void Panel2MouseMove();
    void LstBx_LEGEnter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Progress;

    void buildTopStrip();
    void buildTables();
    void sizeColumnsByShownNumbers();
    void buildGraphPanel();
    QWidget *buildEstimateLegend();
    QWidget *buildGraphOptions();
    // Under the graph: the descriptions left out for want of data and the labels that found no
    // place.
    void showLeftOut(int labelsLeftOut);
    void showExtraFieldItems();
    void decimalsChosen(int decimals);
    void placeLists();
    void fitSplitter();
    void showError(const QString &text);
    bool refresh();
    // The description table changed: rows of descriptions that are gone leave the tables and the
    // graph, and the page says that its numbers are older than the descriptions.
    void descriptionsChanged();
    void followDescriptions();
    void showStaleness();
    // "Рассчитать!" refreshes the scores first when they are not those of the table as it is.
    bool calculationNeedsRefresh() const;
    // Takes the reference files changed on disk, and says so on the tab.
    void takeChangedReference();
    // The graph of a session's tables: drawn on any thread that may read the session, shown on
    // the page's.
    struct Graph
    {
        OrdinationPlot plot;
        QImage image;
        bool drawn = false;
        QString error;
        int labelsLeftOut = 0; // labels that found no place
    };
    static Graph drawGraph(const AnalysisSession &session, const OrdinationChoices &chosen);
    void showGraph(const Graph &graph);
    // "Рассчитать!"'s work and the graph of its result, on a worker thread while the window
    // answers.
    bool calculate(int methodIndex, Graph *graph, QString *error);

    ScalesHost &m_host;
    AnalysisSession m_session;
    Progress *m_progress;
    QImage m_graph;
    // What the graph shows, kept to save it in any format exactly as shown.
    OrdinationPlot m_plot;

    QWidget *Panel2 = nullptr;
    QWidget *Panel10 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QToolButton *SpeedButtonORDINAZIA = nullptr;
    QToolButton *SpeedButton4OSVEGITRANENSKOGO = nullptr;
    QToolButton *SpeedButtonSaveRAMTAB = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    CollapsibleList *ListBoxRamMethod = nullptr;
    CollapsibleList *ListBox4GorizOS = nullptr;
    CollapsibleList *ListBox3VertOS = nullptr;
    CollapsibleList *LstBx_LEG = nullptr;
    CollapsibleList *LstBx_VOr = nullptr;
    ScaleGrid *StrGr_ScE = nullptr;
    ScaleGrid *StrGr_ScD = nullptr;
    QWidget *PanelORDINAZII = nullptr;
    QLabel *Image2RamGraf = nullptr;
    QSplitter *SplitterScales = nullptr;
    QLabel *LabelWeakEstimates = nullptr;
    QLabel *LabelConflictEstimates = nullptr;
    QLabel *LabelStaleResults = nullptr;
    bool m_followPending = false;
    QLabel *LabelGraphNote = nullptr;
    static constexpr int GraphNoteHeight = 16;
    // "ScaleRAM.vlb прочитан заново (12:05)", what and when in its tool tip.
    QLabel *LabelReferenceReloaded = nullptr;
    QSpinBox *SpinBoxDecimals = nullptr;
    QCheckBox *CheckBoxAllLabels = nullptr;
    QCheckBox *CheckBoxFitAxes = nullptr;
    QComboBox *CmbBx_GraphSize = nullptr;
    // True while a calculation runs.
    bool m_calculating = false;
    // Each choice list and the place in the top strip it lies over.
    QList<std::pair<CollapsibleList *, QWidget *>> m_listPlaces;
};

} // namespace verdanta
