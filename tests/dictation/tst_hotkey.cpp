#include "DictationTestSupport.h"
#include "dictation/GlobalHotkeyManager.h"
#include "platform/X11Keyboard.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QRasterWindow>

#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace zorva;
using Outcome = HotkeyEventHandler::Outcome;

namespace {

constexpr quint64 ctrl = 0x40000, shift = 0x20000, super = 0x100000;

// The key code of the left Control key on the test's X server.
int controlCode() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  const int code = XKeysymToKeycode(display, XK_Control_L);
  XCloseDisplay(display);
  return code;
}

quint64 flagOf(QChar key) {
  switch (key.unicode()) {
    case 'C': return ctrl;
    case 'S': return shift;
    case 'M': return super;
  }
  return 0;
}

// Plays a script through a handler: "+C@0.1" presses Control at 0.1 s,
// "-C@0.2" releases it, "k" presses another key. The result has one letter
// per modifier change: "." passed on, "D" double tap, "T" the stopping press.
QString play(HotkeyEventHandler& handler, const QString& script) {
  QString out;
  quint64 flags = 0;
  for (const QString& token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (token == QLatin1String("k")) {
      handler.otherKeyPressed();
      continue;
    }
    const quint64 flag = flagOf(token.at(1));
    flags = token.at(0) == QLatin1Char('+') ? (flags | flag) : (flags & ~flag);
    const double at = token.mid(3).toDouble();
    switch (handler.handleFlagsChanged(flags, at)) {
      case Outcome::pass: out += QLatin1Char('.'); break;
      case Outcome::doubleTap: out += QLatin1Char('D'); break;
      case Outcome::singleTap: out += QLatin1Char('T'); break;
    }
  }
  return out;
}

}  // namespace

class TestHotkey : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { test::isolateUserFolders(); }

  void detector_data() {
    QTest::addColumn<QList<quint64>>("watched");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    const QList<quint64> c{ctrl};
    QTest::newRow("double tap within 0.4 s") << c << "+C@1.0 -C@1.1 +C@1.3" << "..D";
    QTest::newRow("0.4 s apart is too slow; the late press starts a pair")
        << c << "+C@1.0 -C@1.1 +C@1.45 -C@1.5 +C@1.7" << "....D";
    QTest::newRow("timed press to press, releases do not count") << c << "+C@1.0 -C@1.35 +C@1.39" << "..D";
    QTest::newRow("held down (key repeat) is one press") << c << "+C@1.0 +C@1.1 +C@1.2 +C@1.3" << "....";
    QTest::newRow("next press stops, a third quick press too") << c << "+C@1.0 -C@1.1 +C@1.2 -C@1.25 +C@1.3"
                                                               << "..D.T";
    QTest::newRow("another key while held: Ctrl+C then Ctrl+V")
        << c << "+C@1.0 k -C@1.1 +C@1.2 k -C@1.3" << "....";
    QTest::newRow("another key after release does not spoil the tap") << c << "+C@1.0 -C@1.1 k +C@1.2" << "..D";
    QTest::newRow("with another modifier held") << c << "+S@0.5 +C@1.0 -C@1.1 +C@1.2" << "...D";
    QTest::newRow("two modifiers are timed alone") << QList<quint64>{ctrl, super} << "+C@1.0 -C@1.1 +M@1.2"
                                                   << "...";
    QTest::newRow("any watched modifier stops") << QList<quint64>{ctrl, super}
                                                << "+C@1.0 -C@1.1 +C@1.2 -C@1.3 +M@3.0" << "..D.T";
    QTest::newRow("nothing watched") << QList<quint64>{} << "+C@1.0 -C@1.1 +C@1.2" << "...";
    QTest::newRow("a clock that goes back is no double tap") << c << "+C@5.0 -C@5.1 +C@4.9" << "...";
  }
  void detector() {
    QFETCH(QList<quint64>, watched);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    HotkeyEventHandler handler;
    handler.watchedFlags = watched;
    QCOMPARE(play(handler, script), expected);
  }

  void optionsAndMigration_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("migrated");
    QTest::addColumn<QStringList>("active");
    QTest::addColumn<QStringList>("storedAfter");
    QTest::addColumn<bool>("migratedAfter");
    QTest::newRow("nothing stored") << QVariant() << QVariant() << QStringList{"control"} << QStringList{"control"}
                                    << true;
    QTest::newRow("fn once becomes control") << QVariant(QStringList{"fn"}) << QVariant()
                                             << QStringList{"control"} << QStringList{"control"} << true;
    QTest::newRow("fn after the migration stays") << QVariant(QStringList{"fn"}) << QVariant(true)
                                                  << QStringList{"fn"} << QStringList{"fn"} << true;
    QTest::newRow("other lists leave the flag unset")
        << QVariant(QStringList{"option", "bogus", "command"}) << QVariant() << QStringList{"option", "command"}
        << QStringList{"option", "command"} << false;
    QTest::newRow("only unknown names: nothing watched") << QVariant(QStringList{"hyper"}) << QVariant()
                                                         << QStringList{} << QStringList{} << false;
  }
  void optionsAndMigration() {
    QFETCH(QVariant, stored);
    QFETCH(QVariant, migrated);
    QFETCH(QStringList, active);
    QFETCH(QStringList, storedAfter);
    QFETCH(bool, migratedAfter);
    auto defaults = test::freshDictationDefaults();
    if (stored.isValid()) defaults->set(GlobalHotkeyManager::optionsKey, stored);
    if (migrated.isValid()) defaults->set(GlobalHotkeyManager::migratedKey, migrated);
    test::FakeModifierWatcher watcher;
    GlobalHotkeyManager manager(*defaults, watcher);
    QStringList names;
    for (const auto option : manager.activeOptions()) names.append(hotkeyoption::rawValue(option));
    QCOMPARE(names, active);
    QCOMPARE(defaults->stringList(GlobalHotkeyManager::optionsKey).value_or(QStringList{}), storedAfter);
    QCOMPARE(defaults->boolean(GlobalHotkeyManager::migratedKey).value_or(false), migratedAfter);
    QCOMPARE(manager.handler.watchedFlags.size(), active.size());

    test::LogCapture log;
    manager.start();
    QVERIFY(log.contains(QStringLiteral("✅ [GlobalHotkey] Event tap started, watching %1 flags").arg(active.size())));
  }

  void fnWatchesShiftAndIsLabelledSo() {
    QCOMPARE(hotkeyoption::mask(HotkeyOption::fn), shift);
    QCOMPARE(hotkeyoption::label(HotkeyOption::fn), QStringLiteral("Shift"));
  }

  // The callbacks run after the event, on the event loop; the app's own
  // paste is never a tap; a failed start is logged and can be retried.
  void managerDispatch() {
    auto defaults = test::freshDictationDefaults();
    test::FakeModifierWatcher watcher;
    GlobalHotkeyManager manager(*defaults, watcher);
    int doubles = 0, singles = 0;
    manager.handler.onDoubleTap = [&] { ++doubles; };
    manager.handler.onSingleTap = [&] { ++singles; };

    watcher.startSucceeds = false;
    test::LogCapture log;
    manager.start();
    QVERIFY(log.contains(QStringLiteral("❌ [GlobalHotkey] Failed to create event tap — Accessibility permission required")));
    QVERIFY(!manager.isRunning());
    watcher.startSucceeds = true;
    manager.start();
    QVERIFY(manager.isRunning());
    manager.start();
    QCOMPARE(watcher.starts, 2);

    watcher.change(ctrl, 1.0);
    watcher.change(0, 1.05);
    watcher.change(ctrl, 1.1, /*own=*/true);  // the app's paste
    watcher.change(0, 1.12, true);
    watcher.otherKey(true);                   // its V
    QCOMPARE(doubles, 0);
    watcher.change(ctrl, 1.2);
    QCOMPARE(doubles, 0);  // queued, not run inside the event
    QTRY_COMPARE(doubles, 1);
    QVERIFY(log.contains(QStringLiteral("🎤 [Hotkey] Start recording")));
    watcher.change(0, 1.3);
    watcher.change(ctrl, 2.0);
    QTRY_COMPARE(singles, 1);
    QVERIFY(log.contains(QStringLiteral("🎤 [Hotkey] Stop recording")));

    log.clear();
    manager.stop();
    manager.stop();
    QCOMPARE(log.lines().count(QStringLiteral("🛑 [GlobalHotkey] Event tap stopped")), 2);
  }

  // On a real X server: XTest presses reach the XInput 2 watcher, a double
  // tap of Control is recognised from the server's own timestamps, and the
  // app's own paste is told apart from the same device's later keys.
  void x11WatcherSeesXTestPresses() {
    if (!X11Keyboard::unavailableReason().isEmpty()) QSKIP("needs an X11 display (run through scripts/with-xvfb)");
    X11Keyboard keyboard;
    QVERIFY(keyboard.start());
    QList<quint64> flags;
    QList<bool> own;
    int others = 0;
    connect(&keyboard, &ModifierWatcher::modifiersChanged, this, [&](quint64 f, double, bool o) {
      flags.append(f);
      own.append(o);
    });
    connect(&keyboard, &ModifierWatcher::otherKeyPressed, this, [&](bool) { ++others; });
    X11Keyboard typist;
    QVERIFY(typist.sendKey(XK_Control_L));
    QVERIFY(typist.sendKey(XK_a));
    QTRY_COMPARE(flags, (QList<quint64>{ctrl, 0}));
    QTRY_COMPARE(others, 1);

    // A paste that is not sent (no window has the keyboard) expects nothing
    // back: the next Control from the XTest device, as an on-screen keyboard
    // or a remote desktop types it, is the user's.
    flags.clear();
    own.clear();
    QVERIFY(!keyboard.sendPaste());
    QVERIFY(typist.sendKey(XK_Control_L));
    QTRY_COMPARE(flags.size(), 2);
    QCOMPARE(own, (QList<bool>{false, false}));

    // A keystroke whose key the server refuses (a code below its range):
    // only its Control comes back as the app's own, and the typist's next
    // Control is the user's again.
    flags.clear();
    own.clear();
    test::LogCapture log;
    QVERIFY(!keyboard.sendKeystroke(controlCode(), 3));
    QVERIFY(log.contains(QStringLiteral("❌ [X11Keyboard] Paste not sent: the X server refused the keystroke")));
    QVERIFY(typist.sendKey(XK_Control_L));
    QTRY_COMPARE(flags.size(), 4);
    QCOMPARE(flags, (QList<quint64>{ctrl, 0, ctrl, 0}));
    QCOMPARE(own, (QList<bool>{true, true, false, false}));

    // A paste into a window that has the keyboard: its own Control is marked,
    // and again the typist's after it is not.
    QRasterWindow window;
    window.resize(100, 100);
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    flags.clear();
    own.clear();
    QVERIFY(keyboard.sendPaste());
    QVERIFY(typist.sendKey(XK_Control_L));
    QTRY_COMPARE(flags.size(), 4);
    QCOMPARE(own, (QList<bool>{true, true, false, false}));

    auto defaults = test::freshDictationDefaults();
    GlobalHotkeyManager manager(*defaults, keyboard);
    int doubles = 0;
    manager.handler.onDoubleTap = [&] { ++doubles; };
    QVERIFY(typist.sendKey(XK_Control_R));
    QVERIFY(typist.sendKey(XK_Control_L));
    QTRY_COMPARE(doubles, 1);
    keyboard.stop();
    QVERIFY(!keyboard.isRunning());
  }
};

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  TestHotkey test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_hotkey.moc"
