#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QDialogButtonBox;
class QLineEdit;
class QRadioButton;
class QSettings;

namespace verdanta {

// What a Darwin Core Archive says about itself: its title, its creator and its licence, one of
// the three GBIF accepts ("cc0", "cc-by", "cc-by-nc").
struct DwcaChoice
{
    QString title;
    QString creator;
    QString licenceKey;

    // As last chosen, from the settings ("dwca/title", "dwca/creator", "dwca/licence").
    static DwcaChoice remembered(const QSettings &settings);
    void remember(QSettings &settings) const;
};

// The one small dialog of "Экспорт" → Darwin Core Archive. No licence is chosen for the person:
// OK stays disabled until they choose one, and until the title and the creator are given.
class DwcaDialog : public QDialog
{
    Q_OBJECT
public:
    // `suggested` fills what nothing remembered fills: the title from the file names, the
    // creator from the descriptions' authors.
    DwcaDialog(const DwcaChoice &remembered, const DwcaChoice &suggested, QWidget *parent = nullptr);

    DwcaChoice choice() const;
    static QStringList licenceKeys();

    QLineEdit *EditDwcaTitle;
    QLineEdit *EditDwcaCreator;
    QRadioButton *RadioLicenceCc0;
    QRadioButton *RadioLicenceCcBy;
    QRadioButton *RadioLicenceCcByNc;
    QDialogButtonBox *ButtonsDwca;

private:
    void updateOk();

    QButtonGroup *m_licences;
};

} // namespace verdanta
