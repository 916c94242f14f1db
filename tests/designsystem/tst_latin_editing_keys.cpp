// The editing shortcuts on a layout without Latin letters: real key presses
// typed through XTest on a private X server switched to a Russian-only layout,
// into a real window's text fields.
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdlib>
#include <memory>

#include "support/TestSupport.h"
#include "designsystem/LatinEditingKeys.h"
#include "XTestTyping.h"


using zorva::design::LatinEditingKeys;

namespace {

// XKB keycodes of a PC keyboard: Control_L and the keys that carry a, c, v, x,
// z and the comma on a US layout (ф, с, м, ч, я and б on a Russian one).
constexpr unsigned kControl = 37, kA = 38, kC = 54, kV = 55, kX = 53, kZ = 52, kComma = 59;

const char* kWindowQml = R"(
import QtQuick
Window {
    width: 400; height: 200; visible: true
    property alias line: line
    property alias area: area
    Column {
        TextInput { id: line; width: 400; height: 40 }
        TextEdit { id: area; width: 400; height: 120 }
    }
}
)";

}  // namespace

class LatinEditingKeysTest : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<XTestTyping> keys_;
  QQmlEngine engine_;
  std::unique_ptr<LatinEditingKeys> latin_;
  std::unique_ptr<QObject> root_;

  QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(root_.get()); }

  // Ctrl held over one key, as the user's fingers do it.
  void typeWithControl(unsigned keyCode) { keys_->typeWith(kControl, keyCode); }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs a real X server");
    keys_ = std::make_unique<XTestTyping>();
    QVERIFY(keys_->isOpen());
    latin_ = std::make_unique<LatinEditingKeys>();
    QQmlComponent component(&engine_);
    component.setData(kWindowQml, QUrl());
    root_.reset(component.create());
    QVERIFY2(root_, qPrintable(component.errorString()));
    window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window()));
  }

  void cleanupTestCase() {
    root_.reset();
    keys_.reset();
  }

  void latinKeyFor_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<int>("expected");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("russian ctrl+м is ctrl+v") << 0x41C << ctrl << quint32(kV) << int(Qt::Key_V);
    QTest::newRow("russian ctrl+shift+я is ctrl+shift+z") << 0x42F << int(ctrl | Qt::ShiftModifier) << quint32(kZ)
                                                          << int(Qt::Key_Z);
    QTest::newRow("russian ctrl+б is ctrl+comma") << 0x411 << ctrl << quint32(kComma) << int(Qt::Key_Comma);
    QTest::newRow("latin layouts keep their own key") << int(Qt::Key_Y) << ctrl << quint32(kZ) << 0;
    QTest::newRow("without ctrl the letter is typed") << 0x41C << 0 << quint32(kV) << 0;
    QTest::newRow("no scan code, no place") << 0x41C << ctrl << quint32(0) << 0;
    QTest::newRow("function keys are the same everywhere") << int(Qt::Key_F5) << ctrl << quint32(71) << 0;
    QTest::newRow("a digit key is left alone") << 0x2116 << ctrl << quint32(12) << 0;
  }
  void latinKeyFor() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(quint32, scanCode);
    QFETCH(int, expected);
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), scanCode, 0, 0, QString());
    QCOMPARE(LatinEditingKeys::latinKeyFor(event), expected);
  }

  // A press that reaches the app as Ctrl with the layout's Cyrillic letter
  // (where the platform finds no Latin key for it): the field still pastes,
  // selects and copies, by the key's place.
  void cyrillicPressesEdit() {
    auto* field = root_->property("line").value<QQuickItem*>();
    field->setProperty("text", QString());
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("по месту клавиши"));
    const auto press = [&](int key, quint32 scanCode, const QString& text) {
      for (QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::ControlModifier, scanCode, 0, 0, text);
        QGuiApplication::sendEvent(type == QEvent::ShortcutOverride ? static_cast<QObject*>(field) : window(), &event);
      }
    };
    press(0x41C, kV, QStringLiteral("м"));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("по месту клавиши"));
    press(0x424, kA, QStringLiteral("ф"));
    QTRY_COMPARE(field->property("selectedText").toString(), QStringLiteral("по месту клавиши"));
    clipboard->setText(QStringLiteral("старое"));
    press(0x421, kC, QStringLiteral("с"));
    QTRY_COMPARE(clipboard->text(), QStringLiteral("по месту клавиши"));
  }

  // Paste, select all, copy, cut and undo in a one-line field and in a
  // multi-line one, each typed on the Russian layout's keys.
  void editingShortcutsOnRussianLayout_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("one line") << QStringLiteral("line");
    QTest::newRow("many lines") << QStringLiteral("area");
  }
  void editingShortcutsOnRussianLayout() {
    QFETCH(QString, field);
    auto* item = root_->property(field.toUtf8()).value<QQuickItem*>();
    QVERIFY(item);
    item->setProperty("text", QString());
    item->forceActiveFocus();
    QTRY_VERIFY(item->hasActiveFocus());
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString pasted = QStringLiteral("вставка %1").arg(field);
    clipboard->setText(pasted);

    typeWithControl(kV);
    QTRY_COMPARE(item->property("text").toString(), pasted);

    typeWithControl(kA);
    QTRY_COMPARE(item->property("selectedText").toString(), pasted);

    clipboard->setText(QStringLiteral("старое"));
    typeWithControl(kC);
    QTRY_COMPARE(clipboard->text(), pasted);

    clipboard->setText(QStringLiteral("старое"));
    typeWithControl(kX);
    QTRY_COMPARE(item->property("text").toString(), QString());
    QTRY_COMPARE(clipboard->text(), pasted);

    typeWithControl(kZ);
    QTRY_COMPARE(item->property("text").toString(), pasted);
  }
};

// The layout is set before the application reads the keyboard's map.
int main(int argc, char** argv) {
  zorva::test::isolateUserFolders();
  if (std::system("setxkbmap ru") != 0) return 1;
  QGuiApplication app(argc, argv);
  LatinEditingKeysTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return zorva::test::runTests(test, argc, argv);
}
#include "tst_latin_editing_keys.moc"
