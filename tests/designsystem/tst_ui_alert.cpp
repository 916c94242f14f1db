// Zorva.Ui's one alert, as the confirmations, the rename box and the notices
// use it: where the focus lands when it opens, what Return and Escape do from
// there (a destructive action is never run by Return alone), that every way
// of closing reports dismissed(), and screenshots in light and dark
// (build/screenshots/alert-*.png).
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "platform/Appearance.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

// Builds a small QML window around an alert, opens it and drives it with synthetic key presses,
// then checks the signals, focus and visibility that result. openAlert() fills the shared engine,
// window and alert pointers, so each test calls it before touching them. cleanup() tears the
// window down between data rows, which gives each row a new alert with no focus or text left from
// the last.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

using namespace zorva::test;

namespace {

// alertProps is pasted into the alert as QML source, so it must be valid declarations separated by
// semicolons. The window copies fieldText while accepted() is handled, which lets a test read the
// entered name after the alert has closed.
QByteArray hostQml(const QString& alertProps) {
  return QStringLiteral(R"(
import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
ApplicationWindow {
    width: 640; height: 420; visible: true
    color: ZorvaColor.background
    property alias alert: alert
    property string acceptedText: ""
    ZorvaAlert {
        id: alert
        objectName: "alert"
        %1
        onAccepted: acceptedText = fieldText
    }
}
)")
      .arg(alertProps)
      .toUtf8();
}

// Focus can sit on an unnamed inner item, so this climbs to the nearest ancestor with an
// objectName. With no focus, or no named ancestor, it gives "(nothing)", which matches no expected
// name.
QString focusName(QQuickWindow* window) {
  QQuickItem* focused = window->activeFocusItem();
  while (focused && focused->objectName().isEmpty()) focused = focused->parentItem();
  return focused ? focused->objectName() : QStringLiteral("(nothing)");
}

// Sets no destructive property, unlike the three below, so its rows also depend on the component's
// default.
const char* kConfirm = R"(title: "Удалить чат?"; message: "Чат будет удалён безвозвратно."; actionText: "Удалить")";
const char* kRename = R"(title: "Переименовать чат"; hasField: true; actionText: "Сохранить"; destructive: false)";
const char* kSave = R"(title: "Изменения"; message: "Сохранить изменения?"; actionText: "Сохранить"; destructive: false)";
const char* kNotice = R"(title: "Не удалось удалить аккаунт"; message: "Сервер не ответил."; actionText: "OK"; destructive: false; showsCancel: false)";

}  // namespace

class UiAlertTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QQmlApplicationEngine> engine_;
  // Both pointers refer to objects owned by engine_ and are valid only until it is reset.
  QQuickWindow* window_ = nullptr;
  QObject* alert_ = nullptr;

  // The steps are ordered: the window has to be exposed and active before the alert opens, or key
  // focus would not settle inside it. A false result can leave window_ or alert_ unset, so callers
  // must stop there.
  bool openAlert(const QString& props) {
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/"));
    engine_->loadData(hostQml(props));
    if (engine_->rootObjects().isEmpty()) return false;
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
    if (!window_ || !QTest::qWaitForWindowExposed(window_)) return false;
    window_->requestActivate();
    if (!QTest::qWaitFor([&] { return window_->isActive(); })) return false;
    alert_ = window_->property("alert").value<QObject*>();
    if (!alert_) return false;
    QMetaObject::invokeMethod(alert_, "open");
    return spinUntil([&] { return alert_->property("opened").toBool(); });
  }

 private Q_SLOTS:
  // The forced scheme is shared by the whole process; setting it here undoes a dark screenshot row
  // before the next test.
  void init() { zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::Light); }
  void cleanup() {
    engine_.reset();
    window_ = nullptr;
    alert_ = nullptr;
  }

  // Return from where the focus lands: runs a safe action or the field's,
  // only cancels a destructive one. Escape always cancels. Either way the
  // alert closes and reports dismissed() once.
  void keysFromTheFirstFocus_data() {
    QTest::addColumn<QString>("props");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("confirm: Return cancels") << kConfirm << "alertCancelButton" << int(Qt::Key_Return) << false;
    QTest::newRow("confirm: Escape cancels") << kConfirm << "alertCancelButton" << int(Qt::Key_Escape) << false;
    QTest::newRow("rename: Return saves") << kRename << "alertField" << int(Qt::Key_Return) << true;
    QTest::newRow("rename: Escape cancels") << kRename << "alertField" << int(Qt::Key_Escape) << false;
    QTest::newRow("save: Return saves") << kSave << "alertActionButton" << int(Qt::Key_Return) << true;
    QTest::newRow("notice: Return dismisses") << kNotice << "alertActionButton" << int(Qt::Key_Return) << true;
    // Escape closes a notice without running its action, so accepted() is expected zero times
    // although there is nothing to cancel.
    QTest::newRow("notice: Escape dismisses") << kNotice << "alertActionButton" << int(Qt::Key_Escape) << false;
  }
  void keysFromTheFirstFocus() {
    QFETCH(QString, props);
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(bool, accepted);
    QVERIFY(openAlert(props));
    QVERIFY(spinUntil([&] { return focusName(window_) == focused; }));
    // The spies start after opening, so they count only what the key causes. The string form of
    // the signals is used because the alert is known here only as a QObject.
    QSignalSpy acceptedSpy(alert_, SIGNAL(accepted()));
    QSignalSpy dismissedSpy(alert_, SIGNAL(dismissed()));
    // For "rename: Return saves" the text goes in first, then Return gives one accepted() and
    // acceptedText "Отчёт".
    if (focused == QLatin1String("alertField")) typeText(window_, QStringLiteral("Отчёт"));
    QTest::keyClick(window_, static_cast<Qt::Key>(key));
    // accepted() comes before the close, so the count is final once dismissed() is seen.
    QVERIFY(spinUntil([&] { return dismissedSpy.count() == 1; }));
    QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
    QVERIFY(!alert_->property("visible").toBool());
    if (accepted && focused == QLatin1String("alertField"))
      QCOMPARE(window_->property("acceptedText").toString(), QStringLiteral("Отчёт"));
  }

  // A notice has the action alone; "Отмена" is neither shown nor reachable by Tab.
  void noticeHasNoCancel() {
    QVERIFY(openAlert(QString::fromLatin1(kNotice)));
    QQuickItem* cancel = findInWindow(window_, QStringLiteral("alertCancelButton"));
    // The button still exists in the item tree when it is not shown, so a null here would mean a
    // changed name rather than a hidden button.
    QVERIFY(cancel);
    QVERIFY(!cancel->isVisible());
    QVERIFY(spinUntil([&] { return focusName(window_) == QLatin1String("alertActionButton"); }));
    // With a single stop in the focus chain, Tab comes back to the action button.
    QTest::keyClick(window_, Qt::Key_Tab);
    QCOMPARE(focusName(window_), QStringLiteral("alertActionButton"));
  }

  void screenshots_data() {
    QTest::addColumn<QString>("props");
    QTest::addColumn<bool>("dark");
    QTest::newRow("confirm-light") << kConfirm << false;
    QTest::newRow("confirm-dark") << kConfirm << true;
    QTest::newRow("rename-light") << kRename << false;
    QTest::newRow("rename-dark") << kRename << true;
    QTest::newRow("notice-dark") << kNotice << true;
  }
  void screenshots() {
    QFETCH(QString, props);
    QFETCH(bool, dark);
    // Replaces the Light set by init() before the window is created, so the first frame is already
    // in the wanted scheme.
    zorva::Appearance::shared().setForcedScheme(dark ? zorva::Appearance::Scheme::Dark : zorva::Appearance::Scheme::Light);
    QVERIFY(openAlert(props));
    QVERIFY(saveScreenshot(window_, zorva::test::screenshotDir(),
                           QStringLiteral("alert-") + QString::fromLatin1(QTest::currentDataTag())));
  }
};

ZORVA_GUI_TEST_MAIN(UiAlertTest)
#include "tst_ui_alert.moc"
