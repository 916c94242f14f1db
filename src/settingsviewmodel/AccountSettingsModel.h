#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class SettingsSession;

// The account page of the settings sheet: the account deletion with its
// confirmation and its error alert. The confirmation names the account it
// deletes and, while an organization is in use, says that the whole account
// goes, not only the organization.
class AccountSettingsModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool showDeleteConfirmation READ showDeleteConfirmation WRITE setShowDeleteConfirmation NOTIFY changed)
  Q_PROPERTY(bool showDeleteError READ showDeleteError WRITE setShowDeleteError NOTIFY changed)
  Q_PROPERTY(QString deleteErrorMessage READ deleteErrorMessage NOTIFY changed)
  Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY changed)
  Q_PROPERTY(QString deleteConfirmationMessage READ deleteConfirmationMessage NOTIFY changed)
 public:
  explicit AccountSettingsModel(SettingsSession& session, QObject* parent = nullptr);

  bool showDeleteConfirmation() const { return showDeleteConfirmation_; }
  void setShowDeleteConfirmation(bool on);
  bool showDeleteError() const { return showDeleteError_; }
  void setShowDeleteError(bool on);
  QString deleteErrorMessage() const { return deleteErrorMessage_; }
  bool isDeleting() const { return isDeleting_; }
  QString deleteConfirmationMessage() const;

  QCoro::Task<void> performDeleteAccount();
  // The confirmation's "Удалить аккаунт".
  Q_INVOKABLE void confirmDelete();

  // The text shown for a failed deletion.
  static QString deleteFailureText(const std::exception& error);
  // The "message" string of a JSON object body; none otherwise.
  static std::optional<QString> extractMessage(const std::optional<QString>& body);

 Q_SIGNALS:
  void changed();
  // The account is gone: the page closes.
  void dismissRequested();

 private:
  QPointer<SettingsSession> session_;
  bool showDeleteConfirmation_ = false;
  bool showDeleteError_ = false;
  QString deleteErrorMessage_;
  bool isDeleting_ = false;
};

}  // namespace zorva
