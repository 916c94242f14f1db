/*
 * Turns a failed installation into the one Russian line the user reads. A thrown exception is
 * first sorted into an InstallFailure with a detail number, then reasonText words it, and
 * failureText puts the beginning for a first installation or an update in front. What the detail
 * means depends on the failure: downloadReason reads it as curl's exit status, sizeText as a byte
 * count, and the other reasons ignore it.
 */
#include "agent/RuntimeInstallFailure.h"

#include "agent/AgentUpdater.h"
#include "api/APIError.h"
#include "json/Json.h"
#include "platform/PrivateFiles.h"

namespace zorva::runtimeinstall {

namespace {

// A byte limit as the user reads it: "4 ГБ", "1 МБ".
QString sizeText(qint64 bytes) {
  constexpr qint64 mib = 1024 * 1024;
  constexpr qint64 gib = 1024 * mib;
  // Whole gibibytes go without a fraction: 4294967296 gives "4 ГБ", while 1610612736 falls to the
  // next case and gives "1,5 ГБ".
  if (bytes >= gib && bytes % gib == 0) return QString::number(bytes / gib) + QStringLiteral(" ГБ");
  if (bytes >= gib)
    return QString::number(double(bytes) / double(gib), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" ГБ");
  // Adding half a mebibyte rounds to the nearest: 1572864 bytes, one and a half, gives "2 МБ".
  if (bytes >= mib) return QString::number((bytes + mib / 2) / mib) + QStringLiteral(" МБ");
  return QString::number(bytes) + QStringLiteral(" байт");
}

// curl's exit statuses that a user can act on; the rest by number.
QString downloadReason(qint64 status) {
  switch (status) {
    // Exit statuses are not negative, so -1 is free to stand for a process that did not start.
    case -1: return QStringLiteral("не удалось запустить curl");
    case 5:
    case 6: return QStringLiteral("сервер загрузки не найден");
    case 7: return QStringLiteral("не удалось подключиться к серверу загрузки");
    case 22: return QStringLiteral("сервер загрузки ответил ошибкой");
    case 23: return QStringLiteral("не удалось записать архив на диск");
    case 28: return QStringLiteral("загрузка остановилась: сервер не отвечает");
    case 18:
    case 52:
    case 56: return QStringLiteral("соединение прервалось во время загрузки");
    case 35:
    case 51:
    case 58:
    case 60: return QStringLiteral("не удалось установить защищённое соединение");
    case 47: return QStringLiteral("слишком много перенаправлений");
    case 63: return QStringLiteral("архив больше допустимого размера");
    // The number stays in the text, so a status without words of its own can still be told apart.
    default: return QStringLiteral("ошибка скачивания (код %1)").arg(status);
  }
}

}  // namespace

QString reasonText(InstallFailure failure, qint64 detail) {
  // There is no default, so a compiler that checks enum switches can point out a new
  // InstallFailure left without words. `other` leaves the switch for the general text below.
  switch (failure) {
    case InstallFailure::badAddress: return QStringLiteral("неверный адрес загрузки");
    case InstallFailure::versionUnavailable: return QStringLiteral("нет связи с сервером");
    case InstallFailure::badVersionReply: return QStringLiteral("сервер прислал непонятный ответ");
    case InstallFailure::busy: return QStringLiteral("установка уже выполняется");
    case InstallFailure::download: return downloadReason(detail);
    case InstallFailure::digestMismatch: return QStringLiteral("архив повреждён: контрольная сумма не совпадает");
    case InstallFailure::unreadableArchive: return QStringLiteral("архив повреждён или не является архивом");
    case InstallFailure::memberOutside: return QStringLiteral("архив содержит файл за пределами папки");
    case InstallFailure::linkOutside: return QStringLiteral("архив содержит ссылку за пределы папки");
    case InstallFailure::refusedKind: return QStringLiteral("архив содержит недопустимый тип файла");
    case InstallFailure::archiveTooLarge: return QStringLiteral("архив больше ") + sizeText(detail);
    case InstallFailure::tooManyMembers: return QStringLiteral("в архиве слишком много файлов");
    case InstallFailure::noSpace: return QStringLiteral("на диске недостаточно места");
    case InstallFailure::unpackFailed: return QStringLiteral("не удалось распаковать архив");
    case InstallFailure::incompleteBundle: return QStringLiteral("в архиве нет среды выполнения агента");
    case InstallFailure::filesNotWritten: return QStringLiteral("не удалось записать файлы агента");
    case InstallFailure::other: break;
  }
  return QStringLiteral("непредвиденная ошибка");
}

QString failureText(bool firstInstall, InstallFailure failure, qint64 detail) {
  return (firstInstall ? QStringLiteral("Не удалось установить агента: ") : QStringLiteral("Не удалось обновить агента: ")) +
         reasonText(failure, detail);
}

QString failureText(bool firstInstall, std::exception_ptr failure) {
  try {
    // rethrow_exception must not be given null. A null pointer skips it, throws nothing and ends
    // in the general text at the bottom.
    if (failure) std::rethrow_exception(failure);
  } catch (const AgentUpdaterError& error) {
    // The failure and its detail are taken over as thrown. The branches below pass no detail, and
    // the reasons they pick do not use one.
    return failureText(firstInstall, error.failure(), error.detail());
  } catch (const TransportError&) {
    return failureText(firstInstall, InstallFailure::versionUnavailable);
  } catch (const APIError&) {
    return failureText(firstInstall, InstallFailure::versionUnavailable);
  } catch (const json::DecodeError&) {
    return failureText(firstInstall, InstallFailure::badVersionReply);
  } catch (const FileError&) {
    return failureText(firstInstall, InstallFailure::filesNotWritten);
  } catch (...) {
  }
  return failureText(firstInstall, InstallFailure::other);
}

}  // namespace zorva::runtimeinstall
