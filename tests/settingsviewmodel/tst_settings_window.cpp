/*
 * Runs the settings window's models against a local test server and checks their state, the texts
 * they show and the requests they send. One fixture is shared by the whole class: it starts
 * listening once, a test that needs a signed-in user starts it with a role and a current
 * organization, and it is stopped after each test. Actions go in through the window model, the
 * organization admin or the sign-in object, and results are read back from list models, signals
 * and the server's request log. Timed effects are driven by the fixture's manual clock, while
 * network replies are awaited in a spinning event loop. The stored defaults and the media cache
 * folder outlive a single test, so tests that depend on them clear their part first.
 */
#include "SettingsTestSupport.h"

#include "cache/DataCacheManager.h"
#include "media/MediaCaches.h"
#include "settingsviewmodel/AccountRowsModel.h"
#include "settingsviewmodel/AccountSettingsModel.h"
#include "chatviewmodel/ChatViewModel.h"
#include "chatviewmodel/ModelCatalogue.h"
#include "settingsviewmodel/ModelsSettingsModel.h"
#include "settingsviewmodel/SettingsRules.h"
#include "settingsviewmodel/OrganizationMembersModel.h"
#include "settingsviewmodel/SettingsSidebarModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <cstdlib>

using namespace zorva;

namespace {

// Reads one role from all rows as text, so booleans come out as "true" and "false" and can be
// compared as string lists. A role name the model does not have makes key() return 0, which is
// Qt::DisplayRole, so a misspelt name shows up as wrong texts and not as an error.
QStringList column(const QAbstractItemModel& model, const QByteArray& role) {
  const int r = model.roleNames().key(role);
  QStringList out;
  for (int i = 0; i < model.rowCount(); ++i) out << model.index(i, 0).data(r).toString();
  return out;
}

}  // namespace

class SettingsWindowTest : public QObject {
  Q_OBJECT
  test::SettingsFixture f;

 private Q_SLOTS:
  // If this check fails, QtTest runs none of the test functions, so no test has to check for a
  // listening server itself.
  void initTestCase() { QVERIFY(f.listen()); }
  // QtTest calls this after each test function and each data row, also after a failure. It follows
  // tests such as modelIcons that never call start(), so stop() has to cope with that.
  void cleanup() { f.stop(); }

  // An empty "current" stands for the personal account. "titles" lists the whole sidebar in order,
  // including the rows that are not pages.
  void sidebarByRole_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("titles");
    // These six pages are present whatever the role. The row count of 6 expected in
    // deleteOrganization and logout is this list, so a new personal page changes those tests too.
    const QStringList personal{"Основные", "Внешний вид", "Аккаунт", "О приложении", "Агент", "Диктовка"};
    QTest::newRow("personal") << "OWNER" << "" << "Команда" << personal;
    // The organization part adds a row with an empty title, then the name in capitals as a
    // heading, then the pages. For an owner this makes 6 + 4 = 10 rows.
    QTest::newRow("owner") << "OWNER" << "org-1" << "Команда"
                           << personal + QStringList{"", "КОМАНДА", "Настройки орг.", "Люди & Кредиты"};
    QTest::newRow("admin") << "ADMIN" << "org-1" << "Команда"
                           << personal + QStringList{"", "КОМАНДА", "Настройки орг.", "Люди & Кредиты"};
    // A plain member gets the people page but not the organization settings, so 6 + 3 = 9 rows.
    QTest::newRow("member") << "MEMBER" << "org-1" << "Команда" << personal + QStringList{"", "КОМАНДА", "Люди & Кредиты"};
    // Without a name the heading falls back to a general word, so it is not left blank.
    QTest::newRow("empty name") << "MEMBER" << "org-1" << "" << personal + QStringList{"", "ОРГАНИЗАЦИЯ", "Люди & Кредиты"};
    // Being current is not enough: org-3 brings no organization pages here, even with the owner
    // role passed to start().
    QTest::newRow("invited only") << "OWNER" << "org-3" << "Команда" << personal;
  }
  // The organization pages follow the role in the current organization.
  void sidebarByRole() {
    QFETCH(QString, role);
    QFETCH(QString, current);
    QFETCH(QString, name);
    // QtTest columns hold plain strings, so the empty one is turned into "no current organization"
    // here.
    f.start(role, current.isEmpty() ? std::nullopt : std::optional<QString>(current), name);
    // The tester listens to the model's signals and fails the test when they do not match its
    // rows. It must exist before the changes below to watch them.
    QAbstractItemModelTester tester(f.model->sidebar(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTEST(column(*f.model->sidebar(), "title"), "titles");
    QCOMPARE(f.model->selection(), QStringLiteral("general"));
    // A page that leaves the sidebar stays shown until another is picked.
    f.model->selectSection("orgMembers");
    // The switch is made on the sign-in object, not on the window model, which shows that the
    // model follows changes it did not start itself.
    f.auth->switchToPersonal();
    QCOMPARE(f.model->selection(), QStringLiteral("orgMembers"));
    QVERIFY(!f.model->hasActiveOrganization());
    // Checked without running the event loop: the member rows must be gone as soon as the switch
    // returns.
    QCOMPARE(f.model->memberRows()->rowCount(), 0);
  }

  // The switcher lists the memberships that give access; a switch moves the
  // mark at once and refreshes the user record.
  void accountSwitch() {
    f.start("ADMIN", QStringLiteral("org-1"));
    AccountRowsModel* rows = f.model->accountRows();
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(column(*rows, "name"), (QStringList{"Личный аккаунт", "Команда", "Второй"}));
    QCOMPARE(column(*rows, "roleLabel"), (QStringList{"", "Администратор", "Участник"}));
    QCOMPARE(column(*rows, "selected"), (QStringList{"false", "true", "false"}));
    f.model->switchToOrganization("org-2");
    // Read straight after the call with no waiting, so the mark cannot depend on the server's
    // reply.
    QCOMPARE(column(*rows, "selected"), (QStringList{"false", "false", "true"}));
    QCOMPARE(f.model->activeAccountName(), QStringLiteral("Второй"));
    // The counter adds up over the test. The first switch must bring it to 1 and the one back to
    // personal to 2, so each switch causes its own refresh.
    QVERIFY(test::spinUntil([&] { return f.userRefreshes() == 1; }));
    f.model->switchToPersonal();
    QCOMPARE(column(*rows, "selected"), (QStringList{"true", "false", "false"}));
    QCOMPARE(f.model->activeAccountLabel(), QStringLiteral("Личный"));
    QVERIFY(test::spinUntil([&] { return f.userRefreshes() == 2; }));
  }

  void createOrganization() {
    f.start("MEMBER", std::nullopt);
    OrganizationAdmin& admin = f.admin();
    admin.setShowCreateOrgSheet(true);
    // Blanks and tabs count as no name, so the sheet's button stays off.
    admin.setNewOrgName(QString::fromUtf8("  \t"));
    QVERIFY(!admin.canCreateOrg());
    admin.setNewOrgName(QString::fromUtf8(" Лаборатория "));
    QVERIFY(admin.canCreateOrg());
    // A failure keeps the sheet and the texts, and says why.
    f.organizations->failNext(500, "boom");
    // The failure set up before applies to one request, so the second attempt below gets through.
    // The error text carries the status 500 but not the server's "boom".
    test::wait(admin.createOrganization());
    QCOMPARE(admin.createOrgErrorText(), QStringLiteral("Ошибка: Сервер вернул ошибку (500)"));
    QVERIFY(admin.showCreateOrgSheet() && !admin.isCreatingOrg());
    QCOMPARE(admin.newOrgName(), QString::fromUtf8(" Лаборатория "));

    // The delay keeps the request under way long enough to look at the busy state.
    // createOrganization() sets that state before it returns its task, and the old error is
    // cleared at the same moment.
    f.organizations->setDelayMs(150);
    auto task = admin.createOrganization();
    QVERIFY(admin.isCreatingOrg() && !admin.canCreateOrg());
    QVERIFY(admin.createOrgError() == std::nullopt);
    test::wait(std::move(task));
    QCOMPARE(f.calls().last(), QStringLiteral("POST /organizations"));
    // The raw log holds one more request after the POST, which calls() leaves out, so the POST is
    // second from the end. Another request after creation would shift this index. The body has the
    // trimmed name and no key for the empty description.
    QCOMPARE(QJsonDocument::fromJson(f.server.requests().at(f.server.requests().size() - 2).body).object(),
             (QJsonObject{{"name", "Лаборатория"}}));
    QVERIFY(!admin.showCreateOrgSheet() && !admin.isCreatingOrg());
    QVERIFY(admin.newOrgName().isEmpty() && admin.newOrgDescription().isEmpty());
    // The new organization becomes the current one with the user as its owner, though the test
    // began in the personal account.
    QVERIFY(f.model->isOrganizationAccount());
    QCOMPARE(f.model->activeOrgName(), QString::fromUtf8("Лаборатория"));
    QVERIFY(f.model->viewerIsOwner());
  }

  // Rename: the trimmed name goes, the saved mark shows for 2 s after the
  // refresh; the field's own text is left alone.
  void renameOrganization() {
    f.start("ADMIN");
    // Showing the page fills the field with the stored name. Saving stays off while the field
    // still equals it, and also when the field holds nothing but blanks.
    f.model->orgSettingsShown();
    QCOMPARE(f.model->editingOrgName(), QStringLiteral("Команда"));
    QVERIFY(!f.model->canSaveOrgName());
    f.model->setEditingOrgName("   ");
    QVERIFY(!f.model->canSaveOrgName());
    f.model->setEditingOrgName(" Команда 2 ");
    QVERIFY(f.model->canSaveOrgName());
    // The spy has to be attached before the save, or an early signal would be missed.
    QSignalSpy unfocus(f.model.get(), &SettingsWindowModel::orgNameFieldUnfocusRequested);
    f.model->saveOrgName();
    QVERIFY(f.admin().isSavingOrgName());
    QVERIFY(test::spinUntil([&] { return !f.admin().isSavingOrgName(); }));
    QCOMPARE(f.calls(), QStringList{"PATCH /organizations/org-1?org=org-1"});
    QCOMPARE(f.model->activeOrgName(), QStringLiteral("Команда 2"));
    QVERIFY(f.admin().orgNameSaved());
    QCOMPARE(unfocus.size(), 1);
    QCOMPARE(f.model->editingOrgName(), QStringLiteral(" Команда 2 "));
    // The two steps lie on either side of the 2 s limit: at 1.9 s the mark is still there, at 2.1
    // s it is gone.
    f.clock.advance(1.9);
    QVERIFY(f.admin().orgNameSaved());
    f.clock.advance(0.2);
    QVERIFY(!f.admin().orgNameSaved());
    // Esc: back to the stored name.
    f.model->revertOrgName();
    QCOMPARE(f.model->editingOrgName(), QStringLiteral("Команда 2"));
    // The dots are added even though this id is shown whole.
    QCOMPARE(f.model->activeOrgShortId(), QStringLiteral("org-1..."));
    // Someone who is invited but has not joined counts too: anna, bob and eve make 3.
    QCOMPARE(f.model->activeOrgMemberCount(), 3);
  }

  void inviteMembers() {
    f.start("OWNER");
    OrganizationAdmin& admin = f.admin();
    admin.setShowInviteSheet(true);
    admin.setInviteEmails("abc");
    QCOMPARE(admin.inviteAddressCount(), 0);
    QVERIFY(!admin.canSendInvites());
    // Started although the button is off: the method itself must refuse when there is no valid
    // address, and not rely on the view.
    admin.startInviteToCurrent();
    QVERIFY(f.calls().isEmpty());
    // A blank separates addresses. Both go out in one batch request, and the message repeats the
    // count of 2.
    admin.setInviteEmails("new1@zorva.ru new2@zorva.ru");
    QCOMPARE(admin.inviteAddressCount(), 2);
    f.organizations->setDelayMs(100);
    admin.startInviteToCurrent();
    QVERIFY(admin.isInviting() && !admin.canSendInvites());
    QVERIFY(test::spinUntil([&] { return !admin.isInviting(); }));
    QCOMPARE(f.calls(), QStringList{"POST /organizations/org-1/members/batch?org=org-1"});
    QCOMPARE(admin.orgActionMessageText(), QStringLiteral("Приглашения отправлены (2)"));
    QVERIFY(!admin.orgActionMessageIsError());
    QVERIFY(admin.inviteEmails().isEmpty());
    // The 3 members and 2 new invitations are already listed when isInviting() turns false, so the
    // busy state lasts until the refreshed list has arrived.
    QCOMPARE(f.model->memberRows()->rowCount(), 5);
    // On success the sheet stays up with its message for 2 s and then closes by itself. Exactly
    // 2.0 s is already enough.
    f.clock.advance(2.0);
    QVERIFY(!admin.showInviteSheet() && !admin.hasOrgActionMessage());
    // A failure keeps the sheet open with the text.
    admin.setShowInviteSheet(true);
    admin.setInviteEmails("x@y.ru");
    f.organizations->failNext(403, "no");
    // This form takes the organization's id and returns a task to wait for, whereas
    // startInviteToCurrent() picks the current organization and returns at once.
    test::wait(admin.inviteMembers("org-1"));
    QCOMPARE(admin.orgActionMessageText(), QStringLiteral("Ошибка: Сервер вернул ошибку (403)"));
    QVERIFY(admin.orgActionMessageIsError() && admin.showInviteSheet());
    QCOMPARE(admin.inviteEmails(), QStringLiteral("x@y.ru"));
    admin.cancelInvite();
    QVERIFY(!admin.showInviteSheet() && !admin.hasOrgActionMessage() && admin.inviteEmails().isEmpty());
  }

  // Menu actions and the removal that asks first, naming whom and where.
  void memberActions() {
    f.start("OWNER");
    OrganizationMembersModel* rows = f.model->memberRows();
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The rows are anna, who is the signed-in owner, then bob, then eve, whose invitation is still
    // open. The owner's own row has no menu, and resending is offered just for eve.
    QCOMPARE(column(*rows, "showsMenu"), (QStringList{"false", "true", "true"}));
    QCOMPARE(column(*rows, "canResend"), (QStringList{"false", "false", "true"}));
    QCOMPARE(column(*rows, "nameLine"), (QStringList{"anna", "bob", "eve"}));
    test::wait(f.admin().resendInvite("org-1", "m-eve"));
    QCOMPARE(f.admin().orgActionMessageText(), QStringLiteral("Приглашение отправлено повторно"));
    // Resending changes nothing in the user record, so it must not cost a refresh.
    QCOMPARE(f.userRefreshes(), 0);
    test::wait(f.admin().changeMemberRole("org-1", "m-bob", "ADMIN"));
    QCOMPARE(f.admin().orgActionMessageText(), QStringLiteral("Роль обновлена"));
    QCOMPARE(column(*rows, "roleLabel"), (QStringList{"Владелец", "Администратор", "Приглашён"}));
    // Bob can be made a member now that he is an administrator. Eve has a menu, but her open
    // invitation does not offer this.
    QCOMPARE(column(*rows, "canMakeMember"), (QStringList{"false", "true", "false"}));

    // Emptying the log lets the checks below compare the whole list of calls with what the removal
    // alone should send.
    f.server.clearRequests();
    // Asking stores the id and builds the question from the member's address and the
    // organization's name. Nothing is sent until it is confirmed.
    f.model->requestRemoveMember("m-bob");
    QCOMPARE(f.model->removeMemberMessage(), QStringLiteral("bob@zorva.ru будет удалён из организации «Команда»."));
    f.model->cancelRemoveMember();
    QVERIFY(f.model->removeMemberId().isEmpty());
    QVERIFY(f.calls().isEmpty());
    f.model->requestRemoveMember("m-bob");
    // Confirmed after a switch to another account: nothing is sent there.
    f.auth->switchToOrganization("org-2");
    // The member id belongs to org-1, so it must not be used under org-2. A request sent late
    // would still be caught by the exact list compared after the real removal.
    f.model->confirmRemoveMember();
    QVERIFY(f.calls().isEmpty());
    f.auth->switchToOrganization("org-1");
    f.model->requestRemoveMember("m-bob");
    f.model->confirmRemoveMember();
    QVERIFY(test::spinUntil([&] { return f.admin().orgActionMessageText() == QStringLiteral("Участник удалён"); }));
    QCOMPARE(f.calls(), QStringList{"DELETE /organizations/org-1/members/m-bob?org=org-1"});
    // Waited for separately from the message, so the test does not depend on which of the two
    // comes first.
    QVERIFY(test::spinUntil([&] { return rows->rowCount() == 2; }));
  }

  // The expected rows fit a search for the text anywhere in the address, ignoring case. The search
  // text is not trimmed, so " bob" finds nothing, while "n" finds anna because neither of the
  // other addresses contains that letter.
  void memberSearch_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("none") << "" << QStringList{"anna@zorva.ru", "bob@zorva.ru", "eve@zorva.ru"};
    QTest::newRow("upper case") << "BOB" << QStringList{"bob@zorva.ru"};
    QTest::newRow("leading blank counts") << " bob" << QStringList();
    QTest::newRow("domain") << "@zorva" << QStringList{"anna@zorva.ru", "bob@zorva.ru", "eve@zorva.ru"};
    QTest::newRow("one letter") << "n" << QStringList{"anna@zorva.ru"};
  }
  void memberSearch() {
    QFETCH(QString, search);
    QFETCH(QStringList, shown);
    f.start("MEMBER");
    QAbstractItemModelTester tester(f.model->members(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.model->setMemberSearch(search);
    QStringList got = column(*f.model->members(), "email");
    // Both lists are sorted because the search is about which members are found, not about their
    // order.
    got.sort();
    shown.sort();
    QCOMPARE(got, shown);
    // The search narrows members() but not memberRows(): even with "BOB", which leaves one match,
    // three rows are expected here. None has a menu, since the viewer is a plain member.
    QCOMPARE(column(*f.model->memberRows(), "showsMenu"), (QStringList{"false", "false", "false"}));
  }

  void deleteOrganization() {
    f.start("OWNER");
    f.model->selectSection("orgSettings");
    f.organizations->failNext(500, "no");
    // A failed deletion must leave the organization current, so that the user can try again from
    // the same page.
    test::wait(f.admin().deleteOrganization());
    QCOMPARE(f.admin().orgActionMessageText(), QStringLiteral("Ошибка удаления: Сервер вернул ошибку (500)"));
    QVERIFY(f.model->isOrganizationAccount());
    QCOMPARE(f.model->deleteOrgMessage(),
             QStringLiteral("Организация «Команда» и все её данные будут удалены безвозвратно. Это действие невозможно отменить."));
    // The service answers 204 with no body: a success, and the client leaves the organization.
    f.model->setShowDeleteOrgAlert(true);
    f.model->confirmDeleteOrganization();
    QVERIFY(!f.model->showDeleteOrgAlert());
    QVERIFY(f.admin().isDeletingOrg());
    QVERIFY(test::spinUntil([&] { return !f.admin().isDeletingOrg(); }));
    // The log still covers the failed attempt above, so just the last call is compared.
    QCOMPARE(f.calls().last(), QStringLiteral("DELETE /organizations/org-1?org=org-1"));
    QVERIFY(!f.model->isOrganizationAccount());
    // After a deletion the window moves to the account page. This differs from a plain account
    // switch, where an organization page stays selected.
    QCOMPARE(f.model->selection(), QStringLiteral("account"));
    QCOMPARE(f.model->sidebar()->rowCount(), 6);
    QCOMPARE(column(*f.model->accountRows(), "name"), (QStringList{"Личный аккаунт", "Второй"}));
    // Without a current organization nothing is sent.
    f.server.clearRequests();
    test::wait(f.admin().deleteOrganization());
    QVERIFY(f.calls().isEmpty());
  }

  // "Выйти" signs out at once and asks the other windows to close 0.3 s later.
  void logout() {
    f.start("OWNER");
    QSignalSpy close(f.model.get(), &SettingsWindowModel::closeWindowsRequested);
    f.model->setShowLogoutConfirmation(true);
    f.model->confirmLogout();
    QVERIFY(!f.model->showLogoutConfirmation());
    // No waiting before these checks: the user, the organization and its sidebar pages are gone as
    // soon as confirmLogout() returns.
    QVERIFY(!f.model->hasUser());
    QVERIFY(!f.model->isOrganizationAccount());
    QCOMPARE(f.model->sidebar()->rowCount(), 6);
    // The clock goes to 0.29 s and then to 0.31 s, one step before the 0.3 s limit and one after
    // it.
    f.clock.advance(0.29);
    QCOMPARE(close.size(), 0);
    f.clock.advance(0.02);
    QCOMPARE(close.size(), 1);
  }

  void appearanceAndTours() {
    // Removed before the model is created, so that a size stored earlier cannot hide the default
    // of 13.
    UserDefaults::standard().remove(SettingsWindowModel::chatFontSizeKey);
    f.start("OWNER");
    SettingsWindowModel& m = *f.model;
    QCOMPARE(m.chatFontSize(), 13);
    QCOMPARE(m.chatFontSizeStatus(), QStringLiteral("Текущий размер: 13 pt"));
    QVERIFY(!m.canResetChatFontSize());
    // Sizes are held to the range 11 to 20: 25 becomes 20 and 10 becomes 11. The stored value is
    // the limited one, not the one asked for.
    m.setChatFontSize(25);
    QCOMPARE(m.chatFontSize(), 20);
    m.setChatFontSize(10);
    QCOMPARE(m.chatFontSize(), 11);
    QCOMPARE(UserDefaults::standard().number(SettingsWindowModel::chatFontSizeKey).value_or(0), 11.0);
    QVERIFY(m.canResetChatFontSize());
    m.resetChatFontSize();
    QCOMPARE(m.chatFontSize(), 13);
    // The theme cards' previews: a light window under the light theme and a
    // dark one under the dark theme whatever the system's appearance, the
    // automatic theme following the appearance, and the lines always far from
    // their window's grey.
    for (const bool darkAppearance : {false, true}) {
      // Returns the grey of the preview's lines when foreground is true and of its window when it
      // is false. Light and dark are told apart at the middle of the 0 to 255 scale.
      const auto grey = [&](const char* theme, bool foreground) {
        return SettingsWindowModel::themePreviewGrey(QString::fromUtf8(theme), darkAppearance, foreground);
      };
      QVERIFY(grey("Светлая", false) > 127 && grey("Темная", false) < 128);
      QCOMPARE(grey("Авто", false) < 128, darkAppearance);
      // A distance of 128 is half the scale. A window of grey 30, for instance, would need lines
      // of at least 158.
      for (const char* theme : {"Светлая", "Темная", "Авто"})
        QVERIFY2(std::abs(grey(theme, true) - grey(theme, false)) >= 128, theme);
    }

    // Set to true first so that the replay has something to undo. Comparing with an optional
    // holding false also demands that the value is really stored: an absent key would fail.
    UserDefaults::standard().set(SettingsWindowModel::hasSeenAppOnboardingKey, true);
    QSignalSpy tours(&m, &SettingsWindowModel::tourRequested);
    m.replayAppTour();
    QCOMPARE(UserDefaults::standard().boolean(SettingsWindowModel::hasSeenAppOnboardingKey), std::optional<bool>(false));
    QVERIFY(m.showingAppOnboarding());
    m.replayAgentTour();
    QCOMPARE(UserDefaults::standard().boolean(SettingsWindowModel::hasSeenAgentOnboardingKey), std::optional<bool>(false));
    QCOMPARE(tours.size(), 2);
    QCOMPARE(tours.at(1).at(0).toString(), QStringLiteral("agent"));
    // The two tours are tracked apart, so closing one leaves the other showing.
    m.tourClosed("app");
    QVERIFY(!m.showingAppOnboarding() && m.showingAgentOnboarding());
    QCOMPARE(m.appVersion(), QStringLiteral("2.1.0 (57)"));
  }

  // After clearing, the size shown is what is on disk then, measured again.
  void cacheIsMeasuredAgain() {
    // The cache manager is built on this object, which is therefore declared first and destroyed
    // last.
    DataCacheManager data(UserDefaults::standard(), f.clock);
    CacheManager cache(data);
    const QString folder = MediaFileCache::shared().folder().path();
    QDir().mkpath(folder);
    QFile before(folder + "/before.mp3");
    QVERIFY(before.open(QIODevice::WriteOnly) && before.write(QByteArray(3000, 'x')) == 3000);
    before.close();
    test::wait(cache.measureSizes());
    // The shared folder may already hold other files, so this is a lower bound. After the clearing
    // the sizes can be compared exactly.
    QVERIFY(cache.mediaCacheSize() >= 3000);
    QSignalSpy measured(&cache, &CacheManager::sizesChanged);
    cache.clearAll();
    // wait() counts just signals that arrive while it runs, so the new measurement must report
    // after clearAll() has returned. The spy is attached before the call.
    QVERIFY(measured.wait(5000));
    QCOMPARE(cache.mediaCacheSize(), 0);
    // A download that lands after the clearing is counted by the next measurement.
    QDir().mkpath(folder);
    QFile after(folder + "/after.mp3");
    QVERIFY(after.open(QIODevice::WriteOnly) && after.write(QByteArray(1536, 'y')) == 1536);
    after.close();
    test::wait(cache.measureSizes());
    QCOMPARE(cache.mediaCacheSize(), 1536);
    // 1536 / 1024 = 1.5. The total equals the media size here, so the other caches must measure as
    // empty after the clearing.
    QCOMPARE(CacheManager::formattedSize(cache.totalSize()), QStringLiteral("1.5 КБ"));
    MediaFileCache::shared().clearAll();
  }

  // The names overlap on purpose to fix the order of the checks: claude wins over grok, and gpt
  // wins over grok. Capitals matter, and an id that matches nothing gives an empty drawing name.
  void modelIcons_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("drawing");
    QTest::newRow("claude") << "claude-sonnet" << "model-claude";
    QTest::newRow("claude before grok") << "claude-grok" << "model-claude";
    QTest::newRow("gpt before grok") << "gpt-grok" << "model-openai";
    QTest::newRow("grok inside") << "x-grok-4" << "model-grok";
    QTest::newRow("gemini") << "gemini-pro" << "model-gemini";
    QTest::newRow("capital C") << "Claude" << "";
    QTest::newRow("deepseek") << "deepseek-v4" << "";
  }
  void modelIcons() {
    QFETCH(QString, id);
    QTEST(settingsrules::modelIconDrawing(id), "drawing");
  }

  // The models list follows the chat view model's stored set, whoever changes it.
  void modelsSettings() {
    // Cleared before the chat model is created, so that the list starts with each extra model
    // switched off.
    UserDefaults::standard().remove(models::enabledExtraModelIdsKey);
    ChatViewModel chat;
    ModelsSettingsModel list(chat);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(list.rowCount(), chat.extraModelsForSettings().size());
    // The test works on the second row, so there must be at least two.
    QVERIFY(list.rowCount() > 1);
    const QString id = list.index(1, 0).data(ModelsSettingsModel::IdRole).toString();
    QCOMPARE(column(list, "isOn"), QStringList(list.rowCount(), "false"));
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    list.toggle(id);
    // One toggle must announce one data change, which lets a view update the row in place.
    QCOMPARE(changed.size(), 1);
    QVERIFY(list.index(1, 0).data(ModelsSettingsModel::EnabledRole).toBool());
    QVERIFY(chat.isExtraModelEnabled(id));
    QCOMPARE(models::decodeEnabledSet(UserDefaults::standard().data(models::enabledExtraModelIdsKey).value_or(QByteArray())),
             QSet<QString>{id});
    // Changed through the chat model this time, past the list. The list must show it all the same,
    // and the stored set must be empty again.
    chat.toggleExtraModel(id);
    QVERIFY(!list.index(1, 0).data(ModelsSettingsModel::EnabledRole).toBool());
    QVERIFY(models::decodeEnabledSet(UserDefaults::standard().data(models::enabledExtraModelIdsKey).value_or(QByteArray())).isEmpty());
  }

  // A status of -1 means that no answer arrives. A server message is shown as it is when it is a
  // JSON string; any other failing reply leads to a general text, and a broken connection has a
  // text of its own.
  void accountDeletion_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error");
    QTest::newRow("success") << 200 << QByteArray(R"({"success":true})") << "";
    QTest::newRow("message") << 400 << QByteArray(R"({"message":"Сначала передайте организацию"})")
                             << "Сначала передайте организацию";
    QTest::newRow("not JSON") << 500 << QByteArray("oops") << "Произошла ошибка. Попробуйте позже.";
    QTest::newRow("message not a string") << 500 << QByteArray(R"({"message":5})") << "Произошла ошибка. Попробуйте позже.";
    QTest::newRow("no network") << -1 << QByteArray() << "Не удалось удалить аккаунт. Проверьте подключение к интернету.";
  }
  void accountDeletion() {
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, error);
    f.start("OWNER");
    AccountSettingsModel account(*f.session);
    QVERIFY(account.deleteConfirmationMessage().contains("anna@zorva.ru"));
    QVERIFY(account.deleteConfirmationMessage().contains("«Команда»"));
    // For the row without network the server takes the request and leaves it hanging, so the
    // deletion stays under way until the connection is cut.
    if (status > 0)
      f.server.setReply("DELETE", "/user", standin::Reply::json(reply, status));
    else
      f.server.setReply("DELETE", "/user", [] { standin::Reply r; r.hang = true; return r; }());
    QSignalSpy dismissed(&account, &AccountSettingsModel::dismissRequested);
    account.setShowDeleteConfirmation(true);
    account.confirmDelete();
    QVERIFY(account.isDeleting() && !account.showDeleteConfirmation());
    if (status < 0) {
      // The connection breaks before any answer (also the one retry of the request).
      QVERIFY(test::spinUntil([&] {
        // Dropped again on each pass: the retry opens a new connection that hangs as well, so
        // cutting once would leave the deletion waiting.
        f.server.dropAllConnections();
        return !account.isDeleting();
      }));
    }
    QVERIFY(test::spinUntil([&] { return !account.isDeleting(); }));
    QCOMPARE(account.deleteErrorMessage(), error);
    QCOMPARE(account.showDeleteError(), !error.isEmpty());
    // The outcomes exclude each other: success asks for the dialog to close and signs the user
    // out, while a failure shows its text and keeps the user signed in.
    QCOMPARE(dismissed.size(), error.isEmpty() ? 1 : 0);
    QCOMPARE(f.model->hasUser(), !error.isEmpty());
  }
};

// Uses an application object without a GUI, so the tests have an event loop but need no display.
// The generated moc file is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(SettingsWindowTest)
#include "tst_settings_window.moc"
