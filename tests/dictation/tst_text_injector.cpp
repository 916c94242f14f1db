#include "X11ClipboardPeers.h"
#include "dictation/TextInjector.h"
#include "platform/Clock.h"
#include "platform/X11Clipboard.h"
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

#include <X11/keysym.h>

#include <cstdlib>

using namespace zorva;

namespace {

// The application in front: it pastes the clipboard's text on Ctrl+V.
class PasteTarget : public QRasterWindow {
 public:
  QString text;
  int presses = 0;  // every key pressed in it

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    ++presses;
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

xcb_atom_t atom(const char* name) {
  auto* reply = xcb_intern_atom_reply(xcb(), xcb_intern_atom(xcb(), 0, quint16(qstrlen(name)), name), nullptr);
  const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return value;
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
    // What would act on the target instead of being typed into it goes.
    QTest::newRow("escape sequence and bell")
        << "строка1\nстрока2\u001b[31m\u0007\tконец" << "строка1\nстрока2[31m\tконец ";
    QTest::newRow("line breaks and tabs stay") << "а\r\nб\tв" << "а\r\nб\tв ";
    QTest::newRow("NUL, backspace, DEL") << (QStringLiteral("a") + QChar(0) + QStringLiteral("b\bc\u007Fd")) << "abcd ";
    QTest::newRow("C1 controls") << "a\u0085b\u009Bc\u0080" << "abc ";
    QTest::newRow("bidi override and isolates") << "txt.\u202Eexe\u2066x\u2069\u202A\u202C" << "txt.exex ";
    QTest::newRow("bidi marks") << "\u200Eа\u200Fб\u061C" << "аб ";
    QTest::newRow("only controls") << "\u001b\u0007" << " ";
    QTest::newRow("emoji and accents stay") << "👍🏽 e\u0301 — ok" << "👍🏽 e\u0301 — ok ";
    QTest::newRow("a space before a removed control") << "слово \u0007" << "слово ";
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

  // What another program offers comes back by MIME type, its text once, as
  // UTF-8 from the best form it offers; what it refuses is left out, and
  // what could not be read in full says so.
  void readsAnotherProgramsClipboard_data() {
    using Formats = QList<QPair<QByteArray, QByteArray>>;
    QTest::addColumn<Formats>("offered");
    QTest::addColumn<qsizetype>("maxFormatBytes");
    QTest::addColumn<Formats>("read");
    QTest::addColumn<bool>("complete");
    const QByteArray utf8 = QStringLiteral("буфер").toUtf8();
    QTest::newRow("text in every form, and mime types")
        << Formats{{"STRING", "latin"}, {"UTF8_STRING", utf8}, {"TEXT", "x"}, {"text/plain;charset=utf-8", utf8},
                   {"text/html", "<i>б</i>"}, {"TIMESTAMP", "\x01\0\0\0"}, {"x-special/gnome-copied-files", "copy"}}
        << qsizetype(1 << 20)
        << Formats{{"text/plain", utf8}, {"text/html", "<i>б</i>"}, {"x-special/gnome-copied-files", "copy"}}
        << true;
    QTest::newRow("Latin-1 text alone") << Formats{{"STRING", "caf\xe9"}} << qsizetype(1 << 20)
                                        << Formats{{"text/plain", QStringLiteral("café").toUtf8()}} << true;
    QTest::newRow("a format offered but refused")
        << Formats{{"UTF8_STRING", utf8}, {"image/png", QByteArray()}} << qsizetype(1 << 20)
        << Formats{{"text/plain", utf8}} << true;
    QTest::newRow("a format past the bound, in one piece and in pieces")
        << Formats{{"UTF8_STRING", utf8}, {"text/html", QByteArray(2000, 'h')}, {"image/png", QByteArray(100000, 'p')}}
        << qsizetype(1000) << Formats{{"text/plain", utf8}} << false;
  }
  void readsAnotherProgramsClipboard() {
    using Formats = QList<QPair<QByteArray, QByteArray>>;
    QFETCH(Formats, offered);
    QFETCH(qsizetype, maxFormatBytes);
    QFETCH(Formats, read);
    QFETCH(bool, complete);
    if (!X11Keyboard::unavailableReason().isEmpty()) QSKIP("needs an X11 display (run through scripts/with-xvfb)");
    test::ForeignClipboardOwner owner(offered, /*answering=*/true);
    QVERIFY(owner.owns());
    ClipboardReadLimits limits;
    limits.answer = std::chrono::seconds(30);
    limits.whole = std::chrono::seconds(60);
    limits.maxFormatBytes = maxFormatBytes;
    const ClipboardContent content = readX11Clipboard(limits);
    QList<QPair<QByteArray, QByteArray>> got;
    for (const auto& [format, bytes] : content.formats) got.append({format.toLatin1(), bytes});
    QCOMPARE(got, read);
    QCOMPARE(content.complete, complete);
  }

  // Another program's clipboard is read off the window's thread. While its
  // owner keeps the answer waiting the window's loop turns: the test, on
  // that thread, tells the owner to answer meanwhile (a read on the
  // window's thread would have given up first), and the content comes back
  // whole, a picture sent in pieces included. An owner that never answers
  // costs a bounded wait off the window, and the clipboard then keeps the
  // text, not logged as restored.
  void foreignClipboardNeverStopsTheWindow_data() {
    QTest::addColumn<bool>("answers");
    QTest::newRow("answers while the window turns") << true;
    QTest::newRow("never answers") << false;
  }
  void foreignClipboardNeverStopsTheWindow() {
    QFETCH(bool, answers);
    if (!X11Keyboard::unavailableReason().isEmpty()) QSKIP("needs an X11 display (run through scripts/with-xvfb)");
    PasteTarget window;
    window.resize(200, 100);
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QByteArray picture(300 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < picture.size(); ++i) picture[i] = char((i * 7919) % 251);
    test::ForeignClipboardOwner owner({{"UTF8_STRING", QStringLiteral("чужой буфер").toUtf8()},
                                       {"text/html", QByteArrayLiteral("<b>чужой</b>")},
                                       {"image/png", picture}},
                                      /*answering=*/false);
    QVERIFY(owner.owns());
    QClipboard& clipboard = *QGuiApplication::clipboard();
    QTRY_VERIFY(!clipboard.ownsClipboard());  // the window's connection has heard of the new owner

    X11Keyboard keyboard;
    TextInjector injector(Clock::system(), keyboard, clipboard);
    ClipboardReadLimits limits;
    // Generous where an answer comes, short where none will.
    limits.answer = answers ? std::chrono::seconds(30) : std::chrono::milliseconds(300);
    limits.whole = std::chrono::seconds(60);
    injector.setClipboardReadLimits(limits);
    test::LogCapture log;
    auto injecting = injector.inject(QStringLiteral("слово"));
    QTRY_VERIFY(owner.requests() >= 1);
    QVERIFY(!injecting.isReady());
    if (answers) owner.answer();
    QVERIFY(test::wait(std::move(injecting)));
    QTRY_COMPARE(window.text, QStringLiteral("слово "));
    if (answers) {
      const QMimeData* after = clipboard.mimeData();
      QCOMPARE(after->text(), QStringLiteral("чужой буфер"));
      QCOMPARE(after->data(QStringLiteral("text/html")), QByteArrayLiteral("<b>чужой</b>"));
      QCOMPARE(after->data(QStringLiteral("image/png")), picture);
      QCOMPARE(log.lines(), QStringList{"✅ [TextInjector] Text injected (5 chars), clipboard restored"});
    } else {
      QCOMPARE(clipboard.text(), QStringLiteral("слово "));
      QCOMPARE(log.lines(), QStringList{"✅ [TextInjector] Text injected (5 chars); the clipboard's earlier content "
                                        "could not be read, it holds the text now"});
    }
  }

  // A keystroke sent when no application window has the keyboard reaches
  // nobody who asked for it: the text then stays on the clipboard, which is
  // not put back, and the injection reports the failure. Every window
  // minimised leaves the focus on None, PointerRoot, the root (the keys then
  // go to whatever lies under the pointer), a window manager's own
  // override-redirect window, or the desktop's icons or a panel, which take
  // keys too; a window that takes no input is no target either. The focused
  // client window, also one of the "globally active" kind (input false, but
  // WM_TAKE_FOCUS), is the control.
  void pastesOnlyWhereAWindowHasTheKeyboard_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("pointerOverWindow");
    QTest::addColumn<QString>("refusal");  // empty: pasted
    const QString noWindow = QStringLiteral("no window has the keyboard");
    const QString followsPointer = QStringLiteral("no window holds the keyboard's focus, it follows the pointer");
    QTest::newRow("none") << "none" << true << noWindow;
    QTest::newRow("pointer root, pointer over no window") << "pointer root" << false << noWindow;
    QTest::newRow("pointer root, pointer over a window") << "pointer root" << true << followsPointer;
    QTest::newRow("the root, pointer over no window") << "root" << false << noWindow;
    QTest::newRow("the root, pointer over a window") << "root" << true << followsPointer;
    QTest::newRow("a window no client owns") << "override-redirect" << true << noWindow;
    QTest::newRow("the desktop's icons")
        << "desktop" << true << QStringLiteral("the keyboard is on the desktop, not in an application's window");
    QTest::newRow("a panel") << "dock" << true << QStringLiteral("the keyboard is on a panel, not in an application's window");
    QTest::newRow("a window that takes no input")
        << "no input" << true << QStringLiteral("the window with the keyboard takes no input");
    QTest::newRow("a window that takes the focus itself") << "takes focus" << true << QString();
    QTest::newRow("a normal window listed before a dock") << "normal, dock" << true << QString();
    QTest::newRow("a client window") << "client" << true << QString();
  }
  void pastesOnlyWhereAWindowHasTheKeyboard() {
    QFETCH(QString, focus);
    QFETCH(bool, pointerOverWindow);
    QFETCH(QString, refusal);
    if (!X11Keyboard::unavailableReason().isEmpty()) QSKIP("needs an X11 display (run through scripts/with-xvfb)");
    PasteTarget window;
    window.setGeometry(100, 100, 200, 100);
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The window manager's helper window: on screen, override-redirect.
    PasteTarget helper;
    helper.setFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    helper.setGeometry(-100, -100, 1, 1);
    helper.show();
    QVERIFY(QTest::qWaitForWindowExposed(&helper));

    const auto id = xcb_window_t(window.winId());
    auto setAtoms = [id](const char* property, QList<const char*> names) {
      QList<xcb_atom_t> atoms;
      for (const char* name : names) atoms << atom(name);
      xcb_change_property(xcb(), XCB_PROP_MODE_REPLACE, id, atom(property), XCB_ATOM_ATOM, 32, quint32(atoms.size()),
                          atoms.constData());
    };
    if (focus == QLatin1String("desktop")) setAtoms("_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
    if (focus == QLatin1String("dock")) setAtoms("_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    if (focus == QLatin1String("normal, dock"))
      setAtoms("_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DOCK"});
    if (focus == QLatin1String("no input") || focus == QLatin1String("takes focus")) {
      // WM_HINTS with InputHint set and input false.
      const quint32 hints[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
      xcb_change_property(xcb(), XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
      const xcb_atom_t protocols[] = {atom(focus == QLatin1String("no input") ? "WM_DELETE_WINDOW" : "WM_TAKE_FOCUS")};
      xcb_change_property(xcb(), XCB_PROP_MODE_REPLACE, id, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, protocols);
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb())).data->root;
    // Over the window, or in a corner far from every window.
    const QPoint pointer = pointerOverWindow ? window.geometry().center() : QPoint(1590, 990);
    xcb_warp_pointer(xcb(), XCB_NONE, root, 0, 0, 0, 0, qint16(pointer.x()), qint16(pointer.y()));
    if (focus == QLatin1String("none")) setInputFocus(XCB_NONE);
    else if (focus == QLatin1String("pointer root")) setInputFocus(XCB_INPUT_FOCUS_POINTER_ROOT);
    else if (focus == QLatin1String("root")) setInputFocus(root);
    else if (focus == QLatin1String("override-redirect")) setInputFocus(xcb_window_t(helper.winId()));
    else setInputFocus(id);

    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setText(QStringLiteral("мой буфер"));
    X11Keyboard keyboard;
    TextInjector injector(Clock::system(), keyboard, clipboard);
    test::LogCapture log;
    QCOMPARE(test::wait(injector.inject(QStringLiteral("сорок символов"))), refusal.isEmpty());
    if (refusal.isEmpty()) {
      QTRY_COMPARE(window.text, QStringLiteral("сорок символов "));
      QCOMPARE(clipboard.text(), QStringLiteral("мой буфер"));
      return;
    }
    QCOMPARE(clipboard.text(), QStringLiteral("сорок символов "));
    QCOMPARE(log.lines(), (QStringList{QStringLiteral("❌ [X11Keyboard] Paste not sent: ") + refusal,
                                       "❌ [TextInjector] Paste keystroke not sent (14 chars), text left on the clipboard"}));
    // A key typed into the window after the refusal arrives after any paste
    // that went out before it.
    setInputFocus(id);
    const int presses = window.presses;
    QVERIFY(keyboard.sendKey(XK_Escape));
    QTRY_VERIFY(window.presses > presses);
    QVERIFY(window.text.isEmpty() && helper.text.isEmpty());
  }
};

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  TestTextInjector test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_text_injector.moc"
