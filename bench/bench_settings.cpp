// The organization members page with 50 and 5,000 members: opening it (the
// members handed to the page's model, up to the first drawn frame) and one
// letter typed into its empty search (the model's filter, up to the drawn
// frame with the matches). Measured as main-thread CPU time;
// "per_member_vs_50" is the cost per member over that with 50 members in the
// same run, which must stay within 1.5.
#include "BenchSupport.h"
#include "BenchViews.h"
#include "settingsviewmodel/OrganizationMembersModel.h"
#include "settingsviewmodel/SettingsSession.h"
#include "settingsviewmodel/SettingsWindowModel.h"
#include "support/TestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <memory>

// Times a settings page through its real session, model and QML layers, with a fake session as the
// only data source. The session builds a user with a chosen number of members and announces it;
// the settings model holds a pointer to that session, and the page is loaded over the model in a
// window. Both benchmarks reset the state and draw a frame off the clock, then time one change
// together with the frame that shows it. They share a reporting step, which needs the 50-member
// run first to have a baseline.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerControlsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_SettingsPlugin)

using namespace zorva;

namespace {

using bench::deliverEvents;
using bench::threadCpuSeconds;

// A signed-in owner of one organization with `count` members.
class BenchSession : public SettingsSession {
 public:
  // Replaces the whole user on each call. The owner is described by the membership alone and is
  // not added to the organization's list, so the list holds exactly `count` entries, and 0 gives
  // an empty one.
  void setMembers(int count) {
    static const QStringList names = {QStringLiteral("anna"), QStringLiteral("boris"), QStringLiteral("vera"),
                                      QStringLiteral("gleb"), QStringLiteral("dina"), QStringLiteral("egor")};
    static const OrganizationMemberRole roles[] = {OrganizationMemberRole::admin, OrganizationMemberRole::member,
                                                   OrganizationMemberRole::invited};
    ExtendedOrganizationMember membership;
    membership.id = QStringLiteral("m-me");
    membership.email = QStringLiteral("owner@zorva.ru");
    membership.role = OrganizationMemberRole::owner;
    membership.organizationId = QStringLiteral("org-1");
    membership.organization.id = QStringLiteral("org-1");
    membership.organization.name = QStringLiteral("Команда");
    QList<OrganizationMember> members;
    for (int i = 0; i < count; ++i) {
      OrganizationMember m;
      m.id = QStringLiteral("member-%1").arg(i);
      // Six names and three roles repeat in step, so a name keeps its role: i = 2 and i = 8 are
      // both "vera" and invited.
      m.email = names.at(i % names.size()) + QString::number(i) + QStringLiteral("@company.ru");
      m.role = roles[i % 3];
      m.organizationId = membership.organizationId;
      members << m;
    }
    membership.organization.members = members;
    User u;
    u.id = QStringLiteral("u1");
    u.email = membership.email;
    u.organizationMembers = QList<ExtendedOrganizationMember>{membership};
    user_ = u;
    // Emitted after user_ is assigned, so a listener that reads user() at once gets the new list.
    Q_EMIT changed();
  }
  const std::optional<User>& user() const override { return user_; }
  std::optional<QString> currentOrganizationId() const override { return QStringLiteral("org-1"); }
  QString activeAccountName() const override { return QStringLiteral("Команда"); }
  QString accountTypeLabel() const override { return QStringLiteral("Корпоративный"); }
  void switchToOrganization(const QString&) override {}
  void switchToPersonal() override {}
  QCoro::Task<void> refreshUserData() override { co_return; }
  void logout() override {}
  QCoro::Task<void> deleteAccount() override { co_return; }

 private:
  // Empty until the first setMembers call, which comes after the settings model is built and the
  // first frame drawn.
  std::optional<User> user_;
};

struct MembersWindow {
  // Members are destroyed in reverse order: the window goes before the model and engine it uses,
  // and the model before the session it points to.
  QQmlEngine engine;
  BenchSession session;
  std::unique_ptr<SettingsWindowModel> settings;
  std::unique_ptr<QQuickWindow> window;

  MembersWindow() {
    SettingsWindowModel::Dependencies deps;
    deps.session = &session;
    deps.appVersion = QStringLiteral("1.0 (1)");
    settings = std::make_unique<SettingsWindowModel>(deps);
    bench::prepareEngine(engine);
    window = bench::makeWindow(engine, R"(
import QtQuick
import Zorva.Settings
Window {
    id: root
    width: 900; height: 700; visible: true
    property SettingsWindowModel settings
    property alias open: page.active
    Loader {
        id: page
        anchors.fill: parent
        active: false
        sourceComponent: OrgMembersTab { settings: root.settings }
    }
}
)", QUrl(QStringLiteral("qrc:/bench/Members.qml")), {{QStringLiteral("settings"), QVariant::fromValue(settings.get())}});
    // Draws once with the page still unloaded, which keeps the window's own first frame out of the
    // timed rounds.
    frame();
  }
  void frame() {
    deliverEvents();
    window->grabWindow();
  }
};

double openPerMemberAt50 = 0;
double filterPerMemberAt50 = 0;

// For example, 0.1 s of CPU over 20 rounds with 50 members is 100 us per member. `at50` is the
// caller's baseline; while it is 0, as when the 50-member run was skipped, no ratio is reported.
void report(benchmark::State& state, double cpu, int count, double& at50) {
  const double perMember = cpu / static_cast<double>(state.iterations()) / count;
  state.counters["members"] = count;
  state.counters["us_per_member"] = perMember * 1e6;
  if (count == 50) at50 = perMember;
  if (at50 > 0) state.counters["per_member_vs_50"] = perMember / at50;
}

void BM_MembersOpen(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  MembersWindow w;
  double cpu = 0;
  for (auto _ : state) {
    // Unloading the old page and emptying the list are drawn here, so their cost stays out of the
    // round.
    w.window->setProperty("open", false);
    w.session.setMembers(0);
    w.frame();
    const double t0 = threadCpuSeconds();
    // The list is filled before the page loads, so the page is created over all members; building
    // the records counts in the time too.
    w.session.setMembers(count);
    w.window->setProperty("open", true);
    w.frame();
    const double spent = threadCpuSeconds() - t0;
    cpu += spent;
    state.SetIterationTime(spent);
  }
  report(state, cpu, count, openPerMemberAt50);
}

void BM_MembersFilter(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  MembersWindow w;
  w.session.setMembers(count);
  w.window->setProperty("open", true);
  w.frame();
  double cpu = 0;
  for (auto _ : state) {
    w.settings->setMemberSearch(QString());
    w.frame();
    const double t0 = threadCpuSeconds();
    // Of the generated addresses only the "vera" ones contain this letter: 8 of 50.
    w.settings->setMemberSearch(QStringLiteral("v"));
    w.frame();
    const double spent = threadCpuSeconds() - t0;
    cpu += spent;
    state.SetIterationTime(spent);
  }
  // The last round leaves the query set, so this counts its matches.
  state.counters["matches"] = w.settings->members()->count();
  report(state, cpu, count, filterPerMemberAt50);
}

}  // namespace

BENCHMARK(BM_MembersOpen)
    ->Arg(50)
    ->Arg(zorva::bench::sized(5000, 100))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(zorva::bench::sized(20, 1));
BENCHMARK(BM_MembersFilter)
    ->Arg(50)
    ->Arg(zorva::bench::sized(5000, 100))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(zorva::bench::sized(20, 1));

int main(int argc, char** argv) {
  return zorva::bench::runViewBenchmarks(argc, argv, [] { qputenv("QT_LOGGING_RULES", "zorva.info=false"); }, {});
}
