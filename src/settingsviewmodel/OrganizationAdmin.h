#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class APIClient;
class Clock;
class SettingsSession;

// The organization operations of the settings window and what they report:
// a busy flag per long operation, one result-or-error text
// (`orgActionMessage`; `createOrgError` for creation) and the texts of the
// create and invite sheets. Each operation is started by a view and awaited by
// nothing; after a successful change it refreshes the user record, which
// brings the change to every page. The saved mark and the invite sheet go
// away 2 seconds after their operation has finished (on the injected clock).
class OrganizationAdmin : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isSavingOrgName READ isSavingOrgName NOTIFY changed)
  Q_PROPERTY(bool orgNameSaved READ orgNameSaved NOTIFY changed)
  Q_PROPERTY(bool isDeletingOrg READ isDeletingOrg NOTIFY changed)
  Q_PROPERTY(QString orgActionMessage READ orgActionMessageText NOTIFY changed)
  Q_PROPERTY(bool hasOrgActionMessage READ hasOrgActionMessage NOTIFY changed)
  Q_PROPERTY(bool orgActionMessageIsError READ orgActionMessageIsError NOTIFY changed)
  // The invite sheet.
  Q_PROPERTY(QString inviteEmails READ inviteEmails WRITE setInviteEmails NOTIFY changed)
  Q_PROPERTY(int inviteAddressCount READ inviteAddressCount NOTIFY changed)
  Q_PROPERTY(bool isInviting READ isInviting NOTIFY changed)
  Q_PROPERTY(bool showInviteSheet READ showInviteSheet WRITE setShowInviteSheet NOTIFY changed)
  Q_PROPERTY(bool canSendInvites READ canSendInvites NOTIFY changed)
  // The create sheet.
  Q_PROPERTY(QString newOrgName READ newOrgName WRITE setNewOrgName NOTIFY changed)
  Q_PROPERTY(QString newOrgDescription READ newOrgDescription WRITE setNewOrgDescription NOTIFY changed)
  Q_PROPERTY(bool isCreatingOrg READ isCreatingOrg NOTIFY changed)
  Q_PROPERTY(QString createOrgError READ createOrgErrorText NOTIFY changed)
  Q_PROPERTY(bool showCreateOrgSheet READ showCreateOrgSheet WRITE setShowCreateOrgSheet NOTIFY changed)
  Q_PROPERTY(bool canCreateOrg READ canCreateOrg NOTIFY changed)

 public:
  OrganizationAdmin(APIClient& api, SettingsSession& session, Clock& clock, QObject* parent = nullptr);

  bool isSavingOrgName() const { return isSavingOrgName_; }
  bool orgNameSaved() const { return orgNameSaved_; }
  bool isDeletingOrg() const { return isDeletingOrg_; }
  const std::optional<QString>& orgActionMessage() const { return orgActionMessage_; }
  QString orgActionMessageText() const { return orgActionMessage_.value_or(QString()); }
  bool hasOrgActionMessage() const { return orgActionMessage_.has_value(); }
  bool orgActionMessageIsError() const;
  QString inviteEmails() const { return inviteEmails_; }
  void setInviteEmails(const QString& text);
  int inviteAddressCount() const { return inviteAddressCount_; }
  bool isInviting() const { return isInviting_; }
  bool showInviteSheet() const { return showInviteSheet_; }
  void setShowInviteSheet(bool on);
  bool canSendInvites() const { return inviteAddressCount_ > 0 && !isInviting_; }
  QString newOrgName() const { return newOrgName_; }
  void setNewOrgName(const QString& text);
  QString newOrgDescription() const { return newOrgDescription_; }
  void setNewOrgDescription(const QString& text);
  bool isCreatingOrg() const { return isCreatingOrg_; }
  const std::optional<QString>& createOrgError() const { return createOrgError_; }
  QString createOrgErrorText() const { return createOrgError_.value_or(QString()); }
  bool showCreateOrgSheet() const { return showCreateOrgSheet_; }
  void setShowCreateOrgSheet(bool on);
  bool canCreateOrg() const;

  // The operations; each ends with its state written, never throws.
  QCoro::Task<void> saveOrgName(QString orgId, QString editingName);
  QCoro::Task<void> deleteOrganization();
  QCoro::Task<void> createOrganization();
  QCoro::Task<void> inviteMembers(QString orgId);
  QCoro::Task<void> resendInvite(QString orgId, QString memberId);
  QCoro::Task<void> changeMemberRole(QString orgId, QString memberId, QString roleRaw);
  QCoro::Task<void> removeMember(QString orgId, QString memberId);

  // For views: start an operation without awaiting it.
  Q_INVOKABLE void startSaveOrgName(const QString& orgId, const QString& editingName);
  Q_INVOKABLE void startDeleteOrganization();
  Q_INVOKABLE void startCreateOrganization();
  // The invite sheet's send button: the current organization, when there is one.
  Q_INVOKABLE void startInviteToCurrent();
  Q_INVOKABLE void startResendInvite(const QString& orgId, const QString& memberId);
  Q_INVOKABLE void startChangeMemberRole(const QString& orgId, const QString& memberId, const QString& roleRaw);
  Q_INVOKABLE void startRemoveMember(const QString& orgId, const QString& memberId);
  // The invite sheet's "Отмена": its text and the message go, the sheet closes.
  Q_INVOKABLE void cancelInvite();

 Q_SIGNALS:
  void changed();
  // A rename succeeded: the name field gives up the focus.
  void orgNameFieldUnfocusRequested();
  // The current organization was deleted: the window shows the account page.
  void organizationDeleted();

 private:
  void setMessage(std::optional<QString> text);
  void notify() { Q_EMIT changed(); }

  APIClient& api_;
  QPointer<SettingsSession> session_;
  Clock& clock_;
  bool isSavingOrgName_ = false;
  bool orgNameSaved_ = false;
  bool isDeletingOrg_ = false;
  std::optional<QString> orgActionMessage_;
  QString inviteEmails_;
  int inviteAddressCount_ = 0;
  bool isInviting_ = false;
  bool showInviteSheet_ = false;
  QString newOrgName_;
  QString newOrgDescription_;
  bool isCreatingOrg_ = false;
  std::optional<QString> createOrgError_;
  bool showCreateOrgSheet_ = false;
};

}  // namespace zorva
