#include "dictation/TextInjector.h"
#include "platform/Clock.h"
#include "platform/X11Keyboard.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QRasterWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace zorva;

namespace {

// The application in front: it pastes the clipboard's text on Ctrl+V.
class PasteTarget : public QRasterWindow {
 public:
  QString text;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Paste)) text += QGuiApplication::clipboard()->text();
  }
};

QByteArray pngBytes() {
  QImage image(4, 3, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

xcb_connection_t* xcb() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// Gives the keyboard's focus to `window` (XCB_NONE, XCB_INPUT_FOCUS_POINTER_ROOT,
// the root or a window id), as a window manager does; the round trip makes
// sure the server has done it before anyone else asks.
void setInputFocus(xcb_window_t window) {
  xcb_set_input_focus(xcb(), XCB_INPUT_FOCUS_NONE, window, XCB_CURRENT_TIME);
  std::free(xcb_get_input_focus_reply(xcb(), xcb_get_input_focus(xcb()), nullptr));
}

}  // namespace

class TestTextInjector : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void textToPaste_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pasted");
    QTest::newRow("plain") << "привет" << "привет ";
    QTest::newRow("ends with a space") << "привет " << "привет ";
    QTest::newRow("ends with a line end") << "строка\n" << "строка\n ";
    QTest::newRow("empty") << "" << " ";
  }
  void textToPaste() {
    QFETCH(QString, text);
    QFETCH(QString, pasted);
    QCOMPARE(TextInjector::textToPaste(text), pasted);
  }

  void countsWhatTheUserSees() {
    QCOMPARE(TextInjector::characterCount(QStringLiteral("привет")), 6);
    QCOMPARE(TextInjector::characterCount(QStringLiteral("👍🏽e\u0301")), 2);
  }

  // Into a real window over a real X server: the text arrives by Ctrl+V and
  // the clipboard's text and picture are back afterwards.
  void pastesAndRestoresTheClipboard() {
    if (!X11Keyboard::unavailableReason().isEmpty()) QSKIP("needs an X11 display (run through scripts/with-xvfb)");
    PasteTarget window;
    window.resize(200, 100);
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto* before = new QMimeData;
    before->setText(QStringLiteral("мой буфер"));
    const QByteArray png = pngBytes();
    before->setData(QStringLiteral("image/png"), png);
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setMimeData(before);

    X11Keyboard keyboard;
    TextInjector injector(Clock::system(), keyboard, clipboard);
    test::LogCapture log;
    test::wait(injector.inject(QStringLiteral("Привет, мир")));

    QCOMPARE(window.text, QStringLiteral("Привет, мир "));
    const QMimeData* after = clipboard.mimeData();
    QCOMPARE(after->text(), QStringLiteral("мой буфер"));
    QCOMPARE(after->data(QStringLiteral("image/png")), png);
    QVERIFY(!after->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
    QCOMPARE(log.lines(), QStringList{"✅ [TextInjector] Text injected (11 chars), clipboard restored"});

    // An empty clipboard is empty again.
    clipboard.clear();
    window.text.clear();
    test::wait(injector.inject(QStringLiteral("слово")));
    QCOMPARE(window.text, QStringLiteral("слово "));
    QVERIFY(clipboard.mimeData()->formats().isEmpty() || clipboard.text().isEmpty());
    QVERIFY(!clipboard.mimeData()->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
  }

  // A keystroke sent when no application window has the keyboard reaches
  // nobody: the text then stays on the clipboard, which is not put back, and
  // the injection reports the failure. Every window minimised leaves the
  // focus on None, PointerRoot, the root or a window manager's own
  // override-redirect window; the focused client window is the control.
  void pastesOnlyWhereAWindowHasTheKeyboard_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("pasted");
    QTest::newRow("none") << "none" << false;
    QTest::newRow("pointer root") << "pointer root" << false;
    QTest::newRow("the root") << "root" << false;
    QTest::newRow("a window no client owns") << "override-redirect" << false;
    QTest::newRow("a client window") << "client" << true;
  }
  void pastesOnlyWhereAWindowHasTheKeyboard() {
    QFETCH(QString, focus);
    QFETCH(bool, pasted);
    if (!X11Keyboard::unavailableReason().isEmpty()) QSKIP("needs an X11 display (run through scripts/with-xvfb)");
    PasteTarget window;
    window.resize(200, 100);
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The window manager's helper window: on screen, override-redirect.
    PasteTarget helper;
    helper.setFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    helper.setGeometry(-100, -100, 1, 1);
    helper.show();
    QVERIFY(QTest::qWaitForWindowExposed(&helper));

    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb())).data->root;
    if (focus == QLatin1String("none")) setInputFocus(XCB_NONE);
    if (focus == QLatin1String("pointer root")) setInputFocus(XCB_INPUT_FOCUS_POINTER_ROOT);
    if (focus == QLatin1String("root")) setInputFocus(root);
    if (focus == QLatin1String("override-redirect")) setInputFocus(xcb_window_t(helper.winId()));
    if (focus == QLatin1String("client")) setInputFocus(xcb_window_t(window.winId()));

    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setText(QStringLiteral("мой буфер"));
    X11Keyboard keyboard;
    TextInjector injector(Clock::system(), keyboard, clipboard);
    test::LogCapture log;
    QCOMPARE(test::wait(injector.inject(QStringLiteral("сорок символов"))), pasted);
    if (pasted) {
      QTRY_COMPARE(window.text, QStringLiteral("сорок символов "));
      QCOMPARE(clipboard.text(), QStringLiteral("мой буфер"));
      return;
    }
    QCOMPARE(clipboard.text(), QStringLiteral("сорок символов "));
    QCOMPARE(log.lines(), (QStringList{"❌ [X11Keyboard] Paste not sent: no window has the keyboard",
                                       "❌ [TextInjector] Paste keystroke not sent (14 chars), text left on the clipboard"}));
    QVERIFY(window.text.isEmpty() && helper.text.isEmpty());
  }
};

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  TestTextInjector test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_text_injector.moc"
