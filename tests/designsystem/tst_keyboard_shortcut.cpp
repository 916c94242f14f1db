// The application-wide shortcut catcher: synthetic key events sent to a
// window whose text field has the focus.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "support/TestSupport.h"
#include "designsystem/KeyboardShortcutFilter.h"

// Sends hand-built key events to a real window and checks two results of each press: whether the
// shortcut's action ran, and whether the key still arrived at the focused text field. Both the C++
// filter and its QML wrapper are tested this way. One window, created in initTestCase(), serves
// the whole run, so the field's text, its last key and the QML fired count carry over between
// tests, and a test resets what it compares. The plugin import comes first because a statically
// linked QML module has to be referenced before the engine can load it.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

using zorva::design::KeyboardShortcutFilter;

namespace {

// XKB keycodes of a US keyboard.
constexpr quint32 kScanK = 45, kScanU = 30, kScanM = 58, kScan1 = 10;

// The Keys handler runs before the TextInput's own key handling. It notes the key and leaves the
// event unaccepted, so the letter is still typed. The Ctrl+U shortcut stays in place for the whole
// run, which is why the filter tests use other keys or add Shift.
const char* kWindowQml = R"(
import QtQuick
import Zorva.Ui
Window {
    width: 300; height: 100; visible: true
    property int fired: 0
    property int lastKey: 0
    property alias field: field
    property alias shortcut: shortcut
    TextInput {
        id: field
        anchors.fill: parent
        focus: true
        Keys.onPressed: (event) => { lastKey = event.key; event.accepted = false }
    }
    KeyboardShortcut { id: shortcut; key: "u"; modifiers: ["command"]; onActivated: fired++ }
}
)";

}  // namespace

class KeyboardShortcutTest : public QObject {
  Q_OBJECT
 private:
  QQmlEngine engine_;
  // Declared after engine_, so it is destroyed first: objects made by a QML engine must not
  // outlive it.
  std::unique_ptr<QObject> root_;
  QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(root_.get()); }
  QObject* field() const { return root_->property("field").value<QObject*>(); }

  // Sends one key press as a keyboard would; true when it reached the text field.
  bool press(int key, Qt::KeyboardModifiers mods, quint32 scan, const QString& text, quint32 nativeMods = 0) {
    // Clears the previous press. Without this, a swallowed Ctrl+U right after one that reached the
    // field would find the old key still stored and count as delivered.
    root_->setProperty("lastKey", 0);
    QKeyEvent ev(QEvent::KeyPress, key, mods, scan, 0, nativeMods, text);
    // sendEvent() delivers synchronously, so lastKey can be read without spinning the event loop.
    // The window passes the key to its active focus item.
    QGuiApplication::sendEvent(window(), &ev);
    QKeyEvent release(QEvent::KeyRelease, key, mods, scan, 0, nativeMods, text);
    QGuiApplication::sendEvent(window(), &release);
    return root_->property("lastKey").toInt() == key;
  }

 private Q_SLOTS:
  void initTestCase();
  void cleanupTestCase() { root_.reset(); }
  void matching_data();
  void matching();
  void typingStillReachesTheField();
  void qmlShortcutFollowsVisibilityAndKeepsItsFirstKey();
  void replacingTheAction();
  void lettersAndModifierNames();
};

void KeyboardShortcutTest::initTestCase() {
  // Has to precede setData(), which compiles the QML and resolves its import of Zorva.Ui.
  engine_.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine_);
  component.setData(kWindowQml, QUrl(QStringLiteral("qrc:/tst/ShortcutWindow.qml")));
  root_.reset(component.create());
  QVERIFY2(root_, qPrintable(component.errorString()));
  QVERIFY(QTest::qWaitForWindowExposed(window()));
  window()->requestActivate();
  // Key events go to the item with active focus, and window activation is asynchronous. Starting
  // earlier could make an undelivered press look like a caught one.
  QVERIFY(zorva::test::spinUntil([&] { return field()->property("activeFocus").toBool(); }));
}

void KeyboardShortcutTest::matching_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QStringList>("modifiers");
  QTest::addColumn<int>("eventKey");
  QTest::addColumn<int>("eventMods");
  QTest::addColumn<quint32>("scan");
  QTest::addColumn<QString>("text");
  QTest::addColumn<quint32>("nativeMods");
  QTest::addColumn<bool>("fires");
  const QStringList cmd{"command"}, cmdShift{"command", "shift"};
  const int ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  // Streamed values must have exactly the column's type, hence the int() casts and the 0u
  // literals; matching() turns the int back into modifier flags.
  QTest::newRow("ctrl+k") << "k" << cmd << int(Qt::Key_K) << ctrl << kScanK << "k" << 0u << true;
  QTest::newRow("upper-case key name") << "K" << cmd << int(Qt::Key_K) << ctrl << kScanK << "k" << 0u << true;
  // The text is "K" but Shift is not among the modifiers, so the shortcut must fire: neither the
  // text's case nor the native modifiers count.
  QTest::newRow("caps lock on") << "k" << cmd << int(Qt::Key_K) << ctrl << kScanK << "K" << (0x2u | 0x4u) << true;
  QTest::newRow("extra shift") << "k" << cmd << int(Qt::Key_K) << ctrlShift << kScanK << "K" << 0u << false;
  QTest::newRow("no modifier") << "k" << cmd << int(Qt::Key_K) << 0 << kScanK << "k" << 0u << false;
  QTest::newRow("alt instead") << "k" << cmd << int(Qt::Key_K) << int(Qt::AltModifier) << kScanK << "k" << 0u << false;
  QTest::newRow("other key") << "k" << cmd << int(Qt::Key_J) << ctrl << 44u << "j" << 0u << false;
  // Key 0x41B is the Cyrillic Л, which does not equal Key_K; scan code 45 is what makes it match.
  QTest::newRow("russian layout, same key") << "k" << cmd << 0x41B << ctrl << kScanK << "л" << 0u << true;
  QTest::newRow("russian layout, other key") << "k" << cmd << 0x41E << ctrl << 38u << "о" << 0u << false;
  QTest::newRow("keypad flag ignored") << "k" << cmd << int(Qt::Key_K) << int(ctrl | Qt::KeypadModifier) << kScanK
                                       << "k" << 0u << true;
  QTest::newRow("command+shift") << "m" << cmdShift << int(Qt::Key_M) << ctrlShift << kScanM << "M" << 0u << true;
  QTest::newRow("command+shift, shift missing") << "m" << cmdShift << int(Qt::Key_M) << ctrl << kScanM << "m" << 0u
                                                << false;
  // Key and scan code both fit the event, yet a name that is not a single Latin letter has no
  // physical key, so nothing can match.
  QTest::newRow("digit key never fires") << "1" << cmd << int(Qt::Key_1) << ctrl << kScan1 << "1" << 0u << false;
  QTest::newRow("word never fires") << "kk" << cmd << int(Qt::Key_K) << ctrl << kScanK << "k" << 0u << false;
  QTest::newRow("cyrillic key name never fires") << "л" << cmd << 0x41B << ctrl << kScanK << "л" << 0u << false;
  // With scan code 0 there is no place to compare, so Key_K itself has to decide.
  QTest::newRow("synthesized event without scan code") << "k" << cmd << int(Qt::Key_K) << ctrl << 0u << "k" << 0u
                                                       << true;
}

void KeyboardShortcutTest::matching() {
  QFETCH(QString, key);
  QFETCH(QStringList, modifiers);
  QFETCH(int, eventKey);
  QFETCH(int, eventMods);
  QFETCH(quint32, scan);
  QFETCH(QString, text);
  QFETCH(quint32, nativeMods);
  QFETCH(bool, fires);

  // Declared before the filter, whose action holds a reference to it, so the counter outlives the
  // filter.
  int calls = 0;
  KeyboardShortcutFilter filter;
  filter.install([&] { ++calls; }, key, KeyboardShortcutFilter::modifiersFromNames(modifiers));
  const bool reached = press(eventKey, Qt::KeyboardModifiers(eventMods), scan, text, nativeMods);
  QCOMPARE(calls, fires ? 1 : 0);
  // A caught press is swallowed; every other one reaches the focused field.
  QCOMPARE(reached, !fires);
}

void KeyboardShortcutTest::typingStillReachesTheField() {
  KeyboardShortcutFilter filter;
  int calls = 0;
  filter.install([&] { ++calls; }, QStringLiteral("k"), Qt::ControlModifier);
  // Rows of matching() such as "no modifier" have already typed into this same field.
  field()->setProperty("text", QString());
  QVERIFY(press(Qt::Key_K, Qt::NoModifier, kScanK, QStringLiteral("k")));
  QVERIFY(press(0x41B, Qt::NoModifier, kScanK, QStringLiteral("л")));
  QCOMPARE(field()->property("text").toString(), QStringLiteral("kл"));
  QVERIFY(!press(Qt::Key_K, Qt::ControlModifier, kScanK, QStringLiteral("k")));
  QCOMPARE(field()->property("text").toString(), QStringLiteral("kл"));
  QCOMPARE(calls, 1);
  filter.uninstall();
  // The same press that was swallowed above now arrives, and the count stays at 1.
  QVERIFY(press(Qt::Key_K, Qt::ControlModifier, kScanK, QStringLiteral("k")));
  QCOMPARE(calls, 1);
}

void KeyboardShortcutTest::qmlShortcutFollowsVisibilityAndKeepsItsFirstKey() {
  auto* shortcut = root_->property("shortcut").value<QQuickItem*>();
  QVERIFY(shortcut);
  QVERIFY(shortcut->property("active").toBool());
  // The count then runs 1 for the first press, 2 after the key change, still 2 while hidden, and 3
  // once shown again.
  root_->setProperty("fired", 0);

  QVERIFY(!press(Qt::Key_U, Qt::ControlModifier, kScanU, QStringLiteral("u")));
  QCOMPARE(root_->property("fired").toInt(), 1);

  // Another key later has no effect: the first key and modifiers stay.
  shortcut->setProperty("key", QStringLiteral("k"));
  QVERIFY(press(Qt::Key_K, Qt::ControlModifier, kScanK, QStringLiteral("k")));
  QVERIFY(!press(Qt::Key_U, Qt::ControlModifier, kScanU, QStringLiteral("u")));
  QCOMPARE(root_->property("fired").toInt(), 2);

  // Off screen the press reaches the focused field; back on, it is caught again.
  shortcut->setVisible(false);
  QVERIFY(!shortcut->property("active").toBool());
  QVERIFY(press(Qt::Key_U, Qt::ControlModifier, kScanU, QStringLiteral("u")));
  QCOMPARE(root_->property("fired").toInt(), 2);
  shortcut->setVisible(true);
  QVERIFY(!press(Qt::Key_U, Qt::ControlModifier, kScanU, QStringLiteral("u")));
  QCOMPARE(root_->property("fired").toInt(), 3);
}

void KeyboardShortcutTest::replacingTheAction() {
  KeyboardShortcutFilter filter;
  int first = 0, second = 0;
  filter.install([&] { ++first; }, QStringLiteral("u"), Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(!press(Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier, kScanU, QStringLiteral("U")));
  // Only the action changes. The same Ctrl+Shift+U is still caught, now raising second while first
  // stays at 1.
  filter.setAction([&] { ++second; });
  QVERIFY(!press(Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier, kScanU, QStringLiteral("U")));
  QCOMPARE(first, 1);
  QCOMPARE(second, 1);
}

void KeyboardShortcutTest::lettersAndModifierNames() {
  // The results are XKB keycodes, the same numbering as the scan codes sent above. Case is
  // ignored, and an empty optional means the name can't be used.
  QCOMPARE(KeyboardShortcutFilter::physicalKeyCode("a"), std::optional<quint32>(38));
  QCOMPARE(KeyboardShortcutFilter::physicalKeyCode("Z"), std::optional<quint32>(52));
  QCOMPARE(KeyboardShortcutFilter::physicalKeyCode("q"), std::optional<quint32>(24));
  QVERIFY(!KeyboardShortcutFilter::physicalKeyCode(""));
  QVERIFY(!KeyboardShortcutFilter::physicalKeyCode("1"));
  QVERIFY(!KeyboardShortcutFilter::physicalKeyCode("ab"));
  QVERIFY(!KeyboardShortcutFilter::physicalKeyCode("é"));
  // Five names yield four flags. Comparing the union doesn't show which name gives which flag; the
  // rows of matching() tie "command" to Ctrl and "shift" to Shift.
  QCOMPARE(KeyboardShortcutFilter::modifiersFromNames({"command", "shift", "option", "control", "function"}),
           Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
}

ZORVA_GUI_TEST_MAIN(KeyboardShortcutTest)
#include "tst_keyboard_shortcut.moc"
