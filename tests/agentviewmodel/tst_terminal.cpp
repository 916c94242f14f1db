// The agent panel's terminal: the emulated screen (colours, scrollback,
// keys, pastes) and the shell's process in its pseudo-terminal (what it is
// started with, that it starts once, and that it is gone with the session).

#include "agentviewmodel/TerminalScreen.h"
#include "agentviewmodel/TerminalSession.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <signal.h>

using namespace zorva;

namespace {

QByteArray procFile(qint64 pid, const char* name) {
  QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool processGone(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// The children of `parent`, found through /proc.
QList<qint64> childrenOf(qint64 parent) {
  QList<qint64> out;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool ok = false;
    const qint64 pid = entry.toLongLong(&ok);
    if (!ok) continue;
    const QByteArray stat = procFile(pid, "stat");
    // pid (comm) state ppid ...
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1].toLongLong() == parent) out.append(pid);
  }
  return out;
}

// Sets an environment variable for the life of the object.
struct ScopedEnv {
  ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }
  const char* name_;
  QByteArray old_;
  bool had_;
};

}  // namespace

class TestTerminal : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void colourEscapesColourTheCells();
  void linesPastTheLastRowGoIntoScrollback();
  void keysAreEncodedAsTerminalsDo_data();
  void keysAreEncodedAsTerminalsDo();
  void pastesAreBracketedOnlyWhenAsked();
  void theShellGetsItsFolderEnvironmentAndName();
  void aSecondFolderChangesNothing();
  void theShellAndWhatItRunsEndWithTheSession();
  void aFolderThatIsGoneFallsBackToHome();
};

void TestTerminal::colourEscapesColourTheCells() {
  TerminalScreen screen(24, 80);
  screen.feed(QByteArrayLiteral("A\x1b[31mR\x1b[1;42mG\x1b[0m\x1b[38;2;10;20;30mT\x1b[7mV"));
  const auto a = screen.cell(0, 0);
  QCOMPARE(a.text, QStringLiteral("A"));
  QCOMPARE(a.style.foreground, TerminalScreen::defaultForeground);
  QVERIFY(a.style.defaultBackground);

  const auto r = screen.cell(0, 1);
  QCOMPARE(r.text, QStringLiteral("R"));
  QVERIFY(qRed(r.style.foreground) > 150 && qGreen(r.style.foreground) < 60 && qBlue(r.style.foreground) < 60);
  QVERIFY(!r.style.bold);

  const auto g = screen.cell(0, 2);
  QVERIFY(g.style.bold);
  QVERIFY(!g.style.defaultBackground);
  QVERIFY(qGreen(g.style.background) > 150 && qRed(g.style.background) < 60);

  QCOMPARE(screen.cell(0, 3).style.foreground, qRgb(10, 20, 30));
  // Reverse video swaps the colours.
  const auto v = screen.cell(0, 4);
  QCOMPARE(v.style.background, qRgb(10, 20, 30));
  QCOMPARE(v.style.foreground, TerminalScreen::defaultBackground);

  // Drawing goes by runs of one style: A, R, G, T, V, then the blank rest.
  const auto runs = screen.runs(0);
  QCOMPARE(runs.size(), 6);
  QCOMPARE(runs[1].column, 1);
  QCOMPARE(runs[1].text, QStringLiteral("R"));
  QCOMPARE(runs[5].column, 5);
  QCOMPARE(runs[5].cells, 75);
}

void TestTerminal::linesPastTheLastRowGoIntoScrollback() {
  TerminalScreen screen(24, 80);
  QByteArray out;
  for (int i = 1; i <= 30; ++i) out += "line " + QByteArray::number(i) + "\r\n";
  screen.feed(out);
  QCOMPARE(screen.scrollbackLines(), 7);
  QCOMPARE(screen.linesPushed(), quint64(7));
  QCOMPARE(screen.lineText(-7), QStringLiteral("line 1"));
  QCOMPARE(screen.lineText(-1), QStringLiteral("line 7"));
  QCOMPARE(screen.lineText(0), QStringLiteral("line 8"));
  QCOMPARE(screen.lineText(22), QStringLiteral("line 30"));
  QCOMPARE(screen.text(QPoint(2, -1), QPoint(4, 0)), QStringLiteral("ne 7\nline"));

  // The scrollback keeps at most its limit, the newest lines.
  TerminalScreen small(4, 20, 3);
  small.feed(out);
  QCOMPARE(small.scrollbackLines(), 3);
  QCOMPARE(small.lineText(-1), QStringLiteral("line 27"));
}

void TestTerminal::keysAreEncodedAsTerminalsDo_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("sent");
  const int none = Qt::NoModifier;
  const int ctrl = Qt::ControlModifier;
  QTest::newRow("Return") << QByteArray() << int(Qt::Key_Return) << none << QStringLiteral("\r") << QByteArray("\r");
  QTest::newRow("letter") << QByteArray() << int(Qt::Key_A) << none << QStringLiteral("a") << QByteArray("a");
  QTest::newRow("Cyrillic") << QByteArray() << int(Qt::Key_unknown) << none << QStringLiteral("ж")
                            << QStringLiteral("ж").toUtf8();
  QTest::newRow("Up, normal cursor keys") << QByteArray() << int(Qt::Key_Up) << none << QString()
                                          << QByteArray("\x1b[A");
  QTest::newRow("Left, normal cursor keys") << QByteArray() << int(Qt::Key_Left) << none << QString()
                                            << QByteArray("\x1b[D");
  QTest::newRow("Up, application cursor keys") << QByteArray("\x1b[?1h") << int(Qt::Key_Up) << none << QString()
                                               << QByteArray("\x1bOA");
  QTest::newRow("Right, application cursor keys")
      << QByteArray("\x1b[?1h") << int(Qt::Key_Right) << none << QString() << QByteArray("\x1bOC");
  QTest::newRow("Ctrl+C") << QByteArray() << int(Qt::Key_C) << ctrl << QStringLiteral("\x03") << QByteArray("\x03");
  QTest::newRow("Ctrl+D") << QByteArray() << int(Qt::Key_D) << ctrl << QStringLiteral("\x04") << QByteArray("\x04");
  QTest::newRow("Alt+b") << QByteArray() << int(Qt::Key_B) << int(Qt::AltModifier) << QStringLiteral("b")
                         << QByteArray("\x1b" "b");
  QTest::newRow("Tab") << QByteArray() << int(Qt::Key_Tab) << none << QStringLiteral("\t") << QByteArray("\t");
  QTest::newRow("Backspace") << QByteArray() << int(Qt::Key_Backspace) << none << QStringLiteral("\b")
                             << QByteArray("\x7f");
  QTest::newRow("Escape") << QByteArray() << int(Qt::Key_Escape) << none << QStringLiteral("\x1b")
                          << QByteArray("\x1b");
  QTest::newRow("lone Shift") << QByteArray() << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << QString()
                              << QByteArray();
}

void TestTerminal::keysAreEncodedAsTerminalsDo() {
  QFETCH(QByteArray, before);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, text);
  QFETCH(QByteArray, sent);
  TerminalScreen screen(24, 80);
  screen.feed(before);
  screen.takeOutput();
  const bool used = screen.key(key, Qt::KeyboardModifiers(modifiers), text);
  QCOMPARE(used, !sent.isEmpty());
  QCOMPARE(screen.takeOutput(), sent);
}

void TestTerminal::pastesAreBracketedOnlyWhenAsked() {
  TerminalScreen screen(24, 80);
  screen.paste(QStringLiteral("ls\nrm -rf x\x1b[201~y"));
  QCOMPARE(screen.takeOutput(), QByteArray("ls\rrm -rf xy"));
  screen.feed(QByteArrayLiteral("\x1b[?2004h"));
  screen.takeOutput();
  screen.paste(QStringLiteral("a\r\nb\x1b[201~\nc"));
  QCOMPARE(screen.takeOutput(), QByteArray("\x1b[200~a\rb\rc\x1b[201~"));
}

void TestTerminal::theShellGetsItsFolderEnvironmentAndName() {
  QTemporaryDir dir;
  QVERIFY(QFile::link(QStringLiteral("/bin/cat"), dir.filePath(QStringLiteral("mysh"))));
  const QString folder = dir.filePath(QStringLiteral("work"));
  QVERIFY(QDir().mkpath(folder));
  ScopedEnv shell("SHELL", QFile::encodeName(dir.filePath(QStringLiteral("mysh"))));
  ScopedEnv term("TERM", "dumb");
  ScopedEnv lang("LANG", "xx_YY.ISO-8859-1");
  ScopedEnv mine("ZORVA_TERMINAL_TEST", "kept");

  TerminalSession session;
  QVERIFY(session.start(folder));
  const qint64 pid = session.pid();
  QVERIFY(pid > 0);
  QVERIFY(test::spinUntil([&] { return procFile(pid, "cmdline").startsWith("mysh"); }));
  QCOMPARE(procFile(pid, "cmdline"), QByteArray("mysh", 5));
  QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
  const QList<QByteArray> env = procFile(pid, "environ").split('\0');
  QVERIFY(env.contains("TERM=xterm-256color"));
  QVERIFY(env.contains(("LANG=" + TerminalSession::utf8Locale()).toUtf8()));
  QVERIFY(env.contains("ZORVA_TERMINAL_TEST=kept"));
  QCOMPARE(env.count("TERM=dumb"), 0);

  // The shell (cat here) reads what is typed and its echo reaches the screen.
  session.typeText(QStringLiteral("привет"));
  session.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QVERIFY(test::spinUntil([&] { return session.screen().lineText(1) == QStringLiteral("привет"); }));
}

void TestTerminal::aSecondFolderChangesNothing() {
  QTemporaryDir first;
  QTemporaryDir second;
  ScopedEnv shell("SHELL", "/bin/cat");
  TerminalSession session;
  QVERIFY(session.start(first.path()));
  const qint64 pid = session.pid();
  QVERIFY(session.start(second.path()));
  QCOMPARE(session.pid(), pid);
  QVERIFY(test::spinUntil([&] { return procFile(pid, "cmdline").startsWith("cat"); }));
  QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath(),
           QFileInfo(first.path()).canonicalFilePath());
}

void TestTerminal::theShellAndWhatItRunsEndWithTheSession() {
  ScopedEnv shell("SHELL", "/bin/sh");
  auto session = std::make_unique<TerminalSession>();
  QVERIFY(session->start(QDir::tempPath()));
  const qint64 pid = session->pid();
  session->typeText(QStringLiteral("sleep 300"));
  session->key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QList<qint64> children;
  QVERIFY(test::spinUntil([&] {
    children = childrenOf(pid);
    return !children.isEmpty();
  }));
  session.reset();
  QVERIFY(test::spinUntil([&] { return processGone(pid); }, 5000));
  for (qint64 child : children) QVERIFY(test::spinUntil([&] { return processGone(child); }, 5000));
}

void TestTerminal::aFolderThatIsGoneFallsBackToHome() {
  ScopedEnv shell("SHELL", "/bin/cat");
  TerminalSession session;
  QVERIFY(session.start(QStringLiteral("/nonexistent/folder")));
  const qint64 pid = session.pid();
  QVERIFY(test::spinUntil([&] { return procFile(pid, "cmdline").startsWith("cat"); }));
  QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath(),
           QFileInfo(QDir::homePath()).canonicalFilePath());
}

ZORVA_TEST_MAIN(TestTerminal)
#include "tst_terminal.moc"
