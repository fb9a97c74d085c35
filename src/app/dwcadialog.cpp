/*
 * Asks for the title, creator and licence of a Darwin Core Archive and keeps the answers between
 * runs. A DwcaChoice carries the three values: remembered() reads them from the settings, the
 * dialog starts from them, choice() returns them as edited, and remember() stores them. A licence
 * is tied to its radio button by its position in licenceKeys(), and OK stays disabled until all
 * three values are present.
 */
#include "app/dwcadialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

namespace verdanta {

// A missing entry reads as an empty string, which makes the dialog fall back to its suggestion for
// the title or creator.
DwcaChoice DwcaChoice::remembered(const QSettings &settings)
{
    DwcaChoice c;
    c.title = settings.value(QStringLiteral("dwca/title")).toString();
    c.creator = settings.value(QStringLiteral("dwca/creator")).toString();
    const QString key = settings.value(QStringLiteral("dwca/licence")).toString();
    // Only a key the dialog offers is taken back: a settings file is outside input.
    if (DwcaDialog::licenceKeys().contains(key))
        c.licenceKey = key;
    return c;
}

// The setting names must match those in remembered(). Nothing is checked here; the licence is
// tested when it is read back.
void DwcaChoice::remember(QSettings &settings) const
{
    settings.setValue(QStringLiteral("dwca/title"), title);
    settings.setValue(QStringLiteral("dwca/creator"), creator);
    settings.setValue(QStringLiteral("dwca/licence"), licenceKey);
}

// The order gives the ids of the radio buttons, so a new key needs a button at the same place in
// the constructor's list. The keys are also stored in the settings: a renamed one would no longer
// be recognised there.
QStringList DwcaDialog::licenceKeys()
{
    return {QStringLiteral("cc0"), QStringLiteral("cc-by"), QStringLiteral("cc-by-nc")};
}

// Each text falls back on its own: a remembered title stays even when the creator has to come from
// `suggested`. The licence is taken from `remembered` alone, so a suggested one has no effect.
DwcaDialog::DwcaDialog(const DwcaChoice &remembered, const DwcaChoice &suggested, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DwcaDialog"));
    setWindowTitle(QStringLiteral("Мирвела // Darwin Core Archive"));

    EditDwcaTitle = new QLineEdit(remembered.title.isEmpty() ? suggested.title : remembered.title, this);
    EditDwcaTitle->setObjectName(QStringLiteral("EditDwcaTitle"));
    EditDwcaCreator = new QLineEdit(remembered.creator.isEmpty() ? suggested.creator : remembered.creator, this);
    EditDwcaCreator->setObjectName(QStringLiteral("EditDwcaCreator"));
    for (QLineEdit *edit : {EditDwcaTitle, EditDwcaCreator}) {
        edit->setMinimumWidth(360);
        edit->setCursorPosition(0);
    }

    const auto radio = [this](const char *name, const QString &text) {
        auto *r = new QRadioButton(text, this);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    RadioLicenceCc0 = radio("RadioLicenceCc0", QStringLiteral("CC0 1.0 - общественное достояние, без условий"));
    RadioLicenceCcBy = radio("RadioLicenceCcBy", QStringLiteral("CC BY 4.0 - с указанием авторства"));
    RadioLicenceCcByNc =
        radio("RadioLicenceCcByNc", QStringLiteral("CC BY-NC 4.0 - с указанием авторства, не для коммерческого использования"));
    // Makes the buttons exclusive and numbers them; placing them is left to the layout below.
    m_licences = new QButtonGroup(this);
    const QList<QRadioButton *> radios = {RadioLicenceCc0, RadioLicenceCcBy, RadioLicenceCcByNc};
    for (int i = 0; i < radios.size(); ++i) {
        m_licences->addButton(radios[i], i);
        // A remembered "cc-by" checks the second button, id 1. An empty key matches none, so the
        // person has to pick a licence.
        radios[i]->setChecked(licenceKeys()[i] == remembered.licenceKey);
    }

    ButtonsDwca = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ButtonsDwca->setObjectName(QStringLiteral("ButtonsDwca"));
    ButtonsDwca->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Записать"));
    ButtonsDwca->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(ButtonsDwca, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ButtonsDwca, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Название набора:"), EditDwcaTitle);
    form->addRow(QStringLiteral("Автор набора:"), EditDwcaCreator);
    auto *licences = new QVBoxLayout;
    for (QRadioButton *r : radios)
        licences->addWidget(r);
    form->addRow(QStringLiteral("Лицензия:"), licences);
    auto *hint = new QLabel(QStringLiteral("GBIF принимает данные только под одной из этих трёх лицензий."), this);
    hint->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(ButtonsDwca);

    // Connected after the fields have their first values, so the direct call below sets the
    // initial state of OK.
    connect(m_licences, &QButtonGroup::idToggled, this, &DwcaDialog::updateOk);
    connect(EditDwcaTitle, &QLineEdit::textChanged, this, &DwcaDialog::updateOk);
    connect(EditDwcaCreator, &QLineEdit::textChanged, this, &DwcaDialog::updateOk);
    updateOk();
}

// With no button checked the id is -1 and the key comes back empty; id 2 gives "cc-by-nc".
DwcaChoice DwcaDialog::choice() const
{
    const int id = m_licences->checkedId();
    return {EditDwcaTitle->text().trimmed(), EditDwcaCreator->text().trimmed(),
            id >= 0 ? licenceKeys().value(id) : QString()};
}

// Judges the trimmed values that choice() hands out, so a title of blanks alone keeps OK disabled.
void DwcaDialog::updateOk()
{
    const DwcaChoice c = choice();
    ButtonsDwca->button(QDialogButtonBox::Ok)->setEnabled(!c.title.isEmpty() && !c.creator.isEmpty()
                                                          && !c.licenceKey.isEmpty());
}

} // namespace verdanta
