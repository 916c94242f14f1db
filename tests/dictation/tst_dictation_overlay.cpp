/*
 * Checks the dictation overlay on two levels: the view model's own arithmetic and state changes
 * without a window, then the QML window drawn over that view model. The window tests share one
 * course: a view model, an engine and the loaded window are made in that order, a state is shown,
 * and items are looked up by name and compared. Data goes from the view model to the window
 * through the states; clicks come back as the view model's signals, which spies count, so no
 * dictation service has to run. Showing, resizing and moving a window take effect later, which is
 * why many comparisons are retried until they hold.
 */
#include "DictationTestSupport.h"
#include "dictation/AudioRecorderManager.h"
#include "dictation/DictationService.h"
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
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// Plugins linked in statically have to be named by the executable; otherwise the linker may drop
// them and the imports in the QML would fail at run time.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_DictationPlugin)

using namespace zorva;

namespace {

// The overlay's window over `vm`; none when it did not load.
std::unique_ptr<QObject> makeOverlay(QQmlEngine& engine, DictationOverlayViewModel& vm) {
  // Lets imports resolve inside the resources: a module Zorva.Dictation is looked for under
  // qrc:/Zorva/Dictation.
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Zorva/Dictation/DictationOverlayWindow.qml")));
  // The view model is set while the object is being created, so bindings that read it find it at
  // their first evaluation. Only its address is handed over: the view model and the engine must
  // outlive the returned object, which callers ensure by declaring the object last.
  std::unique_ptr<QObject> object(
      component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}}));
  // A failed load gives a null object, and the caller's check of the window fails; the QML errors
  // logged here tell why.
  if (!object) qWarning().noquote() << component.errorString();
  return object;
}

}  // namespace

namespace zorva::test {
// Whether a visible item under `root` shows `text` (a tooltip, wherever it
// is drawn).
bool findVisibleText(QQuickItem* root, const QString& text) {
  // Visibility in Qt Quick includes the ancestors', so nothing under a hidden item can be visible
  // and the search may stop there.
  if (!root || !root->isVisible()) return false;
  // An item without a text property yields an empty string here, so the text looked for must not
  // be empty: it would match the first such item.
  if (root->property("text").toString() == text) return true;
  for (QQuickItem* child : root->childItems())
    if (findVisibleText(child, text)) return true;
  return false;
}
}  // namespace zorva::test

// Qt Test runs the private slots in the order they are declared, and a slot with a _data partner
// once for each of its rows. Each test builds its own view model, so the rows do not depend on
// each other; the forced colour scheme in window() is shared by the whole process and is put back
// there.
class TestDictationOverlay : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void newestLevels_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::newRow("none") << 0 << 0.0 << 0.0;
    QTest::newRow("three: zeros in front") << 3 << 0.0 << 3.0;
    // The history holds 1 to 50, so its last sixteen values run from 35 to 50. With three values
    // the result is thirteen zeros, then 1, 2 and 3.
    QTest::newRow("fifty: the newest sixteen") << 50 << 35.0 << 50.0;
  }
  void newestLevels() {
    QFETCH(int, count);
    QFETCH(double, first);
    QFETCH(double, last);
    QList<double> history;
    for (int i = 1; i <= count; ++i) history.append(i);
    const auto bars = DictationOverlayViewModel::newestLevels(history);
    // The number of bars is fixed whatever the history's length, an empty one included.
    QCOMPARE(bars.size(), 16);
    QCOMPARE(bars.first(), first);
    QCOMPARE(bars.last(), last);
  }

  // A bar's height: 22 for a full level, never under 3.
  void barHeight_data() {
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("height");
    QTest::newRow("silence") << 0.0 << 3.0;
    // 0.13 × 22 is 2.86, which the minimum lifts to 3; the minimum stops mattering at a level of
    // about 0.137.
    QTest::newRow("just under the floor") << 0.13 << 3.0;
    QTest::newRow("half") << 0.5 << 11.0;
    QTest::newRow("full") << 1.0 << 22.0;
  }
  void barHeight() {
    QFETCH(double, level);
    QFETCH(double, height);
    QCOMPARE(DictationOverlayViewModel::barHeight(level), height);
  }

  // "Не показывать" keeps the choice and hands the panel back to the pill;
  // after recognition has moved on, the choice is still kept and nothing changes.
  void slowNoticeNeverShown() {
    // The view model gets a bare pointer to the settings, so their owner is declared before it and
    // destroyed after it.
    auto defaults = test::freshDictationDefaults();
    DictationOverlayViewModel vm(nullptr, defaults.get());
    vm.show(OverlayDisplayState::slowTranscription());
    vm.neverShowSlowNotice();
    QCOMPARE(vm.displayState(), OverlayDisplayState::transcribing());
    QCOMPARE(defaults->boolean(DictationService::hideSlowWarningKey), std::optional<bool>(true));

    // The choice is set back first, so that finding it true below proves the second call stored it
    // again, and not that the first one's value was left over.
    defaults->set(DictationService::hideSlowWarningKey, false);
    vm.updateState(OverlayDisplayState::error(QStringLiteral("x")));
    vm.neverShowSlowNotice();
    QCOMPARE(vm.displayState(), OverlayDisplayState::error(QStringLiteral("x")));
    QCOMPARE(defaults->boolean(DictationService::hideSlowWarningKey), std::optional<bool>(true));
  }

  void placementAndSizes() {
    // Centred across the area and 8 above its lower edge: x is (1600 − 200) / 2 = 700, and y is 30
    // + 940 − 52 − 8 = 910. The area's own top offset of 30 has to be counted in.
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
    // The spy has listened since before hide(), so the single request also shows that neither
    // hiding nor updating a hidden panel asks for the window to be raised.
    QCOMPARE(raised.size(), 1);
    vm.updateState(OverlayDisplayState::slowTranscription());
    vm.closeSlowNotice();
    QCOMPARE(vm.displayState(), OverlayDisplayState::transcribing());
    vm.hide();
    // Hiding leaves the last state in place instead of resetting it.
    QCOMPARE(vm.displayState(), OverlayDisplayState::transcribing());
  }

  // Each display state draws its own layout, and its buttons reach the view model.
  void views_data() {
    // The title and the action stay empty for the two pill rows, because views() returns before it
    // reads them.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("pill");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("transcribing");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("action");
    QTest::newRow("recording") << int(OverlayDisplayState::Kind::recording) << true << true << false << QString()
                               << QString();
    QTest::newRow("transcribing") << int(OverlayDisplayState::Kind::transcribing) << true << false << true
                                  << QString() << QString();
    QTest::newRow("slow") << int(OverlayDisplayState::Kind::slowTranscription) << false << false << false
                          << QStringLiteral("Занимает больше обычного...") << QStringLiteral("hideSlowButton");
    QTest::newRow("error") << int(OverlayDisplayState::Kind::error) << false << false << false
                           << QStringLiteral("Что-то пошло не так") << QStringLiteral("retryButton");
  }
  void views() {
    QFETCH(int, kind);
    QFETCH(bool, pill);
    QFETCH(bool, recording);
    QFETCH(bool, transcribing);
    QFETCH(QString, title);
    QFETCH(QString, action);
    auto defaults = test::freshDictationDefaults();
    DictationOverlayViewModel vm(nullptr, defaults.get());
    QQmlEngine engine;
    std::unique_ptr<QObject> object = makeOverlay(engine, vm);
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    QVERIFY(window);
    // The same short message goes into every state, so a layout that shows it can be told from one
    // using its standard wording.
    const auto state = OverlayDisplayState{OverlayDisplayState::Kind(kind), QStringLiteral("m")};
    vm.show(state);
    QTRY_VERIFY(window->isVisible());
    // The names are the objectName values in the QML and must be kept in step with it; a name not
    // found gives null.
    auto find = [window](const char* name) { return window->findChild<QQuickItem*>(QLatin1String(name)); };
    QCOMPARE(find("overlayPill")->isVisible(), pill);
    QCOMPARE(find("overlayCard")->isVisible(), !pill);
    QCOMPARE(find("recordingPill")->isVisible(), recording);
    QCOMPARE(find("transcribingPill")->isVisible(), transcribing);
    // A recognition after the recording ended by itself says why.
    if (transcribing) {
      QCOMPARE(find("transcribingText")->property("text").toString(), QStringLiteral("m"));
      // Without a message of its own the state falls back to the standard wording, and the open
      // window has to follow the update.
      vm.updateState(OverlayDisplayState::transcribing());
      QCOMPARE(find("transcribingText")->property("text").toString(), QStringLiteral("Распознаю..."));
    }
    if (recording) {
      // No levels yet: sixteen bars at the minimum height.
      const auto bars = find("levelBars")->childItems();
      QCOMPARE(bars.size(), 16 + 1);
      // The repeater that makes the bars is a child item as well, but has no width, so the width
      // test leaves it out of the height check.
      for (QQuickItem* bar : bars)
        if (qobject_cast<QQuickItem*>(bar) && bar->width() > 0) QCOMPARE(bar->height(), 3.0);
    }
    // What follows belongs to the card, which the pill states do not show.
    if (pill) return;
    QCOMPARE(find("cardTitle")->property("text").toString(), title);
    auto* button = window->findChild<QQuickItem*>(action);
    QVERIFY(button && button->isVisible());
    QSignalSpy retries(&vm, &DictationOverlayViewModel::retryRequested);
    QSignalSpy dismissals(&vm, &DictationOverlayViewModel::dismissRequested);
    // Emitting the signal directly tests the wiring from button to view model alone, with no
    // dependence on position or pointer; real clicks are tested separately below.
    QMetaObject::invokeMethod(button, "clicked");
    QMetaObject::invokeMethod(find("closeButton"), "clicked");
    // Both buttons are pressed in turn. In the slow state the first press has already put the view
    // model back to transcribing when the close press comes, and neither may count as dismissing
    // the dictation.
    if (state.kind == OverlayDisplayState::Kind::error) {
      QCOMPARE(retries.size(), 1);
      QCOMPARE(dismissals.size(), 1);
    } else {
      // "Не показывать" is kept and the pill comes back.
      QCOMPARE(defaults->boolean(DictationService::hideSlowWarningKey), std::optional<bool>(true));
      QCOMPARE(vm.displayState(), OverlayDisplayState::transcribing());
      QCOMPARE(dismissals.size(), 0);
    }
  }

  // "Повторить" only where a recording is kept to send again; without one
  // the card offers only closing.
  void retryOnlyWithSomethingToRetry() {
    DictationOverlayViewModel vm(nullptr);
    QQmlEngine engine;
    std::unique_ptr<QObject> object = makeOverlay(engine, vm);
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    QVERIFY(window);
    vm.show(OverlayDisplayState::error(QStringLiteral("Не удалось начать запись"), /*canRetry=*/false));
    QTRY_VERIFY(window->isVisible());
    auto* retry = window->findChild<QQuickItem*>(QStringLiteral("retryButton"));
    // The button exists even when it is not offered, only hidden, so the same item can be checked
    // again after the update.
    QVERIFY(retry);
    QVERIFY(!retry->isVisible());
    QVERIFY(window->findChild<QQuickItem*>(QStringLiteral("closeButton"))->isVisible());
    // Left out, canRetry counts as true, so the button must appear.
    vm.updateState(OverlayDisplayState::error(QStringLiteral("Ошибка распознавания")));
    QVERIFY(retry->isVisible());
  }

  // Once a button's tooltip shows, a click on the button still works: the
  // tooltip lies inside the small window and may cover it.
  void clickReachesTheButtonUnderItsTooltip_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("stop") << "stopButton" << "Остановить и вставить";
    QTest::newRow("cancel") << "cancelButton" << "Отменить";
  }
  void clickReachesTheButtonUnderItsTooltip() {
    QFETCH(QString, button);
    QFETCH(QString, tooltip);
    DictationOverlayViewModel vm(nullptr);
    QQmlEngine engine;
    std::unique_ptr<QObject> object = makeOverlay(engine, vm);
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    QVERIFY(window);
    vm.show(OverlayDisplayState::recording());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* item = window->findChild<QQuickItem*>(button);
    QVERIFY(item);
    QSignalSpy stops(&vm, &DictationOverlayViewModel::stopRequested);
    QSignalSpy cancels(&vm, &DictationOverlayViewModel::cancelRequested);
    // Picks the spy for the row's button; the other one is still needed for the sum at the end.
    QSignalSpy& clicks = button == QLatin1String("stopButton") ? stops : cancels;
    // Every point of the button, the tooltip's included.
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    // A real pointer move is needed, because the tooltip opens on hovering.
    QTest::mouseMove(window, centre);
    QTRY_VERIFY(test::findVisibleText(window->contentItem(), tooltip));
    for (const QPoint offset : {QPoint(0, 0), QPoint(-10, 0), QPoint(10, 0), QPoint(0, -10), QPoint(0, 10)}) {
      const int before = int(clicks.size());
      QTest::mouseClick(window, Qt::LeftButton, {}, centre + offset);
      // Exactly one more: a click swallowed by the tooltip would give none, one delivered twice
      // would give two.
      QCOMPARE(int(clicks.size()), before + 1);
      // The tooltip must survive the click, or the remaining points would be tried without it.
      QVERIFY(test::findVisibleText(window->contentItem(), tooltip));
    }
    // Holds only if the other button's signal never came: five clicks here, so 5 + 0 = 5.
    QCOMPARE(stops.size() + cancels.size(), clicks.size());
    // The pill gives way to the recognition one under the pointer: its
    // buttons' tooltip goes with them.
    vm.updateState(OverlayDisplayState::transcribing());
    QTRY_VERIFY(!test::findVisibleText(window->contentItem(), tooltip));
  }

  // A message is shown whole, its remedy at the end included: the card
  // grows to hold it, stays above the screen's edge, and its button stays
  // below the text. A short message keeps the card's own size.
  void messageShownWhole_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("canRetry");
    QTest::newRow("sound server gone")
        << "Не удалось начать запись: звуковая система не отвечает. Если её перезапускали, перезапустите и Zorva AI"
        << false;
    QTest::newRow("no sound")
        << "Микрофон не передаёт звук: звуковая система не отвечает или микрофон выключен. Проверьте микрофон; если "
           "звуковую систему перезапускали, перезапустите и Zorva AI."
        << false;
    QTest::newRow("kept from the last run")
        << "Текст прошлой диктовки не был вставлен. Запись сохранена: нажмите «Повторить», чтобы распознать и "
           "вставить её."
        << true;
    QTest::newRow("short") << "Речь не распознана. Попробуйте говорить громче." << true;
  }
  void messageShownWhole() {
    QFETCH(QString, message);
    QFETCH(bool, canRetry);
    DictationOverlayViewModel vm(nullptr);
    QQmlEngine engine;
    std::unique_ptr<QObject> object = makeOverlay(engine, vm);
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    QVERIFY(window);
    vm.show(OverlayDisplayState::error(message, canRetry));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* text = window->findChild<QQuickItem*>(QStringLiteral("overlayMessage"));
    auto* card = window->findChild<QQuickItem*>(QStringLiteral("overlayCard"));
    QVERIFY(text && card);
    // The window's height is a whole number and the card's need not be, hence the rounding.
    // Waiting for it also lets the layout settle before the measurements below.
    QTRY_COMPARE(window->height(), qRound(card->height()));
    // Text can be lost in two ways: shortened by the item itself, which this reports, or laid out
    // taller than the item's box, which the height comparison below catches.
    QVERIFY(!text->property("truncated").toBool());
    const QRectF shown = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
    QVERIFY2(shown.height() >= text->property("contentHeight").toReal(), "the text is cut");
    // The text's edge is in scene coordinates and is compared with a plain height, which counts on
    // the card starting at the top of the scene.
    QVERIFY(shown.bottom() <= card->height());
    // How many lines a message takes depends on the font, so the line count is read from the item
    // rather than fixed in the rows.
    if (text->property("lineCount").toInt() <= 2) QCOMPARE(window->size(), QSize(320, 180));
    if (canRetry) {
      auto* retry = window->findChild<QQuickItem*>(QStringLiteral("retryButton"));
      QVERIFY(retry && retry->isVisible());
      const QRectF button = retry->mapRectToScene(QRectF(0, 0, retry->width(), retry->height()));
      QVERIFY(button.top() >= shown.bottom());
      QVERIFY(button.bottom() <= card->height());
    }
    const QRect available = window->screen()->availableGeometry();
    // A card that grows must move the window up, keeping its lower edge 8 above the end of the
    // available area, the same gap as in panelOrigin().
    QTRY_COMPARE(window->y() + window->height(), available.y() + available.height() - 8);
    QVERIFY(test::saveScreenshot(window, test::screenshotDir(),
                                 QStringLiteral("dictation-message-") + QString::fromLatin1(QTest::currentDataTag())
                                                                             .replace(QLatin1Char(' '), QLatin1Char('-'))));
  }

  // The window itself: never takes the focus, sized per state, the error's
  // text shown as plain text, the buttons announce.
  void window() {
    test::FakeClock clock;
    QTemporaryDir dir;
    // The view model keeps using the recorder, so the recorder, its clock and its folder are
    // declared first and go last.
    AudioRecorderManager recorder(clock, [] { return std::make_unique<test::FakeAudioInput>(); }, dir.path());
    DictationOverlayViewModel vm(&recorder);
    QQmlEngine engine;
    std::unique_ptr<QObject> object = makeOverlay(engine, vm);
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    QVERIFY(window);
    // The recognised text is pasted into the window that has the focus; an overlay that took it
    // would draw the paste away from the user's program.
    QVERIFY(window->flags() & Qt::WindowDoesNotAcceptFocus);
    QVERIFY(window->flags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!window->isVisible());

    vm.show(OverlayDisplayState::recording());
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->size(), QSize(200, 52));
    recorder.startRecording();
    // A recording with time passed must not change how many bars there are.
    clock.advance(0.2);
    auto* bars = window->findChild<QQuickItem*>(QStringLiteral("levelBars"));
    QVERIFY(bars);
    QCOMPARE(bars->childItems().size(), 16 + 1);  // the bars and their repeater

    QSignalSpy stops(&vm, &DictationOverlayViewModel::stopRequested);
    auto* stop = window->findChild<QQuickItem*>(QStringLiteral("stopButton"));
    QVERIFY(stop);
    QMetaObject::invokeMethod(stop, "clicked");
    QCOMPARE(stops.size(), 1);

    // The tags are part of the expected text. The text property reads the same whether or not
    // markup is interpreted, so the format is checked as well.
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
      QVERIFY(test::settleAtRest(window));
      QVERIFY(test::saveScreenshot(window, test::screenshotDir(), QStringLiteral("dictation-error") + suffix));
      vm.updateState(OverlayDisplayState::recording());
      QTRY_COMPARE(window->size(), QSize(200, 52));
      QVERIFY(test::saveScreenshot(window, test::screenshotDir(), QStringLiteral("dictation-recording") + suffix));
      vm.updateState(OverlayDisplayState::transcribing());
      QTRY_COMPARE(window->size(), QSize(200, 52));
      QVERIFY(test::saveScreenshot(window, test::screenshotDir(), QStringLiteral("dictation-transcribing") + suffix));
      vm.updateState(OverlayDisplayState::slowTranscription());
      QTRY_COMPARE(window->size(), QSize(320, 160));
      QVERIFY(test::saveScreenshot(window, test::screenshotDir(), QStringLiteral("dictation-slow") + suffix));
      // Back to the error state, which the next scheme's first picture and the panel's size check
      // after the loop both expect.
      vm.updateState(OverlayDisplayState::error(QStringLiteral("<b>Ошибка</b> распознавания")));
      QTRY_COMPARE(window->size(), QSize(320, 180));
    }
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
    auto* panel = window->findChild<QQuickItem*>(QStringLiteral("overlayPanel"));
    QCOMPARE(panel->size(), QSizeF(320, 180));
    vm.hide();
    QTRY_VERIFY(!window->isVisible());
    // The recording started above is still running; it is ended before the recorder and its
    // temporary folder are destroyed.
    recorder.cancelRecording();
  }
};

int main(int argc, char** argv) {
  // Has to exist before a test creates a window, and outlives the test object.
  QGuiApplication app(argc, argv);
  TestDictationOverlay test;
  return zorva::test::runTests(test, argc, argv);
}

#include "tst_dictation_overlay.moc"
