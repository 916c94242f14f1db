// The agent panel's terminal view in a test window beside the window's own
// shortcuts: typing reaches the shell and its echo the screen, the window's
// shortcuts do not take the terminal's keys, Ctrl+Tab leaves it, a paste is
// sent, the wheel reads the scrollback, and the shell ends with the view.
// Screenshots in light and dark and at the window's narrowest panel
// (build/screenshots/terminal-*.png).
#include "platform/Appearance.h"
#include "platform/Log.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

#include "TerminalItem.h"
#include "agentviewmodel/TerminalSession.h"

#include <QClipboard>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>

#include <signal.h>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_AgentPlugin)

using namespace zorva;
using test::findItem;

namespace {

const char* hostQml = R"(
  import QtQuick
  import Zorva.Ui
  import Zorva.Agent
  Window {
    id: host
    property string folder: ""
    property bool shown: true
    property int shortcutHits: 0
    visible: true
    color: ZorvaColor.background
    Shortcut { sequences: ["Ctrl+N", "Ctrl+U", "Escape"]; onActivated: host.shortcutHits++ }
    Column {
      anchors.fill: parent
      anchors.margins: 8
      spacing: 8
      Rectangle {
        objectName: "before"
        width: 80; height: 24
        activeFocusOnTab: true
        color: activeFocus ? "steelblue" : ZorvaColor.surface
      }
      AgentTerminalView {
        objectName: "terminalView"
        visible: host.shown
        width: parent.width
        height: parent.height - 64
        workingDirectory: host.folder
      }
      Rectangle {
        objectName: "after"
        width: 80; height: 24
        activeFocusOnTab: true
        color: activeFocus ? "steelblue" : ZorvaColor.surface
      }
    }
  }
)";

bool processGone(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

class AgentTerminalViewTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<QQuickWindow> window;
  QByteArray oldShell;

  void show(const QString& folder, QSize size = QSize(520, 420), bool shown = true) {
    window.reset();
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(engine.get());
    component.setData(hostQml, QUrl(QStringLiteral("qrc:/tst/Terminal.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    QObject* object = component.createWithInitialProperties(
        {{QStringLiteral("folder"), folder}, {QStringLiteral("shown"), shown}});
    QVERIFY2(object, qPrintable(component.errorString()));
    window.reset(qobject_cast<QQuickWindow*>(object));
    window->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->requestActivate();
    QVERIFY(QTest::qWaitFor([&] { return window->isActive(); }));
  }

  agentviews::TerminalItem* terminal() const {
    return qobject_cast<agentviews::TerminalItem*>(findItem(window->contentItem(), QStringLiteral("agentTerminal")));
  }

  bool screenHas(const QString& text) const {
    auto* t = terminal();
    for (int row = 0; row < t->rows(); ++row)
      if (t->visibleLineText(row).contains(text)) return true;
    return false;
  }

 private Q_SLOTS:
  void initTestCase() {
    QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10));
    oldShell = qgetenv("SHELL");
    qputenv("SHELL", "/bin/sh");
    qputenv("PS1", "$ ");
    qputenv("ENV", "");
  }
  void cleanupTestCase() { qputenv("SHELL", oldShell); }
  void cleanup() {
    window.reset();
    engine.reset();
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  void typingReachesTheShellAndShortcutsStayOut() {
    show(QDir::tempPath());
    auto* t = terminal();
    QVERIFY(t);
    QVERIFY(t->pid() > 0);
    QVERIFY(t->hasActiveFocus());
    QVERIFY(test::spinUntil([&] { return screenHas(QStringLiteral("$")); }));
    test::typeText(window.get(), QStringLiteral("echo zorva$((6*7))"));
    QTest::keyClick(window.get(), Qt::Key_Return);
    QVERIFY(test::spinUntil([&] { return screenHas(QStringLiteral("zorva42")); }));

    // The window's shortcuts do not fire while the terminal has the keys;
    // Ctrl+U goes to the shell (it clears the line there).
    test::typeText(window.get(), QStringLiteral("junk"));
    QTest::keyClick(window.get(), Qt::Key_U, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QCOMPARE(window->property("shortcutHits").toInt(), 0);
    // The terminal echoes what the shell got: the line was cleared, and
    // Ctrl+N and Escape arrived as their control characters.
    QVERIFY(test::spinUntil([&] { return screenHas(QStringLiteral("$ ^N^[")); }));
    QVERIFY(!screenHas(QStringLiteral("junk")));
    // Tab belongs to the shell; Ctrl+Tab leaves, Ctrl+Shift+Tab comes back.
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QVERIFY(t->hasActiveFocus());
    QTest::keyClick(window.get(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("after"));
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(window->property("shortcutHits").toInt(), 1);
    QTest::keyClick(window.get(), Qt::Key_Backtab);
    QVERIFY(t->hasActiveFocus());
    QVERIFY(t->visualFocus());
  }

  void pasteWheelAndSelection() {
    show(QDir::tempPath());
    auto* t = terminal();
    QVERIFY(test::spinUntil([&] { return screenHas(QStringLiteral("$")); }));
    QGuiApplication::clipboard()->setText(QStringLiteral("echo pasted\n"));
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(test::spinUntil([&] { return screenHas(QStringLiteral("$ echo pasted")); }));
    test::typeText(window.get(), QStringLiteral("seq 1 200"));
    QTest::keyClick(window.get(), Qt::Key_Return);
    QVERIFY(test::spinUntil([&] { return screenHas(QStringLiteral("200")); }));
    QVERIFY(test::spinUntil([&] { return t->session().screen().scrollbackLines() > 100; }));
    const QPoint middle = t->mapToScene(QPointF(t->width() / 2, t->height() / 2)).toPoint();
    QWheelEvent wheel(middle, window->mapToGlobal(middle), QPoint(), QPoint(0, 120 * 10), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(window.get(), &wheel);
    QCOMPARE(t->scrollOffset(), 30);
    // A drag over the first shown line selects it; Ctrl+Shift+C copies it.
    const QPointF start = t->mapToScene(QPointF(0, 2));
    const QPointF end = t->mapToScene(QPointF(t->width() - 1, 2));
    QTest::mousePress(window.get(), Qt::LeftButton, {}, start.toPoint());
    QTest::mouseMove(window.get(), end.toPoint());
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, end.toPoint());
    QVERIFY(t->hasSelection());
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), t->visibleLineText(0));
    // Typing goes back to the bottom.
    QTest::keyClick(window.get(), Qt::Key_Space);
    QCOMPARE(t->scrollOffset(), 0);
  }

  // A program that asked for mouse reports is told the cell under the
  // pointer: the right half of a cell is still that cell, the last one too.
  void mouseReportsNameTheCellUnderThePointer() {
    show(QDir::tempPath());
    auto* t = terminal();
    QVERIFY(test::spinUntil([&] { return screenHas(QStringLiteral("$")); }));
    // Presses, drags and the wheel in SGR form; cat -v shows them as they come.
    test::typeText(window.get(), QStringLiteral("stty raw -echo; printf '\\033[?1002h\\033[?1006h'; exec cat -v"));
    QTest::keyClick(window.get(), Qt::Key_Return);
    QVERIFY(test::spinUntil([&] { return t->session().screen().reportsMouse(); }));
    const QFontMetricsF metrics(t->font());
    const qreal cellWidth = metrics.horizontalAdvance(QLatin1Char('M'));
    const qreal cellHeight = std::ceil(metrics.height());
    // The right part of a cell (column and row from 0), in the window.
    const auto rightHalf = [&](int column, int row) {
      return t->mapToScene(QPointF((column + 0.8) * cellWidth, (row + 0.5) * cellHeight));
    };
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, at, window->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QGuiApplication::sendEvent(window.get(), &event);
    };
    const int last = t->columns() - 1;
    const QPointF wheelAt = rightHalf(last, 0);
    // A notch, then a finer wheel's four steps that make one.
    for (int step : {120, 30, 30, 30, 30}) {
      QWheelEvent wheel(wheelAt, window->mapToGlobal(wheelAt), QPoint(), QPoint(0, step), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QGuiApplication::sendEvent(window.get(), &wheel);
    }
    send(QEvent::MouseButtonPress, rightHalf(4, 2), Qt::LeftButton);
    send(QEvent::MouseMove, rightHalf(9, 2), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, rightHalf(9, 2), Qt::NoButton);
    // The reports as one text: they may wrap at the screen's edge.
    QString shown;
    QVERIFY(test::spinUntil([&] {
      shown.clear();
      for (int row = 0; row < t->rows(); ++row) shown += t->visibleLineText(row);
      return shown.contains(QStringLiteral("^[[<0;10;3m"));
    }));
    // One notch of the wheel is one report.
    QVERIFY2(shown.contains(QStringLiteral("^[[<64;%1;1M^[[<64;%1;1M^[[<0;").arg(last + 1)), qPrintable(shown));
    QVERIFY2(shown.count(QStringLiteral("^[[<64;")) == 2, qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("^[[<0;5;3M^[[<32;10;3M^[[<0;10;3m")), qPrintable(shown));
  }

  // A combining mark is drawn on its letter: what the mark adds to a line's
  // picture lies within the letter's cell.
  void combiningMarksAreDrawnOnTheirLetters_data() {
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("mark");
    QTest::newRow("acute") << QStringLiteral("a") << QStringLiteral("\u0301");
    QTest::newRow("diaeresis") << QStringLiteral("e") << QStringLiteral("\u0308");
    QTest::newRow("tilde") << QStringLiteral("n") << QStringLiteral("\u0303");
    QTest::newRow("breve on a Cyrillic letter") << QStringLiteral("\u0418") << QStringLiteral("\u0306");
  }
  void combiningMarksAreDrawnOnTheirLetters() {
    QFETCH(QString, letter);
    QFETCH(QString, mark);
    const auto draw = [](const QString& text) {
      agentviews::TerminalItem item;
      item.setSize(QSizeF(240, 40));
      item.session().screen().feed(text.toUtf8());
      QImage image(240, 40, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      item.paint(&painter);
      return image;
    };
    const QImage plain = draw(QStringLiteral("x") + letter + QStringLiteral("b"));
    const QImage marked = draw(QStringLiteral("x") + letter + mark + QStringLiteral("b"));
    agentviews::TerminalItem probe;
    const qreal cellWidth = QFontMetricsF(probe.font()).horizontalAdvance(QLatin1Char('M'));
    int left = plain.width();
    int right = -1;
    for (int y = 0; y < plain.height(); ++y)
      for (int x = 0; x < plain.width(); ++x)
        if (plain.pixel(x, y) != marked.pixel(x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    QVERIFY(right >= 0);  // the mark was drawn
    QVERIFY2(left >= std::floor(cellWidth) && right < std::ceil(2 * cellWidth),
             qPrintable(QStringLiteral("ink from %1 to %2, the letter's cell from %3 to %4")
                            .arg(left).arg(right).arg(cellWidth).arg(2 * cellWidth)));
  }

  void aHiddenTerminalStartsWhenFirstShownAndSurvivesTabSwitches() {
    QTemporaryDir first;
    QTemporaryDir later;
    show(first.path(), QSize(520, 420), false);
    auto* t = terminal();
    QCOMPARE(t->pid(), qint64(0));  // a tab not opened yet runs no shell
    window->setProperty("folder", later.path());
    window->setProperty("shown", true);
    const qint64 pid = t->pid();
    QVERIFY(pid > 0);
    QVERIFY(test::spinUntil([&] {
      return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath() ==
             QFileInfo(later.path()).canonicalFilePath();
    }));
    // Switching tabs away and back keeps the same shell.
    window->setProperty("shown", false);
    window->setProperty("folder", first.path());
    window->setProperty("shown", true);
    QCOMPARE(t->pid(), pid);
  }

  // A terminal never shown starts no shell as the window goes (a quit):
  // taken apart, its item is briefly visible on no window.
  void aTerminalNeverShownStartsNoShellWhenTheWindowGoes() {
    QStringList started;
    const LogSink previous = setLogSink([&](const QString& line) {
      if (line.contains(QStringLiteral("[Terminal] Shell started"))) started.append(line);
    });
    const auto restore = qScopeGuard([&] { setLogSink(previous); });
    show(QDir::tempPath(), QSize(520, 420), false);
    QCOMPARE(terminal()->pid(), qint64(0));
    window.reset();
    engine.reset();
    QCOMPARE(started, QStringList());
    // The same sink hears a shell that does start.
    show(QDir::tempPath());
    QCOMPARE(started.size(), 1);
  }

  void theShellEndsWithTheView() {
    show(QDir::tempPath());
    const qint64 pid = terminal()->pid();
    QVERIFY(pid > 0);
    window.reset();
    QVERIFY(test::spinUntil([&] { return processGone(pid); }));
  }

  void screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::newRow("light") << false << QSize(520, 420);
    QTest::newRow("dark") << true << QSize(520, 420);
    QTest::newRow("narrow") << false << QSize(300, 260);
  }
  void screenshots() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    show(QDir::tempPath(), size);
    QVERIFY(test::spinUntil([&] { return screenHas(QStringLiteral("$")); }));
    test::typeText(window.get(), QStringLiteral("printf '\\033[32mgreen\\033[0m \\033[1;31mbold red\\033[0m \\033[44m blue \\033[0m\\n'"));
    QTest::keyClick(window.get(), Qt::Key_Return);
    QVERIFY(test::spinUntil([&] { return screenHas(QStringLiteral("bold red")); }));
    test::typeText(window.get(), QStringLiteral("ls /"));
    QTest::keyClick(window.get(), Qt::Key_Return);
    QVERIFY(test::spinUntil([&] { return screenHas(QStringLiteral("usr")); }));
    QVERIFY(test::saveSettledScreenshot(window.get(), test::screenshotDir(),
                                 QStringLiteral("terminal-") + QString::fromLatin1(QTest::currentDataTag())));
  }
};

ZORVA_GUI_TEST_MAIN(AgentTerminalViewTest)
#include "tst_agent_terminal_view.moc"
