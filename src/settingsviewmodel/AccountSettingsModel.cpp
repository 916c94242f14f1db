/*
 * Runs the deletion of the user's account and supplies the texts around it. confirmDelete closes
 * the confirmation and starts performDeleteAccount, which awaits the session and then either
 * raises the error alert with a text from deleteFailureText or asks the page to close. State
 * changes are announced through the single signal changed, so a view reads the properties again
 * after it.
 */
#include "settingsviewmodel/AccountSettingsModel.h"

#include "api/APIError.h"
#include "platform/Log.h"
#include "settingsviewmodel/SettingsSession.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zorva {

AccountSettingsModel::AccountSettingsModel(SettingsSession& session, QObject* parent)
    : QObject(parent), session_(&session) {
  // The confirmation text is built from the session's user and organization, so a session change
  // must make views read it again.
  connect(&session, &SettingsSession::changed, this, &AccountSettingsModel::changed);
}

void AccountSettingsModel::setShowDeleteConfirmation(bool on) {
  if (on == showDeleteConfirmation_) return;
  showDeleteConfirmation_ = on;
  Q_EMIT changed();
}

void AccountSettingsModel::setShowDeleteError(bool on) {
  if (on == showDeleteError_) return;
  showDeleteError_ = on;
  Q_EMIT changed();
}

QString AccountSettingsModel::deleteConfirmationMessage() const {
  QString text = QStringLiteral("Все ваши данные, чаты и история будут удалены безвозвратно. Это действие нельзя отменить.");
  if (!session_ || !session_->user()) return text;
  if (const auto email = session_->user()->email) text = QStringLiteral("Аккаунт %1 будет удалён. ").arg(*email) + text;
  if (const auto active = session_->activeOrganization())
    text += QStringLiteral(" Удаляется весь аккаунт, а не только доступ к организации «%1».").arg(active->organizationName());
  return text;
}

std::optional<QString> AccountSettingsModel::extractMessage(const std::optional<QString>& body) {
  if (!body) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(body->toUtf8(), &error);
  // A body that is not valid JSON, or whose top level is an array, gives no message, and the
  // caller falls back to its fixed text.
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonValue message = doc.object().value(QStringLiteral("message"));
  if (!message.isString()) return std::nullopt;
  return message.toString();
}

QString AccountSettingsModel::deleteFailureText(const std::exception& error) {
  const auto* api = dynamic_cast<const APIError*>(&error);
  if (!api) return QStringLiteral("Не удалось удалить аккаунт. Проверьте подключение к интернету.");
  if (api->kind() == APIError::Kind::serverError)
    return extractMessage(api->body()).value_or(QStringLiteral("Произошла ошибка. Попробуйте позже."));
  return QStringLiteral("Не удалось удалить аккаунт. Попробуйте позже.");
}

void AccountSettingsModel::confirmDelete() {
  setShowDeleteConfirmation(false);
  // The task sets isDeleting_ before it first suspends, so a second confirmation during the
  // request starts nothing.
  if (!isDeleting_) performDeleteAccount();
}

QCoro::Task<void> AccountSettingsModel::performDeleteAccount() {
  QPointer<AccountSettingsModel> self(this);
  QPointer<SettingsSession> session(session_);
  if (!session) co_return;
  isDeleting_ = true;
  Q_EMIT changed();
  std::optional<QString> failure;
  try {
    co_await session->deleteAccount();
  } catch (const std::exception& e) {
    failure = deleteFailureText(e);
  }
  // The model may be destroyed while the request runs; its members may be touched only after this
  // check.
  if (!self) co_return;
  if (failure) {
    logLine(QStringLiteral("❌ [AccountSettings] Deleting the account failed"));
    deleteErrorMessage_ = *failure;
    showDeleteError_ = true;
    isDeleting_ = false;
    co_return Q_EMIT changed();
  }
  Q_EMIT dismissRequested();
  isDeleting_ = false;
  Q_EMIT changed();
}

}  // namespace zorva
