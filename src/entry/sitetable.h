#pragma once

#include "entry/entryfield.h"

#include <QAbstractItemDelegate>
#include <QMap>
#include <QWidget>

namespace verdanta {

class EntryComboBox;
class StringGrid;

// The site table of the entry panel: `StrGr_TRR` (36 rows of 16 px, captions in column 0,
// values in column 1) with the boxes laid over its value cells, the three date boxes side by side
// on row 6 and the ten extra-field name boxes over column 0 of rows 26 to 35. Record column c
// (1..26) is site-table row c - 1; 27..36 and 37..46 are the extra fields' values and names.
class SiteTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Rows = 36;
    static constexpr int RowPitch = 16;
    static constexpr int DateRow = 6;

    struct Date
    {
        QString day;
        QString month;
        QString year;
    };
    // The date cell as the commit writes it: day, blank, month, blank, year, each as it stands.
    static QString joinDate(const Date &date);
    // Editing splits the cell at its first and its last blank.
    static Date splitDate(const QString &cell);
    // The year box shows a year without the tab that a year of the list ends with in the
    // record; `loaded` is the year as the edited description held it, kept while unchanged.
    static QString shownYear(const QString &stored);
    static QString storedYear(const QString &shown, const QString &loaded);

    explicit SiteTable(QWidget *parent);

    // The record columns 1 to 46, in column order.
    void addFields(EntryFields &fields);
    // The cancel: every box of the table is emptied; the value cells keep their texts.
    void clearBoxes();
    // A new description: the field and office numbers identify the description they were typed
    // for, so they are emptied; the other value cells are kept for the next plot of a series.
    void clearNumbers();
    // The captions of the value cells that hold a text (the extra fields as "доп. поле k").
    QStringList filledValueCaptions() const;
    // The captions of rows 0 to 25 (interface lines 1 to 26); the caption column widens to show
    // them whole.
    void setCaptions(const QStringList &interfaceLines);
    // The box laid over the value cell of site-table row `row`, or null when the row has none.
    EntryComboBox *boxOnRow(int row) const { return m_rowBoxes.value(row); }
    QList<EntryComboBox *> boxes() const;

    StringGrid *StrGr_TRR;
    EntryComboBox *CmbBx_FRM;
    EntryComboBox *CmbBx_ASS;
    EntryComboBox *CmbBx_PRV;
    EntryComboBox *CmbBx_AVT;
    EntryComboBox *CmbBx_Den;
    EntryComboBox *CmbBx_Mec;
    EntryComboBox *CmbBx_God;
    EntryComboBox *CmbBx_IST;
    EntryComboBox *CmbBx_STR;
    EntryComboBox *CmbBx_REG;
    EntryComboBox *CmbBx_NSP;
    EntryComboBox *CmbBx_OBJ;
    EntryComboBox *CmbBx_SKD;
    EntryComboBox *CmbBx_NTZ;
    EntryComboBox *CmbBx_LAN;
    EntryComboBox *CmbBx_TPO;
    EntryComboBox *CmbBx_VZD;
    EntryComboBox *CmbBx_TPV;
    EntryComboBox *CmbBx_VLA;
    EntryComboBox *CmbBx_OBL;
    // Extra field names k = 1..10: CmbBx_KR1 .. CmbBx_KR9, CmbBx_KR0.
    QList<EntryComboBox *> extraNameBoxes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Tab and Shift+Tab walk the table row by row, through each row's box or value cell (the
    // date's three boxes, an extra field's name box before its value), never into a cell that a
    // box covers.
    struct Stop
    {
        EntryComboBox *box = nullptr; // null: the value cell of `row`
        int row = 0;
    };
    QList<Stop> tabStops() const;
    int stopOf(const QObject *watched) const;
    void focusStop(int index, Qt::FocusReason reason);
    // After a Tab from an open cell editor the grid has moved on by itself: from a cell that a
    // box covers the focus goes to the box.
    void afterEditorTab(QAbstractItemDelegate::EndEditHint hint);
    EntryComboBox *overValue(int row, const char *name);
    void placeBoxes();

    QMap<int, EntryComboBox *> m_rowBoxes;
    QString m_loadedYear;
};

} // namespace verdanta
