#include "DictationTestSupport.h"
#include "dictation/AccessibilityPermissionManager.h"
#include "dictation/AudioRecorderManager.h"
#include "dictation/DictationService.h"
#include "dictation/GlobalHotkeyManager.h"
#include "dictationviewmodel/DictationOnboardingViewModel.h"
#include "dictationviewmodel/DictationPromoViewModel.h"
#include "dictationviewmodel/DictationSettingsViewModel.h"
#include "platform/Appearance.h"
#include "platform/NotificationCenter.h"
#include "support/PointerProbe.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <qcoro/qcorosignal.h>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_DictationPlugin)

using namespace zorva;
using Mic = MicrophoneAccess::Status;

namespace {

// The dictation parts the views read, with a keyboard, a grant, a microphone
// and a clock the test controls.
struct World : test::DictationRig {
  OneShot transcribed;
  std::unique_ptr<DictationService> service;
  int settingsOpened = 0;

  static QCoro::Task<QString> waitForText(OneShot* released) {
    if (!released->done) co_await qCoro(released, &OneShot::fired);
    co_return QStringLiteral("текст");
  }

  explicit World(bool granted = true, bool enabled = true) : DictationRig(granted) {
    defaults->set(DictationService::enabledKey, enabled);
    DictationService::Dependencies deps = serviceParts();
    deps.transcribe = [this](QString) { return waitForText(&transcribed); };
    service = std::make_unique<DictationService>(deps);
  }
  void grant(bool on) {
    defaults->set(AccessibilityPermissionManager::grantKey, on);
  }
  DictationPromoViewModel::Dependencies promo() {
    return {service.get(), &accessibility, &microphone, defaults.get()};
  }
  DictationSettingsViewModel::Dependencies settings() {
    return {service.get(), &accessibility, &hotkey, &microphone, &clock, [this] { ++settingsOpened; }};
  }
  DictationOnboardingViewModel::Dependencies onboarding() {
    return {service.get(), &accessibility, &microphone, &clock, [this] { ++settingsOpened; }};
  }
};

// A window of the given size with the dictation card at its top trailing
// corner and the onboarding sheet (closed), over the test's models.
QQuickWindow* showHost(QQmlApplicationEngine& engine, QObject* promo, QObject* onboarding, QSize size) {
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.setInitialProperties({{QStringLiteral("promoModel"), QVariant::fromValue(promo)},
                               {QStringLiteral("onboardingModel"), QVariant::fromValue(onboarding)},
                               {QStringLiteral("width"), size.width()},
                               {QStringLiteral("height"), size.height()}});
  engine.loadData(R"(
    import QtQuick
    import Zorva.Ui
    import Zorva.Dictation
    Window {
        id: window
        property DictationPromoViewModel promoModel
        property DictationOnboardingViewModel onboardingModel
        property int enables: 0
        property int completions: 0
        visible: true
        color: ZorvaColor.background
        DictationPromoBanner {
            objectName: "banner"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 48
            width: Math.min(380, parent.width)
            model: window.promoModel
            onEnableRequested: window.enables++
        }
        DictationOnboardingSheet {
            objectName: "sheet"
            model: window.onboardingModel
            onCompleted: window.completions++
        }
    })");
  if (engine.rootObjects().isEmpty()) return nullptr;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (!window || !QTest::qWaitForWindowExposed(window)) return nullptr;
  window->requestActivate();
  return QTest::qWaitFor([&] { return window->isActive(); }) ? window : nullptr;
}

void screenshots(QQuickWindow* window, const QString& name) {
  for (const auto scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
    Appearance::shared().setForcedScheme(scheme);
    QVERIFY(test::settleAtRest(window));
    test::saveScreenshot(window, test::screenshotDir(),
                         name + (scheme == Appearance::Scheme::Dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
  }
  Appearance::shared().setForcedScheme(Appearance::Scheme::System);
}

}  // namespace

class TestDictationViews : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // ---- the promotion card ----

  void promoVisibility_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<int>("mic");
    QTest::addColumn<bool>("dismissed");
    QTest::addColumn<bool>("hostVisible");
    QTest::addColumn<bool>("shown");
    QTest::newRow("all ready") << true << true << int(Mic::authorized) << false << true << false;
    QTest::newRow("switched off") << false << true << int(Mic::authorized) << false << true << true;
    QTest::newRow("no keyboard access") << true << false << int(Mic::authorized) << false << true << true;
    QTest::newRow("microphone undecided") << true << true << int(Mic::notDetermined) << false << true << true;
    QTest::newRow("microphone denied") << true << true << int(Mic::denied) << false << true << true;
    QTest::newRow("dismissed") << false << false << int(Mic::denied) << true << true << false;
    QTest::newRow("host hides it") << false << true << int(Mic::authorized) << false << false << false;
  }
  void promoVisibility() {
    QFETCH(bool, enabled);
    QFETCH(bool, granted);
    QFETCH(int, mic);
    QFETCH(bool, dismissed);
    QFETCH(bool, hostVisible);
    QFETCH(bool, shown);
    World w(granted, enabled);
    w.microphone.current = Mic(mic);
    if (dismissed) w.defaults->set(DictationPromoViewModel::dismissedKey, true);
    DictationPromoViewModel vm(w.promo());
    vm.setHostVisible(hostVisible);
    QCOMPARE(vm.shown(), shown);
  }

  // "Не сейчас" hides the card for good, also for the next launch; "Включить"
  // only until the host shows it again (its onboarding closed).
  void promoDismissalAndEnable() {
    World w(true, false);
    {
      DictationPromoViewModel vm(w.promo());
      QSignalSpy enable(&vm, &DictationPromoViewModel::enableRequested);
      vm.enable();
      QCOMPARE(enable.size(), 1);
      QVERIFY(!vm.shown());
      QVERIFY(!vm.isDismissed());
      vm.setHostVisible(true);
      QVERIFY(vm.shown());
      vm.dismiss();
      QVERIFY(!vm.shown());
      vm.setHostVisible(true);
      QVERIFY(!vm.shown());
    }
    DictationPromoViewModel next(w.promo());
    QVERIFY(next.isDismissed());
    QVERIFY(next.needsSetup());
    QVERIFY(!next.shown());
  }

  // The card follows the owners' changes; it re-reads the permissions only
  // while it is shown.
  void promoRefresh() {
    World w(false, true);
    DictationPromoViewModel vm(w.promo());
    QVERIFY(vm.shown());
    // The grant given elsewhere: the announcement re-reads it and the card goes.
    w.grant(true);
    NotificationCenter::defaultCenter().post(notifications::accessibilityPermissionGranted);
    QVERIFY(!vm.shown());
    // Hidden: the microphone withdrawn is not noticed on activation.
    w.microphone.current = Mic::denied;
    vm.applicationBecameActive();
    QVERIFY(!vm.shown());
    // Dictation switched off: the card appears and reads the microphone.
    w.service->setIsEnabled(false);
    QVERIFY(vm.shown());
    w.service->setIsEnabled(true);
    QVERIFY(vm.shown());
    QCOMPARE(vm.micPermission(), Mic::denied);
    w.microphone.current = Mic::authorized;
    vm.applicationBecameActive();
    QVERIFY(!vm.shown());
  }

  // ---- the settings page ----

  void hotkeyToggles_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("restarts");
    const QString c = QStringLiteral("control"), o = QStringLiteral("option"), f = QStringLiteral("fn");
    QTest::newRow("the last one stays") << QStringList{c} << 1 << false << true << QStringList{c} << 1;
    QTest::newRow("a new one is appended") << QStringList{c} << 2 << true << true << QStringList{c, o} << 1;
    QTest::newRow("one of two goes") << QStringList{c, o} << 1 << false << true << QStringList{o} << 1;
    QTest::newRow("already on") << QStringList{o, c} << 1 << true << true << QStringList{o, c} << 1;
    QTest::newRow("appended after the others") << QStringList{o, c} << 0 << true << true << QStringList{o, c, f} << 1;
    QTest::newRow("dictation off: no watcher") << QStringList{c} << 2 << true << false << QStringList{c, o} << 0;
  }
  void hotkeyToggles() {
    QFETCH(QStringList, before);
    QFETCH(int, index);
    QFETCH(bool, on);
    QFETCH(bool, enabled);
    QFETCH(QStringList, after);
    QFETCH(int, restarts);
    World w(true, enabled);
    QList<HotkeyOption> options;
    for (const QString& raw : before) options.append(*hotkeyoption::fromRawValue(raw));
    w.hotkey.setActiveOptions(options);
    DictationSettingsViewModel vm(w.settings());
    const int starts = w.watcher.starts;
    vm.setOptionActive(index, on);
    QCOMPARE(w.defaults->stringList(GlobalHotkeyManager::optionsKey).value_or(QStringList{}), after);
    QCOMPARE(w.watcher.starts - starts, restarts);
    QCOMPARE(vm.hotkeyOptions().at(index).toMap().value(QStringLiteral("active")).toBool(),
             after.contains(hotkeyoption::rawValue(hotkeyoption::allCases().at(index))));
  }

  // Without the user's grant the watcher stays off, even with dictation on.
  void hotkeyToggleWithoutGrant() {
    World w(false, true);
    DictationSettingsViewModel vm(w.settings());
    vm.setOptionActive(2, true);
    QCOMPARE(w.watcher.starts, 0);
  }

  void status() {
    World w;
    DictationSettingsViewModel vm(w.settings());
    QCOMPARE(vm.statusText(), QStringLiteral("Готов"));
    QCOMPARE(vm.statusSymbol(), QStringLiteral("checkmark.circle"));
    w.service->startDictation();
    QCOMPARE(vm.status(), DictationSettingsViewModel::StatusKind::Recording);
    QCOMPARE(vm.statusText(), QStringLiteral("Запись..."));
    QCOMPARE(vm.statusSymbol(), QStringLiteral("mic.fill"));
    QTRY_VERIFY(w.input && w.input->started);
    w.input->say(QByteArray(320, '\0'));
    w.clock.advance(0.5);
    w.service->stopDictation();
    QCOMPARE(vm.statusText(), QStringLiteral("Распознавание..."));
    QCOMPARE(vm.statusSymbol(), QStringLiteral("waveform"));
    w.transcribed.fire();
    QTRY_COMPARE(vm.status(), DictationSettingsViewModel::StatusKind::Ready);
    w.microphone.current = Mic::denied;
    w.service->startDictation();
    QCOMPARE(vm.status(), DictationSettingsViewModel::StatusKind::Failed);
    QCOMPARE(vm.statusText(), w.service->stateMessage());
    QCOMPARE(vm.statusSymbol(), QStringLiteral("exclamationmark.triangle"));
  }

  // The microphone row by its permission, and its watch: up to 75 checks
  // 0.8 s apart, ended by the permission, by leaving the page.
  void settingsMicrophone() {
    World w;
    w.microphone.current = Mic::denied;
    DictationSettingsViewModel vm(w.settings());
    vm.pageShown();
    QCOMPARE(vm.micRow(), DictationSettingsViewModel::MicRow::OpenSettings);
    QVERIFY(w.accessibility.isPolling());
    vm.microphoneAction();
    QCOMPARE(w.settingsOpened, 1);
    QVERIFY(vm.isMicPolling());
    w.clock.advance(0.8 * 10);
    QVERIFY(vm.isMicPolling());
    w.microphone.current = Mic::authorized;
    w.clock.advance(0.8);
    QCOMPARE(vm.micRow(), DictationSettingsViewModel::MicRow::Granted);
    QVERIFY(!vm.isMicPolling());

    // Never granted: the watch gives up after 75 checks (about a minute).
    w.microphone.current = Mic::denied;
    vm.applicationBecameActive();
    w.clock.advance(0.8 * 73);
    QVERIFY(vm.isMicPolling());
    w.clock.advance(0.8);
    QVERIFY(!vm.isMicPolling());
    // Leaving the page ends the watch and the grant's poll.
    vm.applicationBecameActive();
    vm.pageHidden();
    QVERIFY(!vm.isMicPolling());
    QVERIFY(!w.accessibility.isPolling());
    vm.applicationBecameActive();
    QVERIFY(!vm.isMicPolling());

    // Undecided: the button asks, and the answer sets the row.
    w.microphone.current = Mic::notDetermined;
    w.microphone.answer = false;
    vm.pageShown();
    QCOMPARE(vm.micRow(), DictationSettingsViewModel::MicRow::Request);
    vm.microphoneAction();
    QCOMPARE(w.microphone.asked, 1);
    QCOMPARE(vm.micRow(), DictationSettingsViewModel::MicRow::OpenSettings);
    vm.pageHidden();
  }

  // The page as a person uses it: what it shows follows the service, and the
  // keyboard alone switches dictation and the hot keys.
  void settingsTab() {
    World w(false, false);
    w.sessionProblem = QStringLiteral("Диктовка недоступна в сеансе Wayland");
    DictationSettingsViewModel vm(w.settings());
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&vm)}});
    engine.loadData(R"(
      import QtQuick
      import Zorva.Ui
      import Zorva.Dictation
      Window {
          id: window
          property DictationSettingsViewModel model
          width: 720; height: 520; visible: true
          color: ZorvaColor.background
          DictationSettingsTab { objectName: "tab"; anchors.fill: parent; model: window.model }
      })");
    QVERIFY(!engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    QTRY_VERIFY(window->isActive());
    auto item = [window](const char* name) { return test::findInWindow(window, QLatin1String(name)); };

    // A value that turns up later sits at the row's end, clear of its title.
    QVERIFY(item("micGranted")->isVisible());
    QTRY_VERIFY(item("micGranted")->mapToScene(QPointF(0, 0)).x() > 400);
    QVERIFY(item("unavailableNotice")->isVisible());
    QCOMPARE(item("unavailableText")->property("text").toString(), w.sessionProblem);
    QVERIFY(!item("accessibilityButton")->isEnabled());
    QVERIFY(!item("statusSection")->isVisible());
    QCOMPARE(item("hotkeyToggle1")->property("text").toString(), QStringLiteral("Ctrl ⌃"));
    QVERIFY(item("hotkeyToggle1")->property("checked").toBool());
    QVERIFY(!item("hotkeyToggle2")->property("checked").toBool());

    // Tab to the switch, Space turns dictation on; the status shows.
    QCOMPARE(test::tabWalk(window, 1), QStringList{QStringLiteral("enableToggle")});
    QTest::keyClick(window, Qt::Key_Space);
    QVERIFY(w.service->isEnabled());
    QTRY_VERIFY(item("statusSection")->isVisible());
    QCOMPARE(item("statusText")->property("text").toString(), QStringLiteral("Готов"));
    // Return switches it too.
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(!w.service->isEnabled());
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(w.service->isEnabled());

    // Tab past the microphone row (granted: no button) to the hot keys.
    QCOMPARE(test::tabWalk(window, 2), (QStringList{QStringLiteral("hotkeyToggle0"), QStringLiteral("hotkeyToggle1")}));
    // The only active key stays on, and keeps the focus.
    QTest::keyClick(window, Qt::Key_Space);
    QVERIFY(item("hotkeyToggle1")->property("checked").toBool());
    QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("hotkeyToggle1"));
    QTest::keyClick(window, Qt::Key_Tab);
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(w.hotkey.activeOptions(), (QList<HotkeyOption>{HotkeyOption::control, HotkeyOption::option}));
    QVERIFY(item("hotkeyToggle2")->property("checked").toBool());
    QVERIFY(item("hotkeyToggle2")->property("visualFocus").toBool());

    // A failure's text as the service gives it, plain, in the status row.
    w.microphone.current = Mic::denied;
    w.service->startDictation();
    QCOMPARE(item("statusText")->property("text").toString(), w.service->stateMessage());
    QCOMPARE(item("statusText")->property("textFormat").toInt(), int(Qt::PlainText));

    screenshots(window, QStringLiteral("dictation-settings"));
  }

  // ---- the onboarding ----

  // The step follows the live permissions, forwards and back.
  void onboardingSteps_data() {
    QTest::addColumn<bool>("granted");
    QTest::addColumn<int>("mic");
    QTest::addColumn<int>("step");
    using Step = DictationOnboardingViewModel::Step;
    QTest::newRow("nothing yet") << false << int(Mic::notDetermined) << int(Step::Accessibility);
    QTest::newRow("microphone only") << false << int(Mic::authorized) << int(Step::Accessibility);
    QTest::newRow("keyboard only") << true << int(Mic::notDetermined) << int(Step::Microphone);
    QTest::newRow("keyboard, microphone denied") << true << int(Mic::denied) << int(Step::Microphone);
    QTest::newRow("both") << true << int(Mic::authorized) << int(Step::Done);
  }
  void onboardingSteps() {
    QFETCH(bool, granted);
    QFETCH(int, mic);
    QFETCH(int, step);
    World w(granted, false);
    w.microphone.current = Mic(mic);
    DictationOnboardingViewModel vm(w.onboarding());
    QCOMPARE(vm.step(), DictationOnboardingViewModel::Step::Accessibility);
    vm.appear();
    QCOMPARE(int(vm.step()), step);
    // Everything withdrawn: the next activation goes back to the start.
    w.grant(false);
    w.microphone.current = Mic::denied;
    vm.applicationBecameActive();
    QCOMPARE(vm.step(), DictationOnboardingViewModel::Step::Accessibility);
    // Given back: on to the end; the microphone withdrawn at the end: back one.
    w.grant(true);
    w.microphone.current = Mic::authorized;
    vm.applicationBecameActive();
    QCOMPARE(vm.step(), DictationOnboardingViewModel::Step::Done);
    w.microphone.current = Mic::denied;
    vm.applicationBecameActive();
    QCOMPARE(vm.step(), DictationOnboardingViewModel::Step::Microphone);
    vm.disappear();
  }

  // The microphone card: a refusal opens the settings and watches every
  // 0.8 s (the first check after 0.8 s) for about a minute.
  void onboardingMicrophone() {
    World w(true, false);
    w.microphone.current = Mic::notDetermined;
    w.microphone.answer = false;
    DictationOnboardingViewModel vm(w.onboarding());
    vm.appear();
    QCOMPARE(vm.step(), DictationOnboardingViewModel::Step::Microphone);
    QCOMPARE(vm.micTitle(), QStringLiteral("Разрешить доступ к микрофону"));
    w.microphone.current = Mic::denied;
    vm.requestMicrophone();
    QCOMPARE(w.microphone.asked, 1);
    QCOMPARE(w.settingsOpened, 1);
    QVERIFY(vm.micRequestInProgress());
    QCOMPARE(vm.micButtonTitle(), QStringLiteral("Ждем доступ..."));
    QCOMPARE(vm.micTitle(), QStringLiteral("Разрешаем доступ к микрофону"));
    vm.requestMicrophone();  // a second press while waiting does nothing
    QCOMPARE(w.microphone.asked, 1);
    w.microphone.current = Mic::authorized;
    w.clock.advance(0.7);
    QCOMPARE(vm.step(), DictationOnboardingViewModel::Step::Microphone);
    w.clock.advance(0.1);
    QCOMPARE(vm.step(), DictationOnboardingViewModel::Step::Done);
    QVERIFY(!vm.micRequestInProgress());
    QVERIFY(!vm.isMicPolling());

    // No toggle within the minute: the card is back to its denied texts.
    w.microphone.current = Mic::denied;
    vm.applicationBecameActive();
    QCOMPARE(vm.step(), DictationOnboardingViewModel::Step::Microphone);
    vm.requestMicrophone();
    QVERIFY(vm.micRequestInProgress());
    w.clock.advance(0.8 * 74);
    QVERIFY(vm.micRequestInProgress());
    w.clock.advance(0.8);
    QVERIFY(!vm.micRequestInProgress());
    QVERIFY(!vm.isMicPolling());
    QCOMPARE(vm.micTitle(), QStringLiteral("Включите микрофон в настройках"));
    QCOMPARE(vm.micButtonTitle(), QStringLiteral("Разрешить"));
    // Leaving ends the watch; a cancelled watch changes nothing afterwards.
    vm.applicationBecameActive();
    vm.disappear();
    w.microphone.current = Mic::authorized;
    w.clock.advance(5);
    QCOMPARE(vm.step(), DictationOnboardingViewModel::Step::Microphone);
    QVERIFY(!w.accessibility.isPolling());
  }

  // The card and the onboarding as a person meets them, by keyboard, at the
  // window's minimum size and a roomy one.
  void cardAndOnboarding_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("minimum") << QSize(800, 600);
    QTest::newRow("roomy") << QSize(1200, 800);
  }
  void cardAndOnboarding() {
    QFETCH(QSize, size);
    const QString suffix = QStringLiteral("-%1").arg(size.width());
    World w(false, false);
    w.microphone.current = Mic::notDetermined;
    DictationPromoViewModel promo(w.promo());
    DictationOnboardingViewModel onboarding(w.onboarding());
    QQmlApplicationEngine engine;
    QQuickWindow* window = showHost(engine, &promo, &onboarding, size);
    QVERIFY(window);
    auto item = [window](const char* name) { return test::findInWindow(window, QLatin1String(name)); };

    QVERIFY(item("promoCard")->isVisible());
    QVERIFY(item("promoHint")->property("text").toString().contains(QStringLiteral("Control")));
    screenshots(window, QStringLiteral("dictation-banner") + suffix);
    // Tab reaches the close button, then "Включить"; Return presses it.
    QCOMPARE(test::tabWalk(window, 2), (QStringList{QStringLiteral("promoClose"), QStringLiteral("promoEnable")}));
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(window->property("enables").toInt(), 1);
    QTRY_VERIFY(!item("banner")->isVisible());
    QVERIFY(!promo.isDismissed());

    // The onboarding opens on the first step, its button under the keyboard.
    auto* sheet = window->findChild<QObject*>(QStringLiteral("sheet"));
    QMetaObject::invokeMethod(sheet, "open");
    QTRY_VERIFY(sheet->property("opened").toBool());
    QCOMPARE(onboarding.step(), DictationOnboardingViewModel::Step::Accessibility);
    QCOMPARE(item("onboardingTitle")->property("text").toString(), QStringLiteral("Дайте доступ Зорве\nна вашем компьютере"));
    QCOMPARE(item("mockPaneTitle")->property("text").toString(), QStringLiteral("Универсальный доступ"));
    QTRY_COMPARE(window->activeFocusItem()->parentItem()->parentItem()->parentItem()->objectName(),
                 QStringLiteral("accessibilityCard"));
    screenshots(window, QStringLiteral("dictation-onboarding-accessibility") + suffix);
    // Return on the card's button gives the grant: on to the microphone.
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(onboarding.step(), DictationOnboardingViewModel::Step::Microphone);
    QCOMPARE(item("mockPaneTitle")->property("text").toString(), QStringLiteral("Микрофон"));
    screenshots(window, QStringLiteral("dictation-onboarding-microphone") + suffix);
    QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->objectName() == QStringLiteral("cardButton"));
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(w.microphone.asked, 1);
    QTRY_COMPARE(onboarding.step(), DictationOnboardingViewModel::Step::Done);
    QCOMPARE(item("onboardingTitle")->property("text").toString(), QStringLiteral("Голосовой ввод\nготов к работе"));
    QVERIFY(item("hotkeyIllustration")->isVisible());
    QVERIFY(!item("mockSettings")->isVisible());
    QTRY_COMPARE(window->activeFocusItem()->objectName(), QStringLiteral("continueButton"));
    QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());
    screenshots(window, QStringLiteral("dictation-onboarding-done") + suffix);

    // Escape only closes; opened again, Return on the last step finishes.
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QVERIFY(!w.service->isEnabled());
    QVERIFY(!onboarding.isMicPolling());
    QMetaObject::invokeMethod(sheet, "open");
    QTRY_VERIFY(sheet->property("opened").toBool());
    QCOMPARE(onboarding.step(), DictationOnboardingViewModel::Step::Done);
    QTest::keyClick(window, Qt::Key_Tab);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QVERIFY(w.service->isEnabled());
    QCOMPARE(window->property("completions").toInt(), 1);
    // All set up: the card stays away even when the host shows it again.
    promo.setHostVisible(true);
    QVERIFY(!promo.shown());
  }

  // The card over the window's corner and the onboarding sheet take the
  // pointer over their whole area: with one up, nothing of a click, a wheel
  // turn or a hover reaches the counting item beneath, which the same events
  // reach once it has gone.
  void cardAndSheetTakeThePointer_data() {
    QTest::addColumn<bool>("sheet");
    QTest::newRow("card") << false;
    QTest::newRow("onboarding sheet") << true;
  }
  void cardAndSheetTakeThePointer() {
    QFETCH(bool, sheet);
    World w(false, false);
    w.microphone.current = Mic::notDetermined;
    DictationPromoViewModel promo(w.promo());
    DictationOnboardingViewModel onboarding(w.onboarding());
    QQmlApplicationEngine engine;
    QQuickWindow* window = showHost(engine, &promo, &onboarding, QSize(1000, 700));
    QVERIFY(window);
    QQuickItem* area = test::findInWindow(window, QStringLiteral("promoCard"));
    QObject* popup = window->findChild<QObject*>(QStringLiteral("sheet"));
    QVERIFY(area && area->isVisible() && popup);
    std::unique_ptr<test::PointerProbe> probe;
    if (sheet) {
      QMetaObject::invokeMethod(popup, "open");
      QTRY_VERIFY(popup->property("opened").toBool());
      area = popup->property("contentItem").value<QQuickItem*>()->parentItem();
      test::polishWindow(window);
      probe = test::PointerProbe::underPopup(area, window->contentItem());
    } else {
      probe = test::PointerProbe::beneath(test::findInWindow(window, QStringLiteral("banner")));
    }
    QVERIFY(probe);
    QList<QPointF> points = test::pointsOf(area).mid(1);
    if (sheet) points << test::pointsOf(window->contentItem(), 3).mid(1);
    test::pointAt(window, points);
    QVERIFY2(probe->counts().none(), qPrintable(probe->counts().text()));
    QVERIFY(sheet ? popup->property("opened").toBool() : area->isVisible());

    if (sheet) QMetaObject::invokeMethod(popup, "close");
    else promo.dismiss();
    QTRY_VERIFY(!area->isVisible());
    probe->reset();
    test::pointAt(window, points);
    QVERIFY2(probe->counts().everyKind(), qPrintable(probe->counts().text()));
  }

  // Finishing switches dictation on; closing does not.
  void onboardingFinish() {
    World w(true, false);
    DictationOnboardingViewModel vm(w.onboarding());
    QSignalSpy closes(&vm, &DictationOnboardingViewModel::closeRequested);
    vm.appear();
    vm.finish();
    QVERIFY(w.service->isEnabled());
    QCOMPARE(closes.size(), 1);
  }
};

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  TestDictationViews test;
  return zorva::test::runTests(test, argc, argv);
}

#include "tst_dictation_views.moc"
