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
};

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  TestTextInjector test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_text_injector.moc"
