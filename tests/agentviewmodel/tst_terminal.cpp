// The agent panel's terminal: the emulated screen (colours, scrollback,
// keys, pastes) and the shell's process in its pseudo-terminal (what it is
// started with, that it starts once, and that it is gone with the session).

#include "agentviewmodel/TerminalOutputGuard.h"
#include "agentviewmodel/TerminalScreen.h"
#include "agentviewmodel/TerminalSession.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <signal.h>

using namespace zorva;

namespace {

// Returns empty when the file can't be opened, for one when the process has ended, so callers that
// poll need no separate check for that. The files under /proc are made on reading and tell no size
// beforehand, which is why readAll() is used.
QByteArray procFile(qint64 pid, const char* name) {
  QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Signal 0 delivers nothing and only asks whether the pid exists. A zombie still exists, so this
// is true only once the process has also been reaped, and a refusal for lack of rights (EPERM)
// does not count as gone.
bool processGone(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// The children of `parent`, found through /proc.
QList<qint64> childrenOf(qint64 parent) {
  // A snapshot: a process started or ended during the walk may be missed, so the tests call this
  // again and again until it finds something.
  QList<qint64> out;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool ok = false;
    const qint64 pid = entry.toLongLong(&ok);
    // /proc also holds folders that are no processes, such as "self" and "sys", and their names
    // are no numbers.
    if (!ok) continue;
    // The name in parentheses may itself hold spaces and parentheses, so the fields are counted
    // from the last ')'. "42 (a) b) S 7" leaves "S 7", with the state in fields[0] and the parent
    // in fields[1].
    const QByteArray stat = procFile(pid, "stat");
    // pid (comm) state ppid ...
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // A process that ended after the listing gives an empty stat, which splits into one empty
    // field, hence the size check.
    if (fields.size() > 1 && fields[1].toLongLong() == parent) out.append(pid);
  }
  return out;
}

// Sets an environment variable for the life of the object.
struct ScopedEnv {
  // The members are filled in before the body runs, so the old value is read before it is
  // overwritten. Only the pointer to `name` is kept, so it has to outlive the object, as a string
  // literal does.
  ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  // A variable that was unset and one that was set but empty both read as an empty value. had_
  // tells them apart, so an unset one is removed again rather than left behind empty.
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

// Feeds `bytes` whole (cut < 0 or past the end) or as two reads cut at `cut`.
void feedCut(TerminalScreen& screen, const QByteArray& bytes, qsizetype cut) {
  // A cut of 0 is not the same as a whole feed: it gives an empty read first and then all the
  // bytes. Callers can loop over the longer of two strings, as a cut past the end of the shorter
  // one feeds that one whole.
  if (cut < 0 || cut >= bytes.size()) {
    screen.feed(bytes);
  } else {
    screen.feed(bytes.left(cut));
    screen.feed(bytes.mid(cut));
  }
}

// Types `command` and Return into the session; true once the screen shows
// `marker`, with what it showed in `shown`.
bool runShown(TerminalSession& session, const QString& command, const QString& marker, QString* shown) {
  // The terminal echoes what is typed, so `marker` must not occur in `command` itself, or the echo
  // would count as the answer. A command can print a computed value instead, such as done-$((6*7))
  // for the marker done-42.
  session.typeText(command);
  session.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  // The end point is exclusive, so column 0 of the line after the last row takes in the whole last
  // row. Lines already scrolled off the top are not looked at. `shown` is refreshed on every try,
  // so after a failure it holds the last screen for the message.
  return test::spinUntil(
      [&] {
        *shown = session.screen().text(QPoint(0, 0), QPoint(0, session.screen().rows()));
        return shown->contains(marker);
      },
      15000);
}

}  // namespace

// Qt Test runs the private slots in turn. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. The tests share no state: screens, guards and
// sessions are made anew inside them.
class TestTerminal : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void colourEscapesColourTheCells();
  void linesPastTheLastRowGoIntoScrollback();
  void keysAreEncodedAsTerminalsDo_data();
  void keysAreEncodedAsTerminalsDo();
  void pastesReachTheProgramInert_data();
  void pastesReachTheProgramInert();
  void wideCharactersOnNarrowScreens_data();
  void wideCharactersOnNarrowScreens();
  void cursorFollowsAResize_data();
  void cursorFollowsAResize();
  void hostileOutputLeavesASaneScreen_data();
  void hostileOutputLeavesASaneScreen();
  void sequencesCutBetweenReadsStayWhole_data();
  void sequencesCutBetweenReadsStayWhole();
  void aResetLeavesTheNormalScreenWithoutMouseReports_data();
  void aResetLeavesTheNormalScreenWithoutMouseReports();
  void theGuardsScrollingRegionFollowsTheEmulations_data();
  void theGuardsScrollingRegionFollowsTheEmulations();
  void aShellPrintingTooManyParametersKeepsRunning();
  void aShellLeavingABackgroundJobEndsTheSession();
  void theShellLearnsItsSizeFromTheTerminal();
  void theShellGetsItsFolderEnvironmentAndName();
  void aSecondFolderChangesNothing();
  void theShellAndWhatItRunsEndWithTheSession();
  void aFolderThatIsGoneFallsBackToHome();
};

void TestTerminal::colourEscapesColourTheCells() {
  TerminalScreen screen(24, 80);
  // The attributes add up until they are reset: 31 makes R red, 1;42 adds bold and a green
  // background for G, 0 clears everything, 38;2 gives T an exact colour, and 7 reverses that for
  // V.
  screen.feed(QByteArrayLiteral("A\x1b[31mR\x1b[1;42mG\x1b[0m\x1b[38;2;10;20;30mT\x1b[7mV"));
  const auto a = screen.cell(0, 0);
  QCOMPARE(a.text, QStringLiteral("A"));
  QCOMPARE(a.style.foreground, TerminalScreen::defaultForeground);
  QVERIFY(a.style.defaultBackground);

  const auto r = screen.cell(0, 1);
  QCOMPARE(r.text, QStringLiteral("R"));
  // Palette colours are checked by range, so the exact shade of red or green may change. A colour
  // given as 38;2 has to come through exactly.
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
  // V's background was never set, so the reversed foreground has to be the default background as a
  // real colour.
  QCOMPARE(v.style.foreground, TerminalScreen::defaultBackground);

  // Drawing goes by runs of one style: A, R, G, T, V, then the blank rest.
  const auto runs = screen.runs(0);
  // The five letters take columns 0 to 4, and the blank rest is one run from column 5 with 80 - 5
  // = 75 cells.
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
  // Negative line numbers go back into the scrollback: -1 is the line just above the screen and
  // -scrollbackLines() the oldest one kept.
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
  // `before` is output fed first to put the emulation into a mode. `text` is what the key event
  // carries, and `sent` is what the program should receive.
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("sent");
  const int none = Qt::NoModifier;
  const int ctrl = Qt::ControlModifier;
  QTest::newRow("Return") << QByteArray() << int(Qt::Key_Return) << none << QStringLiteral("\r") << QByteArray("\r");
  QTest::newRow("letter") << QByteArray() << int(Qt::Key_A) << none << QStringLiteral("a") << QByteArray("a");
  // The key code says nothing here, so the bytes have to come from the event's text, as UTF-8.
  QTest::newRow("Cyrillic") << QByteArray() << int(Qt::Key_unknown) << none << QStringLiteral("ж")
                            << QStringLiteral("ж").toUtf8();
  QTest::newRow("Up, normal cursor keys") << QByteArray() << int(Qt::Key_Up) << none << QString()
                                          << QByteArray("\x1b[A");
  QTest::newRow("Left, normal cursor keys") << QByteArray() << int(Qt::Key_Left) << none << QString()
                                            << QByteArray("\x1b[D");
  // The program asked for application cursor keys with ?1h, so the arrows start with ESC O in
  // place of ESC [.
  QTest::newRow("Up, application cursor keys") << QByteArray("\x1b[?1h") << int(Qt::Key_Up) << none << QString()
                                               << QByteArray("\x1bOA");
  QTest::newRow("Right, application cursor keys")
      << QByteArray("\x1b[?1h") << int(Qt::Key_Right) << none << QString() << QByteArray("\x1bOC");
  QTest::newRow("Ctrl+C") << QByteArray() << int(Qt::Key_C) << ctrl << QStringLiteral("\x03") << QByteArray("\x03");
  QTest::newRow("Ctrl+D") << QByteArray() << int(Qt::Key_D) << ctrl << QStringLiteral("\x04") << QByteArray("\x04");
  // The literal is split in two because b is a hexadecimal digit and would otherwise be read as
  // part of the \x1b escape.
  QTest::newRow("Alt+b") << QByteArray() << int(Qt::Key_B) << int(Qt::AltModifier) << QStringLiteral("b")
                         << QByteArray("\x1b" "b");
  QTest::newRow("Tab") << QByteArray() << int(Qt::Key_Tab) << none << QStringLiteral("\t") << QByteArray("\t");
  // The event's text is 0x08, but the terminal has to send DEL (0x7f), so this key can't simply
  // pass its text on.
  QTest::newRow("Backspace") << QByteArray() << int(Qt::Key_Backspace) << none << QStringLiteral("\b")
                             << QByteArray("\x7f");
  QTest::newRow("Escape") << QByteArray() << int(Qt::Key_Escape) << none << QStringLiteral("\x1b")
                          << QByteArray("\x1b");
  // A modifier pressed alone sends nothing, and key() has to report it as not used.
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
  // Empties what the emulation may have queued while taking in `before`, so that the comparison
  // below sees the key's bytes alone.
  screen.takeOutput();
  const bool used = screen.key(key, Qt::KeyboardModifiers(modifiers), text);
  QCOMPARE(used, !sent.isEmpty());
  QCOMPARE(screen.takeOutput(), sent);
}

// Pastes against the bytes a program in the terminal reads: a reader in
// raw mode (no echo, no line editing) copies every byte it gets to a file.
// Line breaks arrive as CR, tabs as they are, and no other control
// character, least of all an escape that could end the bracketing early.
void TestTerminal::pastesReachTheProgramInert_data() {
  QTest::addColumn<bool>("bracketed");
  QTest::addColumn<QStringList>("pastes");
  QTest::addColumn<QByteArray>("received");
  // A program that has turned on mode 2004 gets each paste between these two markers and treats
  // what lies between as text, not as typed keys.
  const QByteArray start("\x1b[200~"), end("\x1b[201~");
  const auto row = [](const char* name, bool bracketed, const QStringList& pastes, const QByteArray& received) {
    QTest::newRow(name) << bracketed << pastes << received;
  };
  row("lines", true, {QStringLiteral("ls\nrm -rf x")}, start + "ls\rrm -rf x" + end);
  // A CR LF pair is one line break and gives one CR; handled as two, it would add an empty line.
  row("line breaks of every kind", true, {QStringLiteral("a\r\nb\rc\nd\n")}, start + "a\rb\rc\rd\r" + end);
  // U+00A0 comes right after the C1 range, which ends at U+009F, so this row notices a filter that
  // reaches one character too far.
  row("tab and text", true, {QStringLiteral("a\tб 中 😀\u00a0z")},
      start + QStringLiteral("a\tб 中 😀\u00a0z").toUtf8() + end);
  // Only the escape character goes. The rest of the marker stays as the harmless text "[201~", and
  // the real end marker comes after the whole paste.
  row("end marker", true, {QStringLiteral("x\x1b[201~\ntouch pwned\n")}, start + "x[201~\rtouch pwned\r" + end);
  // Cutting out whole markers would not do: with the inner one removed, "ESC[20" and "1~" join
  // into a new end marker. Dropping each escape character leaves nothing that can join up.
  row("nested end marker", true, {QStringLiteral("x\x1b[20\x1b[201~1~\ntouch pwned\n")},
      start + "x[20[201~1~\rtouch pwned\r" + end);
  // Here a second pass of cutting out markers would still leave one: the first pass gives ESC[2
  // ESC[201~ 01~, the second ESC[201~.
  row("doubly nested end marker", true, {QStringLiteral("\x1b[2\x1b[20\x1b[201~1~01~\ntouch pwned\n")},
      start + "[2[20[201~1~01~\rtouch pwned\r" + end);
  row("start marker", true, {QStringLiteral("\x1b[200~a")}, start + "[200~a" + end);
  // Each paste gets its own pair of markers, and the first one's escape is dropped without waiting
  // for what follows.
  row("end marker split over two pastes", true, {QStringLiteral("a\x1b[20"), QStringLiteral("1~\nb")},
      start + "a[20" + end + start + "1~\rb" + end);
  row("other C0 controls and DEL", true,
      {QStringLiteral("a") + QChar(0) + QStringLiteral("\x01\x03\x04\x08\x0b\x0c\x15\x1a\x1c\x7f" "b")},
      start + "ab" + end);
  // U+009B is the one-character form of ESC [, so it could begin a marker without any escape
  // character. U+0085, a line break to some programs, is dropped and not turned into CR.
  row("C1 controls", true, {QStringLiteral("a\u009b201~\u0085\u0090q\u009c\u0080\u009fb")}, start + "a201~qb" + end);
  // Control characters are dropped without bracketing too. Only the markers around the text are
  // missing.
  row("not bracketed", false, {QStringLiteral("echo a\x1b[201~\x1b\x03\u009b\nb")}, QByteArray("echo a[201~\rb"));
}

void TestTerminal::pastesReachTheProgramInert() {
  QFETCH(bool, bracketed);
  QFETCH(QStringList, pastes);
  QFETCH(QByteArray, received);
  QTemporaryDir dir;
  const QString reader = dir.filePath(QStringLiteral("reader"));
  const QString out = dir.filePath(QStringLiteral("received"));
  {
    // The block closes the file before the session runs it: buffered text has to be on disk by
    // then, and a script still open for writing can't be executed.
    QFile script(reader);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // "ready" is printed last, after the raw mode is set and bracketing is asked for, so seeing it
    // means both are done. exec puts cat in the shell's place, reading the terminal directly.
    script.write("#!/bin/sh\nstty raw -echo\n[ -n \"$PASTE_BRACKETED\" ] && printf '\\033[?2004h'\n"
                 "printf ready\nexec cat > \"$PASTE_OUT\"\n");
  }
  QVERIFY(QFile::setPermissions(reader, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  // The session takes its program from SHELL and hands the environment on, so these three have to
  // be set before start(). In bracketed mode the script sees a non-empty PASTE_BRACKETED.
  ScopedEnv shell("SHELL", QFile::encodeName(reader));
  ScopedEnv output("PASTE_OUT", QFile::encodeName(out));
  ScopedEnv mode("PASTE_BRACKETED", bracketed ? "1" : "");
  TerminalSession session;
  QVERIFY(session.start(dir.path()));
  // Pasting earlier would go through the terminal's echo and line editing, and the screen would
  // not yet know that the program wants brackets. The mode sequence draws nothing, so the row
  // holds just "ready".
  QVERIFY(test::spinUntil([&] { return session.screen().lineText(0) == QStringLiteral("ready"); }, 15000));
  for (const QString& paste : pastes) session.paste(paste);
  // A mark typed after the pastes: once it is in the file, so is all before it.
  session.typeText(QStringLiteral("@end@"));
  QByteArray got;
  QVERIFY(test::spinUntil(
      [&] {
        QFile file(out);
        got = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return got.endsWith("@end@");
      },
      15000));
  // Comparing the whole file, mark included, also catches bytes added between the pastes and the
  // mark.
  QCOMPARE(got, received + "@end@");
}

// A wide character on the narrowest screen: a screen asked for one column
// has two, made so or resized to it, and every character is kept.
void TestTerminal::wideCharactersOnNarrowScreens_data() {
  QTest::addColumn<int>("columns");
  QTest::addColumn<bool>("resized");
  for (int columns : {1, 2, 3}) {
    QTest::addRow("%d columns", columns) << columns << false;
    QTest::addRow("resized to %d columns", columns) << columns << true;
  }
}

void TestTerminal::wideCharactersOnNarrowScreens() {
  QFETCH(int, columns);
  QFETCH(bool, resized);
  // The scrollback of 100 lines is ample for this text, so whatever no longer fits on the 6 rows
  // can still be read back below.
  TerminalScreen screen(6, resized ? 80 : columns, 100);
  if (resized) screen.resize(6, columns);
  QCOMPARE(screen.columns(), std::max(columns, 2));
  const QString text = QStringLiteral("界a界界😀b");
  screen.feed(text.toUtf8());
  QString shown;
  // Starts at the oldest line of the scrollback, since on two columns nearly each character takes
  // a row of its own.
  for (int line = -screen.scrollbackLines(); line < screen.rows(); ++line) {
    for (int col = 0; col < screen.columns();) {
      const TerminalScreen::Cell cell = screen.cell(line, col);
      shown += cell.text;
      if (cell.text == QStringLiteral("界")) QCOMPARE(cell.width, 2);
      // Steps over the second half of a wide character, so it is counted once. The lower bound of
      // 1 keeps the loop moving should a cell ever report no width.
      col += std::max(1, cell.width);
    }
  }
  QCOMPARE(shown, text);
  // A screen made wider again still takes them.
  screen.resize(6, 1);
  screen.feed(QStringLiteral("\r\n界").toUtf8());
  QCOMPARE(screen.cell(screen.cursor().y(), 0).text, QStringLiteral("界"));
}

// After a resize the cursor is where the next output goes, on the screen,
// without waiting for output to read it again.
void TestTerminal::cursorFollowsAResize_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<int>("rows");
  QTest::addColumn<int>("columns");
  // Positions in the sequences count from 1, so x goes to row 19, column 69 as cell() counts them,
  // which is off a screen of 10 rows and 40 columns.
  QTest::newRow("shrunk under the cursor") << QByteArray("\x1b[20;70Hx") << 10 << 40;
  QTest::newRow("narrower only") << QByteArray("\x1b[3;70Hx") << 24 << 30;
  QTest::newRow("grown") << QByteArray("\x1b[5;5Hx") << 40 << 120;
  // The region covers rows 5 to 20 with the cursor inside it, so on the one row left the whole
  // region lies outside the screen.
  QTest::newRow("scrolling region, one row left") << QByteArray("\x1b[5;20r\x1b[18;3Hx") << 1 << 80;
  QTest::newRow("scrolling region, two rows left") << QByteArray("\x1b[5;20r\x1b[18;3Hx") << 2 << 20;
}

void TestTerminal::cursorFollowsAResize() {
  QFETCH(QByteArray, before);
  QFETCH(int, rows);
  QFETCH(int, columns);
  TerminalScreen screen(24, 80);
  screen.feed(before);
  // Clears the changed flag that `before` set, so the check further down can only be satisfied by
  // the resize.
  screen.takeChanged();
  screen.resize(rows, columns);
  // Read before anything else is fed: later output could correct a stale position and hide it.
  const QPoint at = screen.cursor();
  QVERIFY2(at.x() >= 0 && at.x() < columns && at.y() >= 0 && at.y() < rows,
           qPrintable(QStringLiteral("cursor at %1,%2").arg(at.x()).arg(at.y())));
  QVERIFY(screen.takeChanged());
  screen.feed(QByteArrayLiteral("Z"));
  // The reported position has to be the one the emulation itself uses, not merely one that lies on
  // the screen.
  QCOMPARE(screen.cell(at.y(), at.x()).text, QStringLiteral("Z"));
}

// Output libvterm 0.1.4 cannot take as it is (it crashed or hung the app):
// each case is fed whole and cut at every byte, with the resizes between,
// and leaves a screen that still takes text where its cursor is.
void TestTerminal::hostileOutputLeavesASaneScreen_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<QList<QSize>>("sizes");  // columns x rows, in turn
  QTest::addColumn<QByteArray>("after");
  QTest::addColumn<QString>("firstLine");  // the top row at the end, when it is known
  const QList<QSize> none;
  QByteArray sgr("\x1b[");
  for (int i = 0; i < 24; ++i) sgr += "305419896;";
  // The wide character's line among the last few pushed, so a taller screen takes it back.
  QByteArray scrolled("\x1b[79G中");
  // With the wide character's own line that makes 27 lines on 24 rows, so three are pushed, the
  // wide character's first. Growing the screen by six rows takes all three back.
  for (int i = 0; i < 26; ++i) scrolled += "\r\nline " + QByteArray::number(i);
  // Twenty parameters in all: row 1, column 3, then 18 zeros. If the surplus ones counted, x would
  // not land behind two blanks.
  const QByteArray cupWithZeros = "\x1b[1;3" + QByteArray(";0").repeated(18) + "Hx";
  QTest::newRow("24 parameters") << sgr + "mx" << none << QByteArray() << QStringLiteral("x");
  QTest::newRow("20 empty parameters, then a scroll")
      << QByteArray("a\x1b[") + QByteArray(20, ';') + "S" << none << QByteArray() << QString();
  QTest::newRow("parameters past the 16th are left out") << cupWithZeros << none << QByteArray()
                                                          << QStringLiteral("  x");
  // The bytes c2 85 are U+0085 in UTF-8. It draws nothing and must not disturb the erase that
  // follows it.
  QTest::newRow("C1 control, erase in line") << QByteArray("\xc2\x85\x1b[Kab\xc2\x85" "c") << none << QByteArray()
                                              << QStringLiteral("abc");
  QTest::newRow("C1 control, erase characters") << QByteArray("\xc2\x85\x1b[Xa\xc2\x9b") << none << QByteArray()
                                                 << QStringLiteral("a");
  // A lead byte without its continuation shows as one U+FFFD, and the line feed in between still
  // works, so the stray \x85 no longer falls on the top row.
  QTest::newRow("C1 control cut by a line feed") << QByteArray("\xc2\n\r\x85\x1b[K") << none << QByteArray()
                                                  << QStringLiteral("\uFFFD");
  // A NUL does not join the two halves either, and both show as U+FFFD on the same row. It is
  // added as a counted array because a plain literal would end at the NUL.
  QTest::newRow("C1 control cut by a NUL") << QByteArray("\xc2") + QByteArray(1, '\0') + "\x85\x1b[X" << none
                                            << QByteArray() << QStringLiteral("\uFFFD\uFFFD");
  QTest::newRow("characters of every length") << QByteArray("a中é😀b") << none << QByteArray()
                                               << QStringLiteral("a中é😀b");
  // The region runs from row 10 to the bottom, so nothing of it is left on 5 rows when the scroll
  // comes.
  QTest::newRow("scroll region below a shrunk screen, scroll up")
      << QByteArray("\x1b[10r") << QList<QSize>{{80, 5}} << QByteArray("\x1b[S") << QString();
  QTest::newRow("scroll region below a one-row screen, line feed")
      << QByteArray("\x1b[4r") << QList<QSize>{{80, 1}} << QByteArray("\n") << QString();
  // In origin mode positions count from the top of the region, so 3;4 means row 12 + 3 - 1 = 14,
  // which is below the 8 rows that remain.
  QTest::newRow("scroll region below a shrunk screen, origin mode")
      << QByteArray("\x1b[?6h\x1b[12;20r\x1b[3;4H") << QList<QSize>{{40, 8}} << QByteArray("\x1b[Sx\n\x1b[T")
      << QString();
  // The bytes e4 b8 ad are one character, and its first byte has already been read when the screen
  // shrinks.
  QTest::newRow("character cut by a resize that moves the scroll region")
      << QByteArray("\x1b[10r\x1b[1;80Ha\xe4") << QList<QSize>{{80, 1}} << QByteArray("\xb8\xad") << QString();
  QTest::newRow("text below the cursor on a shrunk screen, erase characters")
      << QByteArray("\n\n\n0\x1b[H") << QList<QSize>{{92, 2}} << QByteArray("\x1b[X") << QString();
  QTest::newRow("text below the cursor on a shrunk screen, erase in line")
      << QByteArray("\n\n\n\n0\x1b[1;5H") << QList<QSize>{{12, 3}} << QByteArray("\x1b[Kab") << QString();
  // The character takes columns 79 and 80, so a width of 79 cuts it in half. No half may come back
  // with its line, and the top row is expected blank.
  QTest::newRow("wide character in the scrollback, narrower then taller")
      << scrolled << QList<QSize>{{79, 24}, {79, 30}} << QByteArray() << QStringLiteral("");
  // CSI b repeats the last character printed, and here there is none yet.
  QTest::newRow("repeat as the first output") << QByteArray("\x1b[b") << none << QByteArray("\x1b[5b")
                                              << QString();
  // The mark has no letter before it on its line, so the repeat again has no ordinary character to
  // work on.
  QTest::newRow("repeat after a combining mark at a line start")
      << QByteArray("ab\r\xcc\x81\x1b[b") << none << QByteArray() << QString();
  QTest::newRow("repeat after a wide character") << QByteArray("a中\x1b[100b") << none << QByteArray()
                                                 << QStringLiteral("a中");
  // The b is printed once and repeated three times. The form with a question mark is a different
  // sequence and repeats nothing, so c follows the fourth b.
  QTest::newRow("repeat after a plain character repeats it") << QByteArray("ab\x1b[3b\x1b[?5bc") << none
                                                             << QByteArray() << QStringLiteral("abbbbc");
}

void TestTerminal::hostileOutputLeavesASaneScreen() {
  QFETCH(QByteArray, before);
  QFETCH(QList<QSize>, sizes);
  QFETCH(QByteArray, after);
  QFETCH(QString, firstLine);
  // Each of `before` and `after` whole, then cut at every byte in turn.
  for (qsizetype cut = -1; cut < qMax(before.size(), after.size()); ++cut) {
    // One cut position is used for both strings in the same pass. Each pass starts on a fresh
    // screen, so a failure belongs to that cut alone.
    const auto feed = [&](TerminalScreen& screen, const QByteArray& bytes) {
      if (cut < 0 || cut >= bytes.size()) {
        screen.feed(bytes);
      } else {
        screen.feed(bytes.left(cut));
        screen.feed(bytes.mid(cut));
      }
    };
    TerminalScreen screen(24, 80);
    feed(screen, before);
    // QSize holds columns by rows, while resize() takes the rows first.
    for (const QSize& size : sizes) screen.resize(size.height(), size.width());
    feed(screen, after);
    // A null string means the row is not checked, while an empty one means it must be blank. The
    // check comes before the closing text below, whose line feed may scroll the top row away.
    if (!firstLine.isNull()) QCOMPARE(screen.lineText(0), firstLine);
    for (int line = -screen.scrollbackLines(); line < screen.rows(); ++line)
      for (int col = 0; col < screen.columns(); ++col) {
        // Columns are taken one by one here, second halves of wide characters included, so no cell
        // anywhere may report 0 or a width past 2.
        const int width = screen.cell(line, col).width;
        QVERIFY2(width == 1 || width == 2, qPrintable(QStringLiteral("width %1 at %2,%3").arg(width).arg(col).arg(line)));
      }
    // Clears the colours and moves to the start of the next line. The row then has to read exactly
    // "ok", so leftovers of the output on it would fail the test.
    screen.feed(QByteArrayLiteral("\x1b[m\r\nok"));
    const QPoint at = screen.cursor();
    QVERIFY(at.x() >= 0 && at.x() < screen.columns() && at.y() >= 0 && at.y() < screen.rows());
    QCOMPARE(screen.lineText(at.y()), QStringLiteral("ok"));
  }
}

// Sequences, strings and characters split between two reads, with a resize
// between them, act as when they come in one read: each of `before` and
// `after` is fed whole, then cut at every byte in turn.
void TestTerminal::sequencesCutBetweenReadsStayWhole_data() {
  QTest::addColumn<QSize>("start");  // columns x rows
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<QList<QSize>>("sizes");
  QTest::addColumn<QByteArray>("after");
  QTest::addColumn<QStringList>("lines");  // the top rows at the end
  QTest::addColumn<int>("redCells");       // cells drawn red at the start of the top row
  QTest::addColumn<QString>("title");      // null: not looked at
  QTest::addColumn<QByteArray>("answer");  // what is sent back; null: not looked at
  const QSize screen(80, 25);
  const QList<QSize> none;
  // Empty but not null: the screen must then have sent nothing back. A plain QByteArray() is null
  // and skips the check.
  const QByteArray noAnswer("");
  // The letter stands in the 80th column with its mark still to come, so the mark has to join it
  // rather than start a new row.
  const QString endMark = QString(79, QLatin1Char(' ')) + QStringLiteral("e\u0301");
  // Joined up this is ESC [31m, so the resize must neither end the sequence nor let "1m" appear as
  // text.
  QTest::newRow("colour cut by a resize")
      << screen << QByteArray("\x1b[24HLine 24\r\nLine 25\x1b[H\x1b[3") << QList<QSize>{{80, 20}}
      << QByteArray("1mRED\x1b[m") << QStringList{QStringLiteral("RED")} << 3 << QString() << QByteArray();
  QTest::newRow("title cut by a resize")
      << screen << QByteArray("\x1b[24HLine 24\r\nLine 25\x1b[H\x1b]2;ti") << QList<QSize>{{80, 20}}
      << QByteArray("tle\x07ok") << QStringList{QStringLiteral("ok")} << 0 << QStringLiteral("title")
      << QByteArray();
  QTest::newRow("title cut") << screen << QByteArray("\x1b]0;h") << none << QByteArray("i\x07")
                             << QStringList{QString()} << 0 << QStringLiteral("hi") << QByteArray();
  // The whole string is OSC 10, a question about the text colour. It is not answered, and its
  // first half must not be taken for a title command.
  QTest::newRow("colour query cut") << screen << QByteArray("\x1b]1") << none << QByteArray("0;?\x07")
                                    << QStringList{QString()} << 0 << QStringLiteral("") << noAnswer;
  // Asks for the current colours and attributes. The answer 1$r with a bare m says that none are
  // set.
  QTest::newRow("status request cut") << screen << QByteArray("\x1bP$") << none << QByteArray("qm\x1b\\")
                                      << QStringList{QString()} << 0 << QString()
                                      << QByteArray("\x1bP1$rm\x1b\\");
  // The $q has to stand at the very start of the string, so this one gets no answer.
  QTest::newRow("string that is no status request, cut")
      << screen << QByteArray("\x1bPzz") << none << QByteArray("$qm\x1b\\") << QStringList{QString()} << 0
      << QString() << noAnswer;
  // An unknown request is answered with 0$r. The cursor report after it shows that input is read
  // normally again and that answers keep their order.
  QTest::newRow("status request the emulation does not know")
      << screen << QByteArray("\x1bP$q1\x1b\\") << none << QByteArray("\x1b[6n") << QStringList{QString()} << 0
      << QString() << QByteArray("\x1bP0$r\x1b\\\x1b[1;1R");
  // The length is given because the bytes begin with a NUL. A NUL between ESC and the backslash is
  // passed over, so the string still ends there.
  QTest::newRow("status request with a NUL inside its end")
      << screen << QByteArray("\x1bP$qm\x1b") << none << QByteArray("\0\\", 2) << QStringList{QString()} << 0
      << QString() << QByteArray("\x1bP1$rm\x1b\\");
  // The line feed is left out of the title and not carried out either: "ok" still lands on the top
  // row.
  QTest::newRow("title with a line feed inside, then text")
      << screen << QByteArray("\x1b]2;a\nb") << none << QByteArray("c\x07ok") << QStringList{QStringLiteral("ok")}
      << 0 << QStringLiteral("abc") << QByteArray();
  // A title longer than the guard holds is dropped whole, not cut short, and its tail must not
  // spill onto the screen ahead of "ok".
  QTest::newRow("title past the longest held, then text")
      << screen << QByteArray("\x1b]2;") + QByteArray(TerminalOutputGuard::maxHeldSequence, 'a') << none
      << QByteArray("aaa\x07ok") << QStringList{QStringLiteral("ok")} << 0 << QStringLiteral("") << QByteArray();
  // The mark goes onto the e although the line is already full, and only the X after it wraps to
  // the next row.
  QTest::newRow("combining mark after its letter at the line's end")
      << screen << QByteArray("\x1b[1;80He") << none << QByteArray("\xcc\x81X")
      << QStringList{endMark, QStringLiteral("X")} << 0 << QString() << QByteArray();
  QTest::newRow("combining marks on their letters")
      << screen << QStringLiteral("xa\u0301b e\u0308 n\u0303o ").toUtf8() << none
      << QStringLiteral("\u0418\u0306\r\n").toUtf8()
      << QStringList{QStringLiteral("xa\u0301b e\u0308 n\u0303o \u0418\u0306")} << 0 << QString() << QByteArray();
}

void TestTerminal::sequencesCutBetweenReadsStayWhole() {
  QFETCH(QSize, start);
  QFETCH(QByteArray, before);
  QFETCH(QList<QSize>, sizes);
  QFETCH(QByteArray, after);
  QFETCH(QStringList, lines);
  QFETCH(int, redCells);
  QFETCH(QString, title);
  QFETCH(QByteArray, answer);
  for (qsizetype cut = -1; cut < qMax(before.size(), after.size()); ++cut) {
    // The message names the cut, as the table row alone would not tell which of the many passes
    // failed.
    const QByteArray where = "cut at " + QByteArray::number(cut);
    TerminalScreen screen(start.height(), start.width());
    feedCut(screen, before, cut);
    for (const QSize& size : sizes) screen.resize(size.height(), size.width());
    feedCut(screen, after, cut);
    for (int row = 0; row < lines.size(); ++row)
      QVERIFY2(screen.lineText(row) == lines[row], where + ": " + screen.lineText(row).toUtf8());
    for (int col = 0; col < redCells; ++col) {
      const QRgb fg = screen.cell(0, col).style.foreground;
      QVERIFY2(qRed(fg) > 150 && qGreen(fg) < 60, where);
    }
    if (!title.isNull()) QVERIFY2(screen.title() == title, where);
    // Answers pile up over the whole pass, so this compares everything the screen has sent back
    // since it was made.
    if (!answer.isNull()) QVERIFY2(screen.takeOutput() == answer, where + ": " + screen.takeOutput().toPercentEncoding());
  }
}

// `reset` after a full-screen program that asked for the mouse was killed:
// the normal screen is back (its lines go into the scrollback again), mouse
// reports stop, and RIS clears the screen.
void TestTerminal::aResetLeavesTheNormalScreenWithoutMouseReports_data() {
  // `cleared` tells whether the reset also wipes the normal screen; "$ vim" is still there after
  // DECSTR.
  QTest::addColumn<QByteArray>("reset");
  QTest::addColumn<bool>("cleared");
  QTest::newRow("RIS") << QByteArray("\x1b" "c") << true;
  QTest::newRow("DECSTR") << QByteArray("\x1b[!p") << false;
  QTest::newRow("what reset writes") << QByteArray("\x1b" "c\x1b]104\x07\x1b[!p\x1b[?3;4l\x1b[4l\x1b>") << true;
}

void TestTerminal::aResetLeavesTheNormalScreenWithoutMouseReports() {
  QFETCH(QByteArray, reset);
  QFETCH(bool, cleared);
  // What a full-screen program does on starting: the alternate screen, mouse reports and their
  // newer format, a cleared screen, some text. "$ vim" stays behind on the normal screen.
  const QByteArray editor("$ vim\r\n\x1b[?1049h\x1b[?1000h\x1b[?1006h\x1b[H\x1b[2Jfile text\x1b[5;1H");
  QByteArray lines;
  for (int i = 1; i <= 60; ++i) lines += QByteArray::number(i) + "\r\n";
  for (qsizetype cut = -1; cut < reset.size(); ++cut) {
    TerminalScreen screen(24, 80);
    screen.feed(editor);
    // Makes sure that both modes were really on, as otherwise finding them off after the reset
    // would prove nothing.
    QVERIFY(screen.altScreen() && screen.reportsMouse());
    feedCut(screen, reset, cut);
    QVERIFY(!screen.altScreen());
    QVERIFY(!screen.reportsMouse());
    QCOMPARE(screen.lineText(0), cleared ? QString() : QStringLiteral("$ vim"));
    screen.feed(lines);
    // After RIS the 60 lines and the cursor's row make 61, and 61 - 24 = 37 are pushed. After
    // DECSTR "$ vim" stands above them, so it is 38. Either way the newest line pushed is "37". On
    // the alternate screen these lines would not be kept.
    QVERIFY(screen.scrollbackLines() >= 37);
    QCOMPARE(screen.lineText(-1), QStringLiteral("37"));
  }
}

// The guard knows where the emulation's scrolling region is, so the screen
// puts it back only where it lies outside a screen made shorter.
void TestTerminal::theGuardsScrollingRegionFollowsTheEmulations_data() {
  QTest::addColumn<QByteArray>("output");
  QTest::addColumn<int>("rows");
  QTest::addColumn<bool>("outside");
  QTest::newRow("region below a shorter screen") << QByteArray("\x1b[5;20r") << 3 << true;
  // The region ends below the 10 rows here as well, but its first row is still on the screen, so
  // it doesn't count as outside.
  QTest::newRow("region on a shorter screen") << QByteArray("\x1b[2;20r") << 10 << false;
  QTest::newRow("upside-down region, which the emulation resets") << QByteArray("\x1b[20;10r") << 24 << false;
  QTest::newRow("empty region") << QByteArray("\x1b[5;0r") << 3 << false;
  QTest::newRow("region reset by RIS") << QByteArray("\x1b[5;20r\x1b" "c") << 3 << false;
  // The emulation ignores DECSTR and keeps its region.
  QTest::newRow("region after DECSTR") << QByteArray("\x1b[5;20r\x1b[!p") << 3 << true;
}

void TestTerminal::theGuardsScrollingRegionFollowsTheEmulations() {
  QFETCH(QByteArray, output);
  QFETCH(int, rows);
  QFETCH(bool, outside);
  TerminalOutputGuard guard(24);
  QByteArray out;
  // The region has to be set while the guard still counts 24 rows, and only then does the screen
  // shrink. The filtered bytes are not looked at, as only the region followed on the way matters.
  guard.filter(output.constData(), output.size(), out);
  guard.resized(rows);
  QCOMPARE(guard.regionOutsideScreen(), outside);
}

// The same through a real shell in its pseudo-terminal: the app keeps
// running and the shell's next output shows.
void TestTerminal::aShellPrintingTooManyParametersKeepsRunning() {
  QTemporaryDir home;
  ScopedEnv shell("SHELL", "/bin/bash");
  // An empty home folder keeps the user's own bash start-up files, with their prompts and output,
  // out of the test.
  ScopedEnv homeDir("HOME", QFile::encodeName(home.path()));
  TerminalSession session;
  QVERIFY(session.start(home.path()));
  QString shown;
  // The format %.0s uses up one number from seq and prints nothing of it, so the digits come out
  // 24 times before the closing m. The line after it adds a repeat and a C1 control followed by an
  // erase.
  QVERIFY2(runShown(session,
                    QStringLiteral("printf '\\e['; printf '305419896;%.0s' $(seq 24); printf m; echo; "
                                   "printf '\\e[b\\xc2\\x85\\e[K'; echo done-$((6*7))"),
                    QStringLiteral("done-42"), &shown),
           qPrintable(shown));
  QVERIFY(!session.hasExited());
}

// `exit` with a job left running in the background: the job keeps the
// terminal open, yet the shell's end is seen, told and reaped.
void TestTerminal::aShellLeavingABackgroundJobEndsTheSession() {
  QTemporaryDir home;
  ScopedEnv shell("SHELL", "/bin/bash");
  ScopedEnv homeDir("HOME", QFile::encodeName(home.path()));
  TerminalSession session;
  // Set up before start(), so that no signal can be missed.
  QSignalSpy exited(&session, &TerminalSession::exited);
  QVERIFY(session.start(home.path()));
  const qint64 pid = session.pid();
  session.typeText(QStringLiteral("sleep 1000 &"));
  session.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QList<qint64> jobs;
  // Takes `jobs` by reference, so it ends whatever the list holds on leaving, also when a failed
  // check returns early. The jobs outlive the session on purpose and would otherwise stay behind
  // after the test.
  const auto endJobs = qScopeGuard([&] {
    for (qint64 job : jobs) ::kill(static_cast<pid_t>(job), SIGKILL);
  });
  // The job has to be running before `exit` is typed, or the shell's end would be tested with
  // nothing holding the terminal open.
  QVERIFY(test::spinUntil([&] {
    jobs = childrenOf(pid);
    return !jobs.isEmpty();
  }));
  session.typeText(QStringLiteral("exit"));
  session.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QVERIFY(test::spinUntil([&] { return session.hasExited(); }));
  // Told once and not again, though the terminal is still held open by the job.
  QCOMPARE(exited.count(), 1);
  const QString shown = session.screen().text(QPoint(0, 0), QPoint(0, session.screen().rows()));
  QVERIFY2(shown.contains(QStringLiteral("[Процесс завершён]")), qPrintable(shown));
  QVERIFY(processGone(pid));  // reaped, not left a zombie
  for (qint64 job : jobs) QVERIFY(!processGone(job));  // the job runs on, as after any terminal's shell
}

// A LINES and COLUMNS the app was started with stay out of the shell's
// environment: programs ask the terminal its size.
void TestTerminal::theShellLearnsItsSizeFromTheTerminal() {
  QTemporaryDir home;
  ScopedEnv shell("SHELL", "/bin/bash");
  ScopedEnv homeDir("HOME", QFile::encodeName(home.path()));
  // Neither value matches the session's own 30 by 100, so a leaked variable would show in the
  // output.
  ScopedEnv lines("LINES", "7");
  ScopedEnv columns("COLUMNS", "13");
  TerminalSession session;
  // The size is set before the start, so the shell finds it from its first moment.
  session.resize(30, 100);
  QVERIFY(session.start(home.path()));
  // The kernel keeps the environment the process was started with here, as entries ended by NUL,
  // so later changes made by the shell itself don't show.
  const QList<QByteArray> env = procFile(session.pid(), "environ").split('\0');
  QVERIFY(!env.isEmpty());
  QVERIFY(std::none_of(env.begin(), env.end(), [](const QByteArray& e) {
    return e.startsWith("LINES=") || e.startsWith("COLUMNS=");
  }));
  QString shown;
  // With both variables unset printenv prints nothing, which leaves "[]", and tput asks the
  // terminal for its size. Neither "30x100" nor "[] " occurs in the typed command.
  QVERIFY2(runShown(session, QStringLiteral("echo \"[$(printenv LINES COLUMNS | tr '\\n' ,)]\" $(tput lines)x$(tput cols)"),
                    QStringLiteral("30x100"), &shown),
           qPrintable(shown));
  QVERIFY2(shown.contains(QStringLiteral("\n[] 30x100")), qPrintable(shown));
}

void TestTerminal::theShellGetsItsFolderEnvironmentAndName() {
  QTemporaryDir dir;
  // A link with a name of its own shows that the process is named after SHELL's file name and not
  // after the program it leads to.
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
  // The new process may not be running the shell yet when start() returns, so its command line is
  // waited for before the folder and the environment are read.
  QVERIFY(test::spinUntil([&] { return procFile(pid, "cmdline").startsWith("mysh"); }));
  // Five bytes, because each argument ends with a NUL. It also shows that the shell gets no
  // further arguments.
  QCOMPARE(procFile(pid, "cmdline"), QByteArray("mysh", 5));
  // Both sides are resolved, since the temporary folder may itself be reached through a link.
  QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
  const QList<QByteArray> env = procFile(pid, "environ").split('\0');
  QVERIFY(env.contains("TERM=xterm-256color"));
  QVERIFY(env.contains(("LANG=" + TerminalSession::utf8Locale()).toUtf8()));
  QVERIFY(env.contains("ZORVA_TERMINAL_TEST=kept"));
  // The old value must be replaced, not merely joined by a second entry: with two of them, it
  // would depend on the program which one counts.
  QCOMPARE(env.count("TERM=dumb"), 0);

  // The shell (cat here) reads what is typed and its echo reaches the screen.
  session.typeText(QStringLiteral("привет"));
  session.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  // Row 0 is the terminal's echo of the typing and row 1 what cat wrote back after reading it, so
  // this covers both directions.
  QVERIFY(test::spinUntil([&] { return session.screen().lineText(1) == QStringLiteral("привет"); }));
}

void TestTerminal::aSecondFolderChangesNothing() {
  QTemporaryDir first;
  QTemporaryDir second;
  ScopedEnv shell("SHELL", "/bin/cat");
  TerminalSession session;
  QVERIFY(session.start(first.path()));
  const qint64 pid = session.pid();
  // The second call still reports success, as a shell is running, but that shell keeps its process
  // and its folder.
  QVERIFY(session.start(second.path()));
  QCOMPARE(session.pid(), pid);
  QVERIFY(test::spinUntil([&] { return procFile(pid, "cmdline").startsWith("cat"); }));
  QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath(),
           QFileInfo(first.path()).canonicalFilePath());
}

void TestTerminal::theShellAndWhatItRunsEndWithTheSession() {
  ScopedEnv shell("SHELL", "/bin/sh");
  // Held by a pointer so that the session can be destroyed in the middle of the test and its
  // processes watched afterwards.
  auto session = std::make_unique<TerminalSession>();
  QVERIFY(session->start(QDir::tempPath()));
  const qint64 pid = session->pid();
  session->typeText(QStringLiteral("sleep 300"));
  session->key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QList<qint64> children;
  // The children are noted while the shell lives. Once it ends they get another parent and can no
  // longer be found through its pid.
  QVERIFY(test::spinUntil([&] {
    children = childrenOf(pid);
    return !children.isEmpty();
  }));
  session.reset();
  // Ending takes a moment, and a killed process counts as gone only after it is reaped, so both
  // checks wait.
  QVERIFY(test::spinUntil([&] { return processGone(pid); }, 5000));
  for (qint64 child : children) QVERIFY(test::spinUntil([&] { return processGone(child); }, 5000));
}

void TestTerminal::aFolderThatIsGoneFallsBackToHome() {
  ScopedEnv shell("SHELL", "/bin/cat");
  TerminalSession session;
  // A missing folder is no failure: start() still succeeds and the shell runs in the home folder.
  QVERIFY(session.start(QStringLiteral("/nonexistent/folder")));
  const qint64 pid = session.pid();
  QVERIFY(test::spinUntil([&] { return procFile(pid, "cmdline").startsWith("cat"); }));
  QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath(),
           QFileInfo(QDir::homePath()).canonicalFilePath());
}

// The class with Q_OBJECT is defined in a source file, so the code moc makes for it is included
// here, after the class it refers to.
ZORVA_TEST_MAIN(TestTerminal)
#include "tst_terminal.moc"
