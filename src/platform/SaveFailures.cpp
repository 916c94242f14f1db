/*
 * Turns the errno of a failed save into a Russian sentence for the user, a fixed opening with a
 * cause added for the codes one switch knows; the logging function returns the silent one's text,
 * so both word a code alike.
 */
#include "platform/SaveFailures.h"

#include "platform/Log.h"
#include "platform/PrivateFiles.h"

#include <cerrno>
#include <cstring>

namespace zorva {

QString saveFailureText(const FileError& error, const QString& component) {
  // strerror(0) would log a success text, so code 0 gets its own words.
  logLine(u"❌ [%1] The file could not be written: %2", component,
          error.code() != 0 ? QString::fromLocal8Bit(std::strerror(error.code())) : QStringLiteral("unknown reason"));
  return saveFailureMessage(error.code());
}

QString saveFailureMessage(int code) {
  const QString failed = QStringLiteral("Не удалось сохранить файл");
  // Code 0 and unlisted codes get the bare sentence.
  switch (code) {
    case EACCES:
    case EPERM:
      return failed + QStringLiteral(": нет прав на запись в эту папку");
    case EROFS:
      return failed + QStringLiteral(": диск доступен только для чтения");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past what the file system (or the user's limit) lets one file grow to
      return failed + QStringLiteral(": на диске нет места");
    case ENOENT:
    case ENOTDIR:
      return failed + QStringLiteral(": папка не найдена");
    case EISDIR:
      return failed + QStringLiteral(": под этим именем уже есть папка");
    case ENAMETOOLONG:
      return failed + QStringLiteral(": слишком длинное имя");
    default:
      return failed;
  }
}

}  // namespace zorva
