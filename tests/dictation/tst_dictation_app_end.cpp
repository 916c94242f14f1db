// The app itself, as a user runs it, dictating on a real X server beside a
// sound server and a clipboard manager of the test's own, and ended as a
// session ends it (SIGTERM takes the app's own quit). What a failed paste
// leaves survives the end: the clipboard manager takes the text and the next
// start offers the recording again. And the end is clean whatever the sound
// server did: stopped while a recording starts, then killed, it leaves
// capture threads blocked in the sound library, whose teardown would abort
// the process under them.
#include "StandInServer.h"
#include "PrivateSoundServer.h"
#include "X11ClipboardPeers.h"
#include "platform/X11Keyboard.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <X11/keysym.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

using namespace zorva;

namespace {


xcb_connection_t* xcb() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// Whether the dictation overlay (the app's window titled "Диктовка") is on screen.
bool overlayShown() {
  xcb_connection_t* c = xcb();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  auto* nameAtom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_NET_WM_NAME"), nullptr);
  const xcb_atom_t netName = nameAtom ? nameAtom->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(nameAtom);
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  bool shown = false;
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !shown; ++i) {
    auto* name = xcb_get_property_reply(
        c, xcb_get_property(c, 0, children[i], netName, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    // Qt adds the application's name to a window's title.
    const bool overlay = name && QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name)),
                                                   xcb_get_property_value_length(name))
                                     .startsWith(QStringLiteral("Диктовка"));
    std::free(name);
    if (!overlay) continue;
    auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
    shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
  }
  std::free(tree);
  return shown;
}

// One run of the app with the test's profile; what it logs is collected.
class AppRun {
 public:
  explicit AppRun(const QProcessEnvironment& environment) {
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process_, &QProcess::readyRead, &process_,
                     [this] { output_ += QString::fromUtf8(process_.readAll()); });
    process_.start(QStringLiteral(ZORVA_APP_PATH), {});
  }
  ~AppRun() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  bool started() { return process_.waitForStarted(30000); }
  int count(const QString& line) const { return int(output_.count(line)); }
  bool logged(const QString& line) const { return output_.contains(line); }
  const QString& output() const { return output_; }
  // The session's end: SIGTERM, as the app's own quit.
  bool end() {
    process_.terminate();
    const bool ended = process_.waitForFinished(60000);
    output_ += QString::fromUtf8(process_.readAll());
    return ended;
  }
  QProcess& process() { return process_; }

 private:
  QProcess process_;
  QString output_;
};

}  // namespace

class TestDictationAppEnd : public QObject {
  Q_OBJECT

  QProcess server_;
  QTemporaryDir profile_;
  standin::StandInServer service_;
  X11Keyboard typist_;

  QProcessEnvironment appEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = profile_.path();
    env.insert(QStringLiteral("HOME"), home + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/app-run"));
    // No secret store: a bus that is not there answers at once.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus"));
    env.insert(QStringLiteral("ZORVA_API_BASE_URL"), service_.apiBaseURL());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zorva.info=true"));
    env.remove(QStringLiteral("QML_IMPORT_PATH"));
    return env;
  }
  void doubleTap() {
    QVERIFY(typist_.sendKey(XK_Control_L));
    QVERIFY(typist_.sendKey(XK_Control_L));
  }
  // Every window minimised: the paste has nowhere to go.
  void focusNowhere() {
    xcb_set_input_focus(xcb(), XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(xcb(), xcb_get_input_focus(xcb()), nullptr));
  }
  QStringList recordings() {
    QStringList found;
    QDirIterator it(profile_.filePath(QStringLiteral("cache")), {QStringLiteral("*.wav")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << QFileInfo(it.next()).fileName();
    return found;
  }

 private Q_SLOTS:
  void initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) QSKIP("needs pulseaudio");
    QVERIFY2(X11Keyboard::unavailableReason().isEmpty(), "needs an X11 display (run through scripts/with-xvfb)");
    test::startSoundServer(server_);
    QVERIFY(server_.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(test::soundServerPid(), pid_t(server_.processId()), 20000);
    QCOMPARE(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("zorva_mic")}),
             0);
    QVERIFY(service_.listen());
    for (const char* folder : {"home", "config/zorvanet", "cache", "data", "app-run"})
      QVERIFY(QDir().mkpath(profile_.filePath(QString::fromLatin1(folder))));
    QFile::setPermissions(profile_.filePath(QStringLiteral("app-run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(profile_.filePath(QStringLiteral("config/zorvanet")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The user let dictation use the keyboard in an earlier run.
    QFile settings(profile_.filePath(QStringLiteral("config/zorvanet/zorva.conf")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\ndictationKeyboardAccessGranted=true\n");
  }
  void cleanupTestCase() {
    if (server_.state() == QProcess::NotRunning) return;
    ::kill(pid_t(server_.processId()), SIGCONT);
    server_.kill();
    server_.waitForFinished(20000);
  }

  // Two runs of the app on one profile: the first ends after a paste that
  // reached no window, the second starts with it, and ends after the sound
  // server stopped and died under a recording's start.
  void theEndLosesNothingWhateverTheSoundServerDid() {
    firstRun();
    if (QTest::currentTestFailed()) return;
    secondRun();
  }

 private:
  void firstRun() {
    test::FakeClipboardManager manager;
    QVERIFY(manager.owns());
    service_.setReply("POST", QStringLiteral("/chats/transcribe"), standin::Reply::json(R"({"text":"первый текст"})"));
    AppRun app(appEnvironment());
    QVERIFY(app.started());
    QTRY_VERIFY_WITH_TIMEOUT(app.logged(QStringLiteral("✅ [GlobalHotkey] Event tap started")), 60000);

    doubleTap();
    QTRY_VERIFY_WITH_TIMEOUT(app.logged(QStringLiteral("🎤 [Recorder] First sound arrived")), 30000);
    focusNowhere();
    QVERIFY(typist_.sendKey(XK_Control_L));
    QTRY_VERIFY_WITH_TIMEOUT(
        app.logged(QStringLiteral("❌ [Dictation] Paste failed: text left on the clipboard, recording kept")), 30000);
    QVERIFY(app.end());
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
    QCOMPARE(manager.saved().value("UTF8_STRING"), QStringLiteral("первый текст ").toUtf8());
    // No longer marked for histories to skip: a manager that honours the mark keeps it too.
    QVERIFY(!manager.saved().contains("x-kde-passwordManagerHint"));
    QVERIFY(app.logged(QStringLiteral("🎤 [Dictation] The recording whose text was not pasted is kept for the next start")));
    const QStringList kept = recordings();
    QCOMPARE(kept.size(), 1);
    QVERIFY2(kept.first().startsWith(QLatin1String("kept_")), qPrintable(kept.first()));
  }

  void secondRun() {
    test::FakeClipboardManager manager;
    QVERIFY(manager.owns());
    service_.setReply("POST", QStringLiteral("/chats/transcribe"), standin::Reply::json(R"({"text":"второй текст"})"));
    AppRun app(appEnvironment());
    QVERIFY(app.started());
    QTRY_VERIFY_WITH_TIMEOUT(
        app.logged(QStringLiteral("🎤 [Dictation] Offering the recording whose text an earlier run could not paste")),
        60000);
    QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(app.logged(QStringLiteral("✅ [GlobalHotkey] Event tap started")), 30000);

    // Closed by the hot key, and a new dictation whose paste fails too.
    doubleTap();
    QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), 30000);
    doubleTap();
    QTRY_VERIFY_WITH_TIMEOUT(app.logged(QStringLiteral("🎤 [Recorder] First sound arrived")), 30000);
    focusNowhere();
    QVERIFY(typist_.sendKey(XK_Control_L));
    QTRY_VERIFY_WITH_TIMEOUT(
        app.logged(QStringLiteral("❌ [Dictation] Paste failed: text left on the clipboard, recording kept")), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 30000);

    // The sound server stops answering: a start never returns, and the
    // recording ends with its card instead of a pill for ever.
    const pid_t sound = test::soundServerPid();
    QVERIFY(sound > 0);
    const int transcriptions = app.count(QStringLiteral("🎤 [Dictation] Transcribing..."));
    QCOMPARE(::kill(sound, SIGSTOP), 0);
    doubleTap();
    QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), 30000);
    doubleTap();
    QTRY_VERIFY_WITH_TIMEOUT(app.logged(QStringLiteral("⚠️ [Dictation] No sound from the microphone, recording ended")),
                             30000);
    QCOMPARE(app.count(QStringLiteral("🎤 [Dictation] Transcribing...")), transcriptions);  // nothing sent
    // Then it dies, and the next start leaves the stuck one behind.
    QCOMPARE(::kill(sound, SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 30000);
    doubleTap();
    QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), 30000);
    doubleTap();
    QTRY_VERIFY_WITH_TIMEOUT(
        app.logged(
            QStringLiteral("⚠️ [Recorder] Capture thread left behind: an earlier start of the sound input has not returned")),
        30000);

    QVERIFY(app.end());
    QVERIFY2(!app.output().contains(QLatin1String("Assertion")), qPrintable(app.output().right(2000)));
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
    // Everything was finished before the end: the clipboard handed over,
    // every recording's file written and removed.
    QCOMPARE(manager.saved().value("UTF8_STRING"), QStringLiteral("второй текст ").toUtf8());
    QCOMPARE(recordings(), QStringList());
  }
};

int main(int argc, char** argv) {
  // A sound server of the test's own, set before anything looks for one.
  QTemporaryDir home;
  test::useSoundServerIn(home);
  QGuiApplication app(argc, argv);
  TestDictationAppEnd test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_dictation_app_end.moc"
