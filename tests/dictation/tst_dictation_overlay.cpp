#include "DictationTestSupport.h"
#include "dictation/AudioRecorderManager.h"
#include "dictationviewmodel/DictationOverlayViewModel.h"
#include "platform/Appearance.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_DictationPlugin)

using namespace zorva;


class TestDictationOverlay : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void newestLevels_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::newRow("none") << 0 << 0.0 << 0.0;
    QTest::newRow("three: zeros in front") << 3 << 0.0 << 3.0;
    QTest::newRow("fifty: the newest sixteen") << 50 << 35.0 << 50.0;
  }
  void newestLevels() {
    QFETCH(int, count);
    QFETCH(double, first);
    QFETCH(double, last);
    QList<double> history;
    for (int i = 1; i <= count; ++i) history.append(i);
    const auto bars = DictationOverlayViewModel::newestLevels(history);
    QCOMPARE(bars.size(), 16);
    QCOMPARE(bars.first(), first);
    QCOMPARE(bars.last(), last);
  }

  void placementAndSizes() {
    QCOMPARE(DictationOverlayViewModel::panelOrigin(QRect(0, 30, 1600, 940), 200, 52), QPoint(700, 910));
    QCOMPARE(DictationOverlayViewModel::panelSize(OverlayDisplayState::Kind::error), QSize(320, 180));
    QCOMPARE(DictationOverlayViewModel::panelSize(OverlayDisplayState::Kind::slowTranscription), QSize(320, 160));

    DictationOverlayViewModel vm(nullptr);
    QSignalSpy raised(&vm, &DictationOverlayViewModel::raiseRequested);
    vm.hide();
    QVERIFY(!vm.isVisible());
    vm.updateState(OverlayDisplayState::error(QStringLiteral("x")));
    QVERIFY(!vm.isVisible());  // an update never shows
    vm.show(OverlayDisplayState::recording());
    QVERIFY(vm.isVisible());
    QCOMPARE(raised.size(), 1);
    vm.updateState(OverlayDisplayState::slowTranscription());
    vm.closeSlowNotice();
    QCOMPARE(vm.displayState(), OverlayDisplayState::transcribing());
    vm.hide();
    QCOMPARE(vm.displayState(), OverlayDisplayState::transcribing());
  }

  // The window itself: never takes the focus, sized per state, the error's
  // text shown as plain text, the buttons announce.
  void window() {
    test::FakeClock clock;
    QTemporaryDir dir;
    AudioRecorderManager recorder(clock, [] { return std::make_unique<test::FakeAudioInput>(); }, dir.path());
    DictationOverlayViewModel vm(&recorder);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Zorva/Dictation/DictationOverlayWindow.qml")));
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}}));
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    QVERIFY(window);
    QVERIFY(window->flags() & Qt::WindowDoesNotAcceptFocus);
    QVERIFY(window->flags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!window->isVisible());

    vm.show(OverlayDisplayState::recording());
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->size(), QSize(200, 52));
    recorder.startRecording();
    clock.advance(0.2);
    auto* bars = window->findChild<QQuickItem*>(QStringLiteral("levelBars"));
    QVERIFY(bars);
    QCOMPARE(bars->childItems().size(), 16 + 1);  // the bars and their repeater

    QSignalSpy stops(&vm, &DictationOverlayViewModel::stopRequested);
    auto* stop = window->findChild<QQuickItem*>(QStringLiteral("stopButton"));
    QVERIFY(stop);
    QMetaObject::invokeMethod(stop, "clicked");
    QCOMPARE(stops.size(), 1);

    vm.updateState(OverlayDisplayState::error(QStringLiteral("<b>Ошибка</b> распознавания")));
    QTRY_COMPARE(window->size(), QSize(320, 180));
    auto* message = window->findChild<QQuickItem*>(QStringLiteral("overlayMessage"));
    QVERIFY(message);
    QCOMPARE(message->property("text").toString(), QStringLiteral("<b>Ошибка</b> распознавания"));
    QCOMPARE(message->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(window->y() + window->height(),
             window->screen()->availableGeometry().y() + window->screen()->availableGeometry().height() - 8);
    // Pictures of the states, light and dark, to look at.
    for (const auto scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
      Appearance::shared().setForcedScheme(scheme);
      const QString suffix = scheme == Appearance::Scheme::Dark ? QStringLiteral("-dark") : QStringLiteral("-light");
      QTest::qWait(50);
      QVERIFY(test::saveScreenshot(window, QStringLiteral(ZORVA_SCREENSHOT_DIR), QStringLiteral("dictation-error") + suffix));
      vm.updateState(OverlayDisplayState::recording());
      QTRY_COMPARE(window->size(), QSize(200, 52));
      QVERIFY(test::saveScreenshot(window, QStringLiteral(ZORVA_SCREENSHOT_DIR), QStringLiteral("dictation-recording") + suffix));
      vm.updateState(OverlayDisplayState::slowTranscription());
      QTRY_COMPARE(window->size(), QSize(320, 160));
      QVERIFY(test::saveScreenshot(window, QStringLiteral(ZORVA_SCREENSHOT_DIR), QStringLiteral("dictation-slow") + suffix));
      vm.updateState(OverlayDisplayState::error(QStringLiteral("<b>Ошибка</b> распознавания")));
      QTRY_COMPARE(window->size(), QSize(320, 180));
    }
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
    auto* card = window->findChild<QQuickItem*>(QStringLiteral("overlayCard"));
    QCOMPARE(card->size(), QSizeF(320, 180));
    vm.hide();
    QTRY_VERIFY(!window->isVisible());
    recorder.cancelRecording();
  }
};

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  TestDictationOverlay test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_dictation_overlay.moc"
