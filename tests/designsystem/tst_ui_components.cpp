// The Zorva.Ui components, loaded offscreen: buttons, PIN box, change
// observer, palette binding, icons, input and avatar; and the check that
// every symbol name the project's QML uses has a drawing.
#include <QDesktopServices>
#include <QKeySequence>
#include <QDirIterator>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "support/TestSupport.h"
#include "designsystem/IconNames.h"
#include "designsystem/Palette.h"
#include "platform/Appearance.h"
#include "platform/LinkOpener.h"
#include "platform/NotificationCenter.h"
#include "support/QuickTestSupport.h"

// Loads snippets of QML into a real window, reads component properties from C++ and sends mouse
// and key events to check their behaviour. load() wraps a snippet and hands back the window, whose
// properties serve as counters and probes; win() and item() then reach into it. The QML engine,
// the forced colour scheme and the desktop link handlers outlive a single test, so a test that
// changes the scheme or a handler puts it back at its end. The last part turns from live
// components to the project's QML sources and to the link failure notice.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

namespace {

// The snippet lands directly inside the Window, so a property declared in it becomes a property of
// the root object and can be read with root->property(). The 600 by 300 size bounds the mouse
// coordinates used in the tests.
QString qml(const QString& body) {
  return QStringLiteral("import QtQuick\nimport QtQuick.Layouts\nimport Zorva.Ui\nWindow { width: 600; height: 300; visible: true\n%1\n}\n")
      .arg(body);
}

// QDesktopServices delivers a link by calling a slot by name on a QObject, which is why a class
// with a public slot is needed here rather than a lambda.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public Q_SLOTS:
  void handle(const QUrl& url) { urls << url; }
};

// Repeater delegates are visual children only, so search the item tree.
QQuickItem* findItem(QQuickItem* from, const QString& name) {
  // Depth first: a child is tested before its own subtree, and the first match wins. The starting
  // item itself is not considered, and no match gives null.
  for (QQuickItem* child : from->childItems()) {
    if (child->objectName() == name) return child;
    if (auto* found = findItem(child, name)) return found;
  }
  return nullptr;
}

void typeText(QWindow* window, const QString& text) {
  // The key code comes from the upper-case character while the event text keeps the case: "y" is
  // sent as Key_Y with text "y". Qt's codes for ASCII letters and digits equal their character
  // codes, so the cast holds for them.
  for (QChar c : text) QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c), {});
}

}  // namespace

// One engine serves all the tests, so QML singletons and their state are shared, while the loaded
// windows are separate for each load().
class UiComponentsTest : public QObject {
  Q_OBJECT
 private:
  QQmlEngine engine_;

  // The caller owns the window, and it is destroyed when the unique_ptr leaves scope, also when a
  // failed check returns early. On a QML error the result is null and the reason is logged, so
  // tests verify root before using it.
  std::unique_ptr<QObject> load(const QString& body) {
    QQmlComponent component(&engine_);
    component.setData(qml(body).toUtf8(), QUrl(QStringLiteral("qrc:/tst/Component.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root) qWarning().noquote() << component.errorString();
    return root;
  }
  static QQuickWindow* win(const std::unique_ptr<QObject>& root) { return qobject_cast<QQuickWindow*>(root.get()); }
  // Searches the QObject tree, which covers items written in the snippet. Items made by a Repeater
  // need findItem() instead.
  static QQuickItem* item(const std::unique_ptr<QObject>& root, const char* name) {
    return root->findChild<QQuickItem*>(QString::fromLatin1(name));
  }

 private Q_SLOTS:
  void initTestCase() {
    // The import path must be in place before the first load(), since the snippets import
    // Zorva.Ui.
    engine_.addImportPath(QStringLiteral("qrc:/"));
    zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::Light);
  }
  void disabledButtonDoesNotEmitClicked();
  void buttonVariants();
  void pinBoxMarksActiveCellOnlyWhileFocused();
  void pinBoxTruncatesByCharacter();
  void changeObserverSkipsInitialValue();
  void paletteFollowsAppearance();
  void appIconSizes();
  void inputBoxFollowsFocus();
  void avatarInitials();
  void effects();
  void marginsAndLinks();
  void keyboardFocusRingsAndReturn();
  void menuShortcutTexts();
  void roundedImagePaints();
  void everyUsedSymbolHasADrawing();
  void aLinkTheDesktopCannotOpenIsToldInItsWindow_data();
  void aLinkTheDesktopCannotOpenIsToldInItsWindow();
};

void UiComponentsTest::disabledButtonDoesNotEmitClicked() {
  auto root = load(QStringLiteral(R"(
    property int clicks: 0
    property alias button: button
    ZorvaButton { id: button; objectName: "button"; width: 300; title: "Войти"; iconName: "arrow.right"; isDisabled: true; onClicked: clicks++ }
  )"));
  QVERIFY(root);
  QVERIFY(QTest::qWaitForWindowExposed(win(root)));
  auto* button = item(root, "button");
  QCOMPARE(button->height(), 50.0);
  QCOMPARE(button->opacity(), 0.6);
  // The button is 300 wide and 50 high, so (150, 25) is its middle, turned into window coordinates
  // for the mouse event.
  const QPoint centre = button->mapToScene(QPointF(150, 25)).toPoint();
  QTest::mouseClick(win(root), Qt::LeftButton, {}, centre);
  QCOMPARE(root->property("clicks").toInt(), 0);
  QVERIFY(!button->property("pressed").toBool());

  // The same point is clicked again after enabling. The count going from 0 to 1 shows that the
  // first click was ignored because of isDisabled and not because it missed the button.
  button->setProperty("isDisabled", false);
  QCOMPARE(button->opacity(), 1.0);
  QTest::mouseClick(win(root), Qt::LeftButton, {}, centre);
  QCOMPARE(root->property("clicks").toInt(), 1);
}

// The three buttons overlap at the window's origin, which does no harm because only their
// properties are read and nothing is clicked.
void UiComponentsTest::buttonVariants() {
  auto root = load(QStringLiteral(R"(
    ZorvaButton { objectName: "primary"; title: "A"; variant: "primary" }
    ZorvaButton { objectName: "secondary"; title: "B"; variant: "secondary" }
    ZorvaButton { objectName: "ghost"; title: "C"; variant: "ghost" }
  )"));
  QVERIFY(root);
  // Reads the property afresh on each call, so the same lambda sees the new colours after the
  // scheme changes.
  auto colour = [&](const char* name) { return item(root, name)->property("foregroundColor").value<QColor>(); };
  QCOMPARE(colour("primary"), QColor(Qt::black));
  QCOMPARE(colour("secondary"), QColor(Qt::black));  // textPrimary in light
  QCOMPARE(colour("ghost").name(), QStringLiteral("#6b7280"));
  QVERIFY(item(root, "primary")->property("scalesWhenPressed").toBool());
  QVERIFY(!item(root, "secondary")->property("scalesWhenPressed").toBool());

  // The buttons are not reloaded: their colour bindings have to follow the scheme while they
  // exist.
  zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::Dark);
  QCOMPARE(colour("primary"), QColor(Qt::black));  // black in both appearances
  QCOMPARE(colour("secondary").name(), QStringLiteral("#e0e0e0"));
  // No per-test setup resets the scheme, and later tests compare against light colours.
  zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::Light);
}

void UiComponentsTest::pinBoxMarksActiveCellOnlyWhileFocused() {
  auto root = load(QStringLiteral(R"(
    PinCodeView { id: pin; objectName: "pin"; code: "12" }
    TextInput { objectName: "other"; y: 100; width: 100; height: 20 }
  )"));
  QVERIFY(root);
  QVERIFY(QTest::qWaitForWindowExposed(win(root)));
  // Key focus reaches an item only in the active window, so activation comes before the wait for
  // isFocused.
  win(root)->requestActivate();
  auto* pin = item(root, "pin");
  QVERIFY(zorva::test::spinUntil([&] { return pin->property("isFocused").toBool(); }));  // takes focus when shown
  // The active cell is the next one to fill: a code of two characters occupies cells 0 and 1 and
  // leaves index 2.
  QCOMPARE(pin->property("activeIndex").toInt(), 2);
  // The cells are looked up by walking the visual tree. A cell that is not found counts as
  // inactive, so the true result for cell 2 is what proves the lookup works.
  auto boxActive = [&](int i) {
    auto* box = findItem(pin, QStringLiteral("pinBox%1").arg(i));
    return box && box->property("isActive").toBool();
  };
  QVERIFY(!boxActive(0) && !boxActive(1) && boxActive(2) && !boxActive(3));

  item(root, "other")->forceActiveFocus();
  QVERIFY(!pin->property("isFocused").toBool());
  // Without focus there is no active cell, shown as -1 although two cells are still empty.
  QCOMPARE(pin->property("activeIndex").toInt(), -1);
  QVERIFY(!boxActive(2));

  // Typing while focused goes into the code.
  pin->setProperty("code", QString());
  // Focus is on the other field at this point, so hiding and showing the box has to win it back.
  pin->setVisible(false);
  pin->setVisible(true);  // shown again: focus returns
  QVERIFY(zorva::test::spinUntil([&] { return pin->property("isFocused").toBool(); }));
  // The code was emptied above, so the next cell to fill is the first.
  QCOMPARE(pin->property("activeIndex").toInt(), 0);
  typeText(win(root), QStringLiteral("98"));
  QCOMPARE(pin->property("code").toString(), QStringLiteral("98"));
}

void UiComponentsTest::pinBoxTruncatesByCharacter() {
  // Covers two limits: a code longer than the box, and a box with no cells at all.
  auto root = load(QStringLiteral(R"(
    PinCodeView { objectName: "pin"; code: "123456" }
    PinCodeView { objectName: "zero"; length: 0; code: "12" }
  )"));
  QVERIFY(root);
  auto* pin = item(root, "pin");
  QCOMPARE(pin->property("code").toString(), QStringLiteral("1234"));  // a long initial code is cut too
  QCOMPARE(pin->property("activeIndex").toInt(), -1);                  // full: no box is active
  pin->setProperty("code", QStringLiteral("ab"));
  QCOMPARE(pin->property("code").toString(), QStringLiteral("ab"));  // no digit filter
  pin->setProperty("code", QStringLiteral("👨‍👩‍👧ёж12"));
  // The family emoji is eight UTF-16 units but one character to the user. The input is therefore
  // five characters, emoji, ё, ж, 1 and 2, and the cut to four drops only the 2. Counting UTF-16
  // units would have split the emoji.
  QCOMPARE(pin->property("code").toString(), QStringLiteral("👨‍👩‍👧ёж1"));
  QCOMPARE(pin->property("characters").toStringList().size(), 4);
  QCOMPARE(item(root, "zero")->property("code").toString(), QString());
  // Four cells are numbered 0 to 3, so pinBox3 exists and pinBox4 does not; with a length of zero
  // even pinBox0 is absent.
  QVERIFY(findItem(pin, QStringLiteral("pinBox3")));
  QVERIFY(!findItem(pin, QStringLiteral("pinBox4")));
  QVERIFY(!findItem(item(root, "zero"), QStringLiteral("pinBox0")));
}

// The observer's handler appends each reported value to seen, so both the number and the order of
// the calls can be checked.
void UiComponentsTest::changeObserverSkipsInitialValue() {
  auto root = load(QStringLiteral(R"(
    property string observed: "A"
    property var seen: []
    ChangeObserver { value: observed; onPerform: (v) => { seen = seen.concat([v]) } }
  )"));
  QVERIFY(root);
  QCOMPARE(root->property("seen").toList().size(), 0);
  root->setProperty("observed", QStringLiteral("B"));
  // Assigning the same value raises no change, so three assignments leave two entries, B and C.
  root->setProperty("observed", QStringLiteral("B"));
  root->setProperty("observed", QStringLiteral("C"));
  const QVariantList seen = root->property("seen").toList();
  QCOMPARE(seen.size(), 2);
  QCOMPARE(seen.at(0).toString(), QStringLiteral("B"));
  QCOMPARE(seen.at(1).toString(), QStringLiteral("C"));
}

void UiComponentsTest::paletteFollowsAppearance() {
  // Each root property is a binding to the palette, which makes it a probe: it has to take a new
  // value when the scheme changes, with no reload.
  auto root = load(QStringLiteral(R"(
    property color bg: ZorvaColor.background
    property color tint: ZorvaColor.withOpacity(ZorvaColor.glassTintActive, 0.2)
    property color local: ZorvaColor.adaptive("#112233", "#445566")
    property bool dark: Appearance.dark
  )"));
  QVERIFY(root);
  QCOMPARE(root->property("bg").value<QColor>().name(), QStringLiteral("#ffffff"));
  QCOMPARE(root->property("local").value<QColor>().name(), QStringLiteral("#112233"));
  root->setProperty("dummy", 0);
  QQmlEngine::setObjectOwnership(root.get(), QQmlEngine::CppOwnership);

  zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::Dark);
  QVERIFY(root->property("dark").toBool());
  QCOMPARE(root->property("bg").value<QColor>().name(), QStringLiteral("#181818"));
  QCOMPARE(root->property("local").value<QColor>().name(), QStringLiteral("#445566"));
  const QColor tint = root->property("tint").value<QColor>();
  // rgb() leaves alpha out, so the base colour is compared here and the opacity on its own below.
  QCOMPARE(tint.rgb(), QColor(Qt::white).rgb());
  // The requested opacity 0.2 comes out as 0.02, because withOpacity scales the alpha that the
  // colour already has instead of replacing it. The tolerance is a little over half an 8-bit alpha
  // step, about 0.002, so rounding passes.
  QVERIFY(qAbs(tint.alphaF() - 0.02) < 0.003);
  zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::Light);
  QCOMPARE(root->property("bg").value<QColor>().name(), QStringLiteral("#ffffff"));
}

void UiComponentsTest::appIconSizes() {
  auto root = load(QStringLiteral(R"(
    AppIcon { objectName: "member"; systemName: "arrow.up.circle.fill" }
    AppIcon { objectName: "symbol"; systemName: "paperplane.fill"; size: 20 }
    AppIcon { objectName: "raw"; systemName: "Book" }
    ZorvaIcon { objectName: "direct"; name: "AddMember" }
    ZorvaIcon { objectName: "wrongCase"; name: "addMember" }
    ZorvaIcon { objectName: "asset"; name: "FileCode" }
    ZorvaIcon { objectName: "ownColours"; name: "geminiIcon" }
  )"));
  QVERIFY(root);
  // No size is given for this one, so 20 is the default width.
  QCOMPARE(item(root, "member")->width(), 20.0);
  QVERIFY(item(root, "member")->property("isMember").toBool());
  // 0.75 × 20 gives 15, whereas a member name keeps the full size.
  QCOMPARE(item(root, "symbol")->width(), 15.0);  // a plain symbol is sized as 0.75 × size text
  QVERIFY(item(root, "symbol")->property("hasDrawing").toBool());
  QVERIFY(!item(root, "raw")->property("isMember").toBool());  // a raw value is not a symbol name
  QVERIFY(!item(root, "raw")->property("hasDrawing").toBool());
  QCOMPARE(item(root, "direct")->width(), 24.0);
  QVERIFY(item(root, "direct")->property("hasDrawing").toBool());
  // Drawing names are case-sensitive: "AddMember" is found and "addMember" is not.
  QVERIFY(!item(root, "wrongCase")->property("hasDrawing").toBool());
  QVERIFY(item(root, "asset")->property("hasDrawing").toBool());
  QVERIFY(item(root, "ownColours")->property("hasDrawing").toBool());
}

void UiComponentsTest::inputBoxFollowsFocus() {
  auto root = load(QStringLiteral(R"(
    ZorvaInput { objectName: "input"; width: 300; placeholder: "Почта"; iconName: "envelope" }
    TextInput { objectName: "other"; y: 200; width: 100; height: 20 }
  )"));
  QVERIFY(root);
  QVERIFY(QTest::qWaitForWindowExposed(win(root)));
  win(root)->requestActivate();
  auto* input = item(root, "input");
  // Unlike the PIN box, the input does not take focus on being shown, so the click that follows is
  // what gives it.
  QVERIFY(!input->property("isFocused").toBool());
  // A click on the padding, left of the field, focuses it.
  QTest::mouseClick(win(root), Qt::LeftButton, {}, input->mapToScene(QPointF(8, 25)).toPoint());
  QVERIFY(zorva::test::spinUntil([&] { return input->property("isFocused").toBool(); }));
  typeText(win(root), QStringLiteral("ya@zorva.ru"));
  QCOMPARE(input->property("text").toString(), QStringLiteral("ya@zorva.ru"));
  item(root, "other")->forceActiveFocus();
  QVERIFY(!input->property("isFocused").toBool());
}

void UiComponentsTest::avatarInitials() {
  auto root = load(QStringLiteral(R"(
    UserAvatarView { objectName: "a"; name: "мария иванова"; size: 40 }
    UserAvatarView { objectName: "b"; email: "oleg@example.com"; size: 40 }
    UserAvatarView { objectName: "c"; name: ""; size: 40 }
  )"));
  QVERIFY(root);
  // Two words give the first letter of each in upper case. The next lines cover the fallbacks:
  // with only an email its first two letters are used, and with neither there is a fixed "U".
  QCOMPARE(item(root, "a")->property("initials").toString(), QStringLiteral("МИ"));
  QCOMPARE(item(root, "b")->property("initials").toString(), QStringLiteral("OL"));
  QCOMPARE(item(root, "c")->property("initials").toString(), QStringLiteral("U"));
  QCOMPARE(item(root, "a")->width(), 40.0);
}

void UiComponentsTest::effects() {
  // The send and symbol items multiply their own dim by the factor the effect offers. This lets
  // the test change dim later and see whether that binding survived the effect.
  auto root = load(QStringLiteral(R"(
    Rectangle { width: 300; height: 100; ShimmerEffect { objectName: "fast"; duration: 0.5 } }
    Rectangle { y: 100; width: 300; height: 100; ShimmerEffect { objectName: "slow"; duration: 3; bounce: true } }
    Rectangle { y: 200; width: 300; height: 40; ShimmerEffectWithDelay { objectName: "delayed"; delay: 0.3; duration: 1.2 } }
    Rectangle { y: 200; x: 300; width: 300; height: 40; ShimmerEffectWithDelay { objectName: "late"; delay: 600; duration: 1.2 } }
    Item { objectName: "row"; x: 350; width: 100; height: 30; HoverBackground { objectName: "hover"; cornerRadius: 6 } }
    Item { objectName: "send"; x: 350; y: 50; width: 30; height: 30; property real dim: 1.0
           opacity: dim * scale.hoverOpacity
           HoverScale { id: scale; objectName: "scale"; scaleFactor: 1.08; hoveredOpacity: 0.9 } }
    Item { objectName: "symbol"; y: 250; width: 20; height: 20; property real dim: 0.5
           opacity: dim * pulse.symbolOpacity
           VariableColorSymbolEffect { id: pulse; objectName: "pulse"; isActive: true } }
  )"));
  QVERIFY(root);
  QVERIFY(QTest::qWaitForWindowExposed(win(root)));
  // A requested duration under 2 s sweeps every 2 s.
  QCOMPARE(item(root, "fast")->property("sweepDuration").toDouble(), 2.0);
  // Three seconds is above the minimum, so it is used as requested.
  QCOMPARE(item(root, "slow")->property("sweepDuration").toDouble(), 3.0);
  // A delayed band stays outside the view until its delay has passed: the
  // short delay's band sweeps while the long one's has not yet come in.
  auto* delayed = item(root, "delayed");
  // A phase of -1 is the resting place outside the view, so anything greater means that the sweep
  // has begun.
  QVERIFY(zorva::test::spinUntil([&] { return delayed->property("phase").toDouble() > -1.0; }, 20000));
  // Its delay of 600 is far longer than this test runs, so the band has to be still at rest.
  QCOMPARE(item(root, "late")->property("phase").toDouble(), -1.0);
  QVERIFY(item(root, "fast")->property("phase").toDouble() > -1.0);

  auto* hover = item(root, "hover");
  QVERIFY(!hover->property("isHovered").toBool());
  // The row spans x 350 to 450 and y 0 to 30, so this is its middle. The next move goes to the
  // middle of the send item, 350 to 380 by 50 to 80, and so also leaves the row.
  QTest::mouseMove(win(root), QPoint(400, 15));
  QVERIFY(zorva::test::spinUntil([&] { return hover->property("isHovered").toBool(); }));
  QTest::mouseMove(win(root), QPoint(365, 65));
  // Hovering brings the opacity towards 1.0 × 0.9; the limit of 0.91 accepts the end of the change
  // without asking for an exact value.
  QVERIFY(zorva::test::spinUntil([&] { return item(root, "send")->opacity() < 0.91; }));
  QCOMPARE(item(root, "send")->width(), 30.0);  // keeps its size
  QVERIFY(!hover->property("isHovered").toBool());
  // A point outside both hover items, so the factor returns to 1.
  QTest::mouseMove(win(root), QPoint(200, 280));
  QVERIFY(zorva::test::spinUntil([&] { return item(root, "send")->opacity() == 1.0; }));
  // The effects never write their element: its own opacity binding stays.
  item(root, "send")->setProperty("dim", 0.5);
  // With the pointer away the factor is 1, so 0.5 × 1 is expected at once. An effect that had
  // assigned opacity directly would have broken the binding and left it at 1.
  QCOMPARE(item(root, "send")->opacity(), 0.5);

  auto* symbol = item(root, "symbol");
  // With dim at 0.5, an opacity below 0.4 means that the pulse factor has fallen below 0.8.
  QVERIFY(zorva::test::spinUntil([&] { return symbol->opacity() < 0.4; }, 20000));  // pulsing under its own 0.5
  item(root, "pulse")->setProperty("isActive", false);
  // Read without waiting: switching the effect off has to put its factor back to 1 immediately,
  // leaving dim alone.
  QCOMPARE(symbol->opacity(), 0.5);
  symbol->setProperty("dim", 0.8);
  QCOMPARE(symbol->opacity(), 0.8);
}

void UiComponentsTest::keyboardFocusRingsAndReturn() {
  // The handlers add 1, 10 and 100, so the digits of the total tell which button was pressed and
  // how often.
  auto root = load(QStringLiteral(R"(
    property int presses: 0
    TextInput { objectName: "start"; width: 100; height: 20; focus: true }
    Column {
      y: 40; width: 400
      ZorvaButton { objectName: "first"; title: "Первая"; onClicked: presses += 1 }
      GlassIconButton { objectName: "icon"; iconName: "plus"; onClicked: presses += 10 }
      PlainButton { objectName: "plain"; pressesOnReturn: false; contentItem: Text { text: "Без Return" }
                    onClicked: presses += 100; FocusRing { objectName: "plainRing" } }
    }
    ColumnLayout { objectName: "layout"; y: 200; width: 380
      ZorvaButton { objectName: "wide"; title: "Во всю ширину" }
      GlassButton { objectName: "glass"; title: "Стекло" }
      SocialAuthButton { objectName: "social"; title: "Apple"; iconName: "applelogo" }
    }
  )"));
  QVERIFY(root);
  QVERIFY(QTest::qWaitForWindowExposed(win(root)));
  win(root)->requestActivate();
  QVERIFY(zorva::test::spinUntil([&] { return item(root, "start")->hasActiveFocus(); }));
  // Recognises the ring as a direct child that is a Rectangle with a "shown" property, since its
  // QML type has no C++ class to cast to. The ring must be both shown and visible. A control
  // without one gives false.
  auto ringShown = [&](QQuickItem* control) {
    for (QQuickItem* child : control->childItems())
      if (child->inherits("QQuickRectangle") && child->property("shown").isValid()) return child->property("shown").toBool() && child->isVisible();
    return false;
  };
  // Tab walks the buttons in reading order, each drawing its ring; Return presses.
  QTest::keyClick(win(root), Qt::Key_Tab);
  QCOMPARE(win(root)->activeFocusItem(), item(root, "first"));
  QVERIFY(ringShown(item(root, "first")));
  QTest::keyClick(win(root), Qt::Key_Return);
  // Return on the first button adds 1; Space on the icon button then makes 11.
  QCOMPARE(root->property("presses").toInt(), 1);
  QTest::keyClick(win(root), Qt::Key_Tab);
  QCOMPARE(win(root)->activeFocusItem(), item(root, "icon"));
  QVERIFY(ringShown(item(root, "icon")));
  QVERIFY(!ringShown(item(root, "first")));
  QTest::keyClick(win(root), Qt::Key_Space);
  QCOMPARE(root->property("presses").toInt(), 11);
  QTest::keyClick(win(root), Qt::Key_Tab);
  QCOMPARE(win(root)->activeFocusItem(), item(root, "plain"));
  QVERIFY(ringShown(item(root, "plain")));
  QTest::keyClick(win(root), Qt::Key_Return);  // not this one's key
  // The total stays at 11 because pressesOnReturn is false for this button. Space still works on
  // it, which the next press shows by reaching 111.
  QCOMPARE(root->property("presses").toInt(), 11);
  QTest::keyClick(win(root), Qt::Key_Space);
  QCOMPARE(root->property("presses").toInt(), 111);
  // A click neither takes the focus nor shows a ring.
  item(root, "start")->forceActiveFocus();
  QTest::mouseClick(win(root), Qt::LeftButton, {}, item(root, "first")->mapToScene(QPointF(10, 10)).toPoint());
  // The click itself does count, 111 + 1, so the unchanged focus is not the result of a missed
  // button.
  QCOMPARE(root->property("presses").toInt(), 112);
  QVERIFY(item(root, "start")->hasActiveFocus());
  QVERIFY(!ringShown(item(root, "first")));

  // Wide buttons take the width a layout offers.
  for (const char* name : {"wide", "glass", "social"}) QCOMPARE(item(root, name)->width(), 380.0);
}

void UiComponentsTest::menuShortcutTexts() {
  auto root = load(QStringLiteral(R"(
    property var quitKey: StandardKey.Quit
    property string quit: DesignTables.shortcutText(quitKey)
    property string typed: DesignTables.shortcutText("Ctrl+N")
    property string comma: DesignTables.shortcutText("Ctrl+,")
    property string none: DesignTables.shortcutText(undefined)
    property string empty: DesignTables.shortcutText("")
  )"));
  QVERIFY(root);
  // As the desktop's key bindings have it (none on some platforms).
  QCOMPARE(root->property("quit").toString(), QKeySequence(QKeySequence::Quit).toString(QKeySequence::NativeText));
  QCOMPARE(root->property("typed").toString(), QStringLiteral("Ctrl+N"));
  QCOMPARE(root->property("comma").toString(), QStringLiteral("Ctrl+,"));
  QCOMPARE(root->property("none").toString(), QString());
  QCOMPARE(root->property("empty").toString(), QString());
}

void UiComponentsTest::roundedImagePaints() {
  auto root = load(QStringLiteral(R"(
    color: "white"
    RoundedImage { objectName: "logo"; x: 50; y: 50; width: 56; height: 56; cornerRadius: 13
                   source: "qrc:/tst/square.svg"; shadowColor: Qt.rgba(0, 0, 0, 0.4); shadowRadius: 16
                   shadowOffset: Qt.point(0, 6) }
    Item { objectName: "below"; x: 50; y: 106; width: 56; height: 1 }
  )"));
  QVERIFY(root);
  // grabWindow() further down needs a window that has been exposed to render into.
  QVERIFY(QTest::qWaitForWindowExposed(win(root)));
  auto* logo = item(root, "logo");
  QCOMPARE(logo->width(), 56.0);  // the shadow takes no layout space
  // The source may finish loading after creation, and a grab taken before then would lack the
  // picture.
  QVERIFY(zorva::test::spinUntil([&] { return logo->property("ready").toBool(); }));
  const QImage shot = win(root)->grabWindow();
  const qreal dpr = shot.devicePixelRatio();
  // The grabbed image is in device pixels, so the logical coordinates are multiplied by the ratio.
  // On a screen with ratio 2, (78, 78) reads pixel (156, 156).
  auto px = [&](int x, int y) { return shot.pixelColor(QPoint(x, y) * dpr); };
  // The logo covers 50 to 106 on both axes, so 78 is its centre.
  QCOMPARE(px(78, 78), QColor(0, 128, 0));           // the picture
  // (51, 51) lies inside the square but outside its rounded corner. The picture's green has no red
  // in it, so a high red value can only come from the background; the limit is below 255 because
  // the shadow may darken it.
  QVERIFY(px(51, 51).red() > 150);                    // its corner is cut off: the background shows
  // The two points lie six pixels outside the logo, below 106 and above 50. The shadow is moved
  // down by 6, so the lower one must be darker.
  QVERIFY(px(78, 112).lightness() < px(78, 44).lightness());  // the shadow falls below
  // Also requires the lower point to be visibly darker than the white background.
  QVERIFY(px(78, 112).lightness() < 250);
}

void UiComponentsTest::marginsAndLinks() {
  UrlCatcher catcher;
  // Installed before load(), because the link views open their address as soon as they are
  // created. The file scheme is caught too, so that a local file getting through would show up in
  // the list.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "handle");
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "handle");
  auto root = load(QStringLiteral(R"(
    ListView { id: list; objectName: "list"; width: 100; height: 100
               ContentMargins { target: list; edges: Qt.TopEdge | Qt.BottomEdge; length: 16 } }
    BrowserLinkView { objectName: "web"; url: "https://example.com/page" }
    BrowserLinkView { objectName: "local"; url: "file:///etc/hosts" }
    Text { objectName: "haptics"; text: HapticManager.isEnabled ? "on" : "off"; Component.onCompleted: HapticManager.light() }
  )"));
  QVERIFY(root);
  auto* list = item(root, "list");
  // Only the two edges named in the snippet receive the length of 16; the left margin stays at
  // zero.
  QCOMPARE(list->property("topMargin").toDouble(), 16.0);
  QCOMPARE(list->property("bottomMargin").toDouble(), 16.0);
  QCOMPARE(list->property("leftMargin").toDouble(), 0.0);
  // Only the web address reaches the desktop; the local file is refused.
  QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/page"))});
  item(root, "web")->setVisible(false);
  item(root, "web")->setVisible(true);  // shown again: opened again
  // Only the web view was hidden and shown, so exactly one more address is expected.
  QCOMPARE(catcher.urls.size(), 2);
  QCOMPARE(item(root, "haptics")->property("text").toString(), QStringLiteral("off"));
  // The handlers point at the local catcher and must be removed before it is destroyed.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void UiComponentsTest::everyUsedSymbolHasADrawing() {
  // Symbol names are written as literals of the properties that take them:
  // systemName (AppIcon, SymbolIcon), iconName (the buttons and ZorvaInput), systemIcon.
  static const QRegularExpression use(
      QStringLiteral("\\b(systemName|iconName|systemIcon)\\s*:\\s*\"([^\"]+)\""));
  // Failures are gathered rather than stopping at the first, so one run lists each missing symbol
  // with its file.
  QStringList missing;
  int seen = 0;
  QDirIterator it((zorva::test::sourceDir() + QStringLiteral("/qml")), {QStringLiteral("*.qml")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (auto m = use.globalMatch(text); m.hasNext();) {
      const QString name = m.next().captured(2);
      ++seen;
      if (!zorva::design::drawingForSymbol(name)) missing << QStringLiteral("%1: %2").arg(path, name);
    }
  }
  // Guards against an empty pass: with a wrong folder or a pattern that matches nothing, missing
  // would be empty too.
  QVERIFY(seen > 10);
  QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}


// A desktop with no browser: the window the user clicked in says so, in
// Russian, until it is closed or the next link goes out; another window
// stays quiet. Also a screenshot (build/screenshots/link-failure-*.png).
void UiComponentsTest::aLinkTheDesktopCannotOpenIsToldInItsWindow_data() {
  QTest::addColumn<bool>("dark");
  // The row name also ends the screenshot's file name, as in link-failure-light.
  QTest::newRow("light") << false;
  QTest::newRow("dark") << true;
}

void UiComponentsTest::aLinkTheDesktopCannotOpenIsToldInItsWindow() {
  QFETCH(bool, dark);
  zorva::Appearance::shared().setForcedScheme(dark ? zorva::Appearance::Scheme::Dark : zorva::Appearance::Scheme::Light);
  // The handler captures this flag by reference and returns it as the desktop's answer, so
  // changing the flag later changes the outcome of the next open() without installing a new
  // handler.
  bool desktopTakes = false;
  zorva::LinkOpener::setDesktopHandler([&](const QUrl&) { return desktopTakes; });
  const QString body = QStringLiteral(R"(
    color: ZorvaColor.background
    LinkFailureToast { anchors.horizontalCenter: parent.horizontalCenter; anchors.bottom: parent.bottom; anchors.bottomMargin: 24 }
  )");
  // Two identical windows, so that the only difference between them is which one is active when
  // the link fails.
  auto other = load(body);
  auto clicked = load(body);
  QVERIFY(other && clicked);
  QVERIFY(QTest::qWaitForWindowExposed(win(clicked)));
  // The active window stands for the one the user clicked in, so it has to be active before open()
  // is called.
  win(clicked)->requestActivate();
  QTRY_VERIFY(win(clicked)->isActive());
  auto* toast = item(clicked, "linkFailureToast");
  auto* quiet = item(other, "linkFailureToast");
  QVERIFY(toast && quiet);
  QVERIFY(!toast->isVisible());

  // Capturing must begin before the link is opened, or the message would be missed.
  zorva::test::LogCapture log;
  QVERIFY(!zorva::LinkOpener::open(QUrl(QStringLiteral("https://example.com/page"))));
  QVERIFY(log.contains(QStringLiteral("❌ [LinkOpener] The desktop could not open the link")));
  QTRY_VERIFY(toast->isVisible());
  // Checked after the first toast has appeared, when the failure has already been announced.
  QVERIFY(!quiet->isVisible());
  QCOMPARE(item(clicked, "linkFailureText")->property("text").toString(),
           QStringLiteral("Не удалось открыть ссылку: не найден браузер или другая программа, которая её откроет"));
  QVERIFY(zorva::test::saveSettledScreenshot(win(clicked), zorva::test::screenshotDir(),
                                             QStringLiteral("link-failure-") + QString::fromLatin1(QTest::currentDataTag())));

  // Closed by hand, and told again at the next failure.
  QMetaObject::invokeMethod(item(clicked, "linkFailureClose"), "clicked");
  QTRY_VERIFY(!toast->isVisible());
  // A mail address reports its failure in the same way as a web address, and brings back a notice
  // that was closed by hand.
  QVERIFY(!zorva::LinkOpener::open(QUrl(QStringLiteral("mailto:someone@example.com"))));
  QTRY_VERIFY(toast->isVisible());
  // A link the desktop takes ends the notice.
  desktopTakes = true;
  QVERIFY(zorva::LinkOpener::open(QUrl(QStringLiteral("https://example.com/other"))));
  QTRY_VERIFY(!toast->isVisible());

  // A file of the app's with nothing to open it, and an update check that
  // failed, say their own words in the same place; a check that works ends it.
  auto& center = zorva::NotificationCenter::defaultCenter();
  // Posted directly rather than caused by a real failure. The text in the payload is expected on
  // the toast unchanged.
  center.post(zorva::notifications::linkOpenFinished, {},
              {{QStringLiteral("opened"), false}, {QStringLiteral("text"), QStringLiteral("Не удалось открыть «config.json»")}});
  QTRY_VERIFY(toast->isVisible());
  QCOMPARE(item(clicked, "linkFailureText")->property("text").toString(), QStringLiteral("Не удалось открыть «config.json»"));
  center.post(zorva::notifications::updateCheckFinished, {},
              {{QStringLiteral("ok"), false}, {QStringLiteral("text"), QStringLiteral("Не удалось проверить обновления")}});
  // The toast is already visible from the previous notice, so its text is waited for instead of
  // its visibility: the newer message replaces the older one.
  QTRY_COMPARE(item(clicked, "linkFailureText")->property("text").toString(), QStringLiteral("Не удалось проверить обновления"));
  // Success carries no text; the ok flag is enough to hide the toast.
  center.post(zorva::notifications::updateCheckFinished, {}, {{QStringLiteral("ok"), true}});
  QTRY_VERIFY(!toast->isVisible());

  // The installed handler refers to the local desktopTakes, so it is replaced before that variable
  // goes out of scope.
  zorva::LinkOpener::setDesktopHandler({});
  zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::Light);
}

ZORVA_GUI_TEST_MAIN(UiComponentsTest)
#include "tst_ui_components.moc"
