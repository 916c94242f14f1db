#pragma once

#include <QString>

namespace zorva {

class FileError;

// What the user is told when a file they chose could not be written: "Не
// удалось сохранить файл", with the reason where the system gave one they
// can act on ("нет прав на запись в эту папку", "на диске нет места"). The
// failure is logged too, with the system's reason and without the path.
// Safe to call off the UI thread.
QString saveFailureText(const FileError& error, const QString& component);

// The same text for the system's reason `code` (an errno, 0 for none), with
// nothing logged.
QString saveFailureMessage(int code);

}  // namespace zorva
