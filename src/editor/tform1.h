#pragma once

#include "store/stringtable.h"
#include "ui/dialogs.h"

#include <QMainWindow>

class QAction;
class QMenuBar;
class QPlainTextEdit;
class QToolButton;

namespace verdanta {
class StringGrid;
class StringTableModel;
}

namespace verdanta::ambitor {

// Ambitor's one window: the scale library table, the help text beside it and the menu
// "Открыть", "Сохранить", "Справка".
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int TableRows = 100000;
    static constexpr int MemoLeft = 960;
    static constexpr int MemoWidth = 457;
    static const QList<int> &columnWidths();

    explicit TForm1(Dialogs &dialogs, QWidget *parent = nullptr);
    ~TForm1() override;

    StringTable &table() { return m_table; }
    StringTableModel *model() const { return m_model; }

    StringGrid *StringGrid1;
    QPlainTextEdit *Memo1;
    // In the help's top right corner: closes it, as Esc in it does.
    QToolButton *ButtonCloseHelp;
    QMenuBar *MainMenu1;
    QAction *N1;
    QAction *N2;
    QAction *N3;
    FileDialogOptions OpenDialog1;
    FileDialogOptions SaveDialog1;

    // Open without the dialog: reads `path` into the table as "Открыть" does (the program's file
    // argument comes here).
    void openFile(const QString &path);
    // The library last opened or saved; the dialogs start at it.
    QString currentFileName() const { return m_fileName; }

public slots:
    void N1Click();
    void N2Click();
    void N3Click();
    void closeHelp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FileDialogOptions atCurrentFile(FileDialogOptions options) const;
    // Characters Windows-1251 lacks become '?' in the file: the person sees which cells and what
    // they would hold, and may go back. True when the save may go on.
    bool acceptCharactersOutsideCp1251();
    void resetTable();
    void placeMemo();

    Dialogs &m_dialogs;
    StringTable m_table;
    StringTableModel *m_model;
    QWidget *m_area;
    QString m_fileName;
    bool m_helpShown = false;
};

} // namespace verdanta::ambitor
