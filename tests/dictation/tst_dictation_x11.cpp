#include "DictationTestSupport.h"
#include "designsystem/KeyboardShortcutFilter.h"
#include "dictation/DictationOverlay.h"
#include "dictation/DictationService.h"
#include "dictation/TextInjector.h"
#include "dictationviewmodel/DictationOverlayViewModel.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/X11Keyboard.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtGui/qguiapplication_platform.h>
#include <QtQml/qqmlextensionplugin.h>

#include <xcb/xcb.h>

#include <cstdlib>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_DictationPlugin)

using namespace zorva;
using Kind = DictationService::StateKind;

namespace {

// The application in front. Like the app's own shortcuts it takes Ctrl and
// the physical V key as the paste, whatever letter the layout puts there.
class PasteTarget : public QRasterWindow {
 public:
  QString text;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const auto modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (modifiers == Qt::ControlModifier &&
        event->nativeScanCode() == design::KeyboardShortcutFilter::physicalKeyCode(QStringLiteral("v")))
      text += QGuiApplication::clipboard()->text();
  }
};

class FakeOverlay : public DictationOverlay {
 public:
  QList<OverlayDisplayState> states;
  void show(const OverlayDisplayState& s) override { states << s; }
  void updateState(const OverlayDisplayState& s) override { states << s; }
  void hide() override {}
};

QCoro::Task<QString> transcribe(QStringList* paths, QString path) {
  paths->append(path);
  co_return QStringLiteral("сказанное до конца");
}

// The test's own X server is given the layouts, as a user sets them.
bool setLayouts(const QString& layouts) {
  QProcess setxkbmap;
  setxkbmap.start(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts});
  return setxkbmap.waitForFinished(30000) && setxkbmap.exitStatus() == QProcess::NormalExit &&
         setxkbmap.exitCode() == 0;
}

xcb_connection_t* xcb() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char* name) {
  auto* reply = xcb_intern_atom_reply(xcb(), xcb_intern_atom(xcb(), 0, quint16(qstrlen(name)), name), nullptr);
  const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return value;
}

// A property's 32-bit items; none when the window lacks it.
QList<quint32> windowProperty(xcb_window_t window, xcb_atom_t name) {
  auto* reply = xcb_get_property_reply(xcb(), xcb_get_property(xcb(), 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                                       nullptr);
  QList<quint32> items;
  if (reply && reply->format == 32) {
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
    for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) items.append(data[i]);
  }
  std::free(reply);
  return items;
}

}  // namespace

class TestDictationX11 : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    test::isolateUserFolders();
    QVERIFY2(X11Keyboard::unavailableReason().isEmpty(), "needs an X11 display (run through scripts/with-xvfb)");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty(), "needs setxkbmap");
  }
  void cleanupTestCase() { setLayouts(QStringLiteral("us")); }

  // Every way a dictation ends, on a Russian-only layout and on Russian with
  // English: what was recorded is pasted into the window in front, or the
  // text waits on the clipboard and the recording is kept, and the user is
  // told either way.
  void dictationEnds_data() {
    QTest::addColumn<QString>("layouts");
    QTest::addColumn<QString>("end");
    for (const char* layouts : {"ru", "ru,us"}) {
      for (const char* end :
           {"time limit", "input gone", "stop, keystroke not sent", "stop, no window has the keyboard", "stop"})
        QTest::addRow("%s, %s", end, layouts) << QString::fromLatin1(layouts) << QString::fromLatin1(end);
    }
  }
  void dictationEnds() {
    QFETCH(QString, layouts);
    QFETCH(QString, end);
    QVERIFY(setLayouts(layouts));

    PasteTarget window;
    window.resize(200, 100);
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setText(QStringLiteral("мой буфер"));
    // Every window minimised: the keyboard's focus is on no window.
    const bool noWindow = end.contains(QLatin1String("no window"));
    if (noWindow) {
      xcb_set_input_focus(xcb(), XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
      std::free(xcb_get_input_focus_reply(xcb(), xcb_get_input_focus(xcb()), nullptr));
    }

    test::DictationRig rig;
    // A keyboard that cannot reach its display sends no key; the app's own
    // windows keep the connection they have.
    const bool keystrokeFails = end.contains(QLatin1String("not sent"));
    const QByteArray display = qgetenv("DISPLAY");
    auto restore = qScopeGuard([display] { qputenv("DISPLAY", display); });
    if (keystrokeFails) qputenv("DISPLAY", ":9999");
    X11Keyboard keyboard;
    TextInjector injector(Clock::system(), keyboard, clipboard);
    FakeOverlay overlay;
    QStringList transcribed;
    DictationService::Dependencies deps = rig.serviceParts();
    deps.transcribe = [&transcribed](QString path) { return transcribe(&transcribed, std::move(path)); };
    deps.injector = &injector;
    deps.overlay = &overlay;
    DictationService service(deps);
    service.setup();
    QObject context;
    QList<QVariantMap> notices;
    NotificationCenter::defaultCenter().observe(notifications::showUserNotification, &context,
                                                [&notices](const Notification& n) { notices << n.userInfo; });
    test::LogCapture log;

    test::wait(service.startDictation());
    QCOMPARE(service.stateKind(), Kind::recording);
    QVERIFY(rig.input);
    rig.input->say(QByteArray(3200, '\x10'));
    QString notice;
    if (end == QLatin1String("time limit")) {
      rig.clock.advance(120.5);
      notice = QStringLiteral("Предел 2 минуты. Распознаю...");
    } else if (end == QLatin1String("input gone")) {
      rig.input->fail();
      notice = QStringLiteral("Микрофон отключился. Распознаю...");
    } else {
      service.requestStop();
    }
    QTRY_VERIFY_WITH_TIMEOUT(service.stateKind() == Kind::idle || service.stateKind() == Kind::error, 30000);
    QCOMPARE(transcribed.size(), 1);
    const QString recording = transcribed.first();
    QVERIFY(overlay.states.contains(OverlayDisplayState::transcribing(notice)));
    if (notice.isEmpty()) {
      QVERIFY(notices.isEmpty());
    } else {
      QCOMPARE(notices.size(), 1);
      QCOMPARE(notices.first().value(QStringLiteral("title")).toString(), QStringLiteral("Диктовка остановлена"));
    }

    if (keystrokeFails || noWindow) {
      QCOMPARE(service.state(), (DictationService::State{Kind::error, QStringLiteral("Текст не вставлен")}));
      QCOMPARE(overlay.states.last(),
               OverlayDisplayState::error(
                   QStringLiteral("Не удалось вставить текст. Он в буфере обмена: вставьте его сами (Ctrl+V).")));
      QCOMPARE(clipboard.text(), QStringLiteral("сказанное до конца "));
      QVERIFY(window.text.isEmpty());
      QCOMPARE(service.lastAudioPath(), std::optional<QString>(recording));
      test::wait(rig.recorder.writesDone());
      QVERIFY(QFile::exists(recording));
      QVERIFY(log.contains(QStringLiteral("❌ [TextInjector] Paste keystroke not sent (18 chars), text left on the clipboard")));
      for (const QString& line : log.lines()) QVERIFY2(!line.startsWith(QStringLiteral("✅")), qPrintable(line));
    } else {
      QCOMPARE(service.stateKind(), Kind::idle);
      QCOMPARE(window.text, QStringLiteral("сказанное до конца "));
      QCOMPARE(clipboard.text(), QStringLiteral("мой буфер"));
      QVERIFY(!service.lastAudioPath());
      test::wait(rig.recorder.writesDone());
      QVERIFY(!QFile::exists(recording));
      QVERIFY(log.contains(QStringLiteral("✅ [Dictation] Text injected: 18 chars")));
    }
  }

  // The overlay is a notice of the desktop, not a tool window of the app: a
  // window manager that hides an inactive app's tool windows keeps it in view.
  // It is override-redirect, so it stays on every virtual desktop and over a
  // fullscreen window, and each showing puts it back over windows raised
  // while it was hidden.
  void overlayStaysAboveOtherApplications() {
    DictationOverlayViewModel vm(nullptr);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Zorva/Dictation/DictationOverlayWindow.qml")));
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}}));
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    QVERIFY2(window, qPrintable(component.errorString()));
    QVERIFY(xcb());

    const auto id = xcb_window_t(window->winId());
    const QList<quint32> wanted{atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STICKY"),
                                atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
    QRasterWindow other;  // an application raised while the overlay was hidden
    other.setGeometry(window->geometry().adjusted(-10, -10, 10, 10));
    for (int showing = 0; showing < 2; ++showing) {
      vm.show(OverlayDisplayState::recording());
      QVERIFY(QTest::qWaitForWindowExposed(window));
      auto* attributes = xcb_get_window_attributes_reply(xcb(), xcb_get_window_attributes(xcb(), id), nullptr);
      QVERIFY(attributes && attributes->override_redirect);
      std::free(attributes);
      QCOMPARE(windowProperty(id, atom("_NET_WM_DESKTOP")), QList<quint32>{0xFFFFFFFF});
      if (showing > 0) {
        // Topmost among the root's children (listed bottom to top).
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb())).data->root;
        auto* tree = xcb_query_tree_reply(xcb(), xcb_query_tree(xcb(), root), nullptr);
        QVERIFY(tree);
        const xcb_window_t* children = xcb_query_tree_children(tree);
        QList<xcb_window_t> stack(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
        QVERIFY(stack.contains(xcb_window_t(other.winId())));
        QVERIFY2(stack.indexOf(id) > stack.indexOf(xcb_window_t(other.winId())), "the overlay is under the raised window");
      }
      QCOMPARE(windowProperty(id, atom("_NET_WM_WINDOW_TYPE")), QList<quint32>{atom("_NET_WM_WINDOW_TYPE_NOTIFICATION")});
      const QList<quint32> state = windowProperty(id, atom("_NET_WM_STATE"));
      for (const quint32 a : wanted) QVERIFY2(state.contains(a), qPrintable(QString::number(showing)));
      QVERIFY(windowProperty(id, XCB_ATOM_WM_TRANSIENT_FOR).isEmpty());
      // WM_HINTS: the input field (second item) is false, so it never takes the focus.
      const QList<quint32> hints = windowProperty(id, XCB_ATOM_WM_HINTS);
      QVERIFY(hints.size() >= 2 && (hints[0] & 1) && hints[1] == 0);

      // A window manager drops the state of a withdrawn window; the next
      // showing must bring it back.
      vm.hide();
      QTRY_VERIFY(!window->isVisible());
      xcb_delete_property(xcb(), id, atom("_NET_WM_STATE"));
      QVERIFY(!windowProperty(id, atom("_NET_WM_STATE")).contains(atom("_NET_WM_STATE_STICKY")));
      other.show();
      other.raise();
      QVERIFY(QTest::qWaitForWindowExposed(&other));
    }
  }
};

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  TestDictationX11 test;
  return zorva::test::runTests(test, argc, argv);
}

#include "tst_dictation_x11.moc"
