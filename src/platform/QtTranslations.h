#pragma once

class QCoreApplication;

namespace zorva {

// Qt's own texts in Russian, as the rest of the app: the stock buttons and
// messages of Qt's dialogs (from Qt's translations, when installed) and the
// two labels of Qt's own file dialog, which those translations lack; and the
// Russian way of writing numbers, sizes and dates as Qt's default. Call
// once, after the application object exists and before any window.
void installQtTranslations(QCoreApplication& app);

}  // namespace zorva
