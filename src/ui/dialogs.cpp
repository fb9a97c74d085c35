#include "ui/dialogs.h"

#include "ui/ticklistdialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>

namespace verdanta {
namespace {

QMessageBox::Icon toQt(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information: return QMessageBox::Information;
    case Dialogs::Icon::Warning: return QMessageBox::Warning;
    case Dialogs::Icon::Critical: return QMessageBox::Critical;
    case Dialogs::Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toQt(Dialogs::Button button)
{
    switch (button) {
    case Dialogs::Button::Ok: return QMessageBox::Ok;
    case Dialogs::Button::Yes: return QMessageBox::Yes;
    case Dialogs::Button::No: return QMessageBox::No;
    case Dialogs::Button::Cancel: return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

void prepare(QFileDialog &dialog, const FileDialogOptions &options)
{
    dialog.setWindowTitle(options.title);
    dialog.setNameFilters(options.filters);
    dialog.setDefaultSuffix(options.defaultSuffix);
    if (!options.directory.isEmpty())
        dialog.setDirectory(options.directory);
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);
}

// The one extension of a filter such as "CSV для R и таблиц (*.csv)"; empty for a filter of
// several patterns.
QString singleSuffixOf(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.(\\w+)\\)$"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Message texts carry names and cells from files. Left to guess, the box would take a text with
// markup for rich text, and an <img> in a cell would make it read any local file (a pipe hangs
// the window for good).
void showsPlainText(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
}

} // namespace

void QtDialogs::message(QWidget *parent, const QString &title, const QString &text, Icon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent);
    showsPlainText(box);
    box.exec();
}

Dialogs::Button QtDialogs::question(QWidget *parent, const QString &title, const QString &text, int buttons,
                                    Button defaultAnswer, Icon icon)
{
    QMessageBox::StandardButtons qtButtons;
    if (buttons & int(Button::Ok)) qtButtons |= QMessageBox::Ok;
    if (buttons & int(Button::Yes)) qtButtons |= QMessageBox::Yes;
    if (buttons & int(Button::No)) qtButtons |= QMessageBox::No;
    if (buttons & int(Button::Cancel)) qtButtons |= QMessageBox::Cancel;
    QMessageBox box(toQt(icon), title, text, qtButtons, parent);
    showsPlainText(box);
    // Left to itself the box makes its first button ("Да") the default.
    box.setDefaultButton(toQt(defaultAnswer));
    switch (box.exec()) {
    case QMessageBox::Ok: return Button::Ok;
    case QMessageBox::Yes: return Button::Yes;
    case QMessageBox::No: return Button::No;
    default: return Button::Cancel;
    }
}

bool QtDialogs::confirmTicks(QWidget *parent, TickList *list)
{
    TickListDialog dialog(*list, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *list = dialog.list();
    return true;
}

QString QtDialogs::openFileName(QWidget *parent, const FileDialogOptions &options)
{
    QFileDialog dialog(parent);
    prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::saveFileName(QWidget *parent, const FileDialogOptions &options)
{
    QFileDialog dialog(parent);
    prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
    // A name typed without an extension takes the one of the chosen file type, so that the file
    // is written in the form the user chose.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &options](const QString &filter) {
        const QString suffix = singleSuffixOf(filter);
        dialog.setDefaultSuffix(suffix.isEmpty() ? options.defaultSuffix : suffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void QtDialogs::beep()
{
    QApplication::beep();
}

bool QtDialogs::startDetached(const QString &program)
{
    return QProcess::startDetached(program, {});
}

bool QtDialogs::form(QWidget *parent, QDialog &dialog)
{
    if (parent && dialog.parentWidget() != parent)
        dialog.setParent(parent, dialog.windowFlags());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace verdanta
