#pragma once

class QCoreApplication;

namespace verdanta {

// Qt's own texts (file dialogs, standard buttons, the overwrite question, Qt's error messages)
// in Russian, as the rest of the programs speak, whatever the user's locale: "qtbase_ru" from
// Qt's translations folder (Debian: qt6-translations-l10n). Returns false, and leaves Qt's
// English, when the file is not there.
bool installQtTranslations(QCoreApplication &app);

} // namespace verdanta
