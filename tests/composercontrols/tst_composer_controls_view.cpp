// The composer's controls and the model selector sheet, offscreen: the menu
// opened by its key combination (also with a Russian layout and while the
// text field has focus) above its button, one selection per pick, the one
// tooltip of the bar and its hiding while a menu is open, keyboard-only use,
// and screenshots in light and dark (build/screenshots).
#include "AgentChoiceStandIn.h"
#include "platform/Appearance.h"
#include "support/TestSupport.h"

#include "../chatviewmodel/ChatViewModelTestSupport.h"
#include "support/QuickTestSupport.h"

#include <QDir>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerControlsPlugin)

using namespace zorva;
using test::findItem;

namespace {

const char* const kBarScene = R"QML(
import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
import Zorva.ComposerControls
Window {
    id: win
    width: 900; height: 600; visible: true
    color: ZorvaColor.background
    property QtObject chatViewModel: null
    property QtObject agentChoice: null
    property bool agentSection: false
    property int attachCount: 0
    property var picks: []
    readonly property TooltipHub hub: tips

    TooltipHub { id: tips; space: bar }
    Rectangle {
        id: bar
        objectName: "bar"
        x: 80; y: 420; width: 740; height: 120
        radius: 16
        color: ZorvaColor.inputBackground
        border.color: ZorvaColor.border
        TextField {
            id: field
            objectName: "field"
            x: 14; y: 12; width: parent.width - 28
            focus: true
            placeholderText: "Спросите что-нибудь..."
            color: ZorvaColor.textPrimary
            background: null
        }
        Row {
            x: 10; y: bar.height - 8 - height
            spacing: 4
            AttachButton { tooltipHub: tips; onClicked: win.attachCount++ }
            ChatModelMenuButton {
                visible: !win.agentSection
                viewModel: win.chatViewModel
                tooltipHub: tips
                onItemSelected: (id) => win.picks = win.picks.concat([id])
            }
            AgentModelMenuButton { visible: win.agentSection; agent: win.agentChoice; tooltipHub: tips }
            ThinkingDepthMenuButton { visible: win.agentSection; agent: win.agentChoice; tooltipHub: tips }
        }
        InputBarTooltipOverlay { anchors.fill: parent; hub: tips }
    }
}
)QML";

const char* const kSheetScene = R"QML(
import QtQuick
import Zorva.Ui
import Zorva.ComposerControls
Window {
    width: 900; height: 640; visible: true
    color: ZorvaColor.background
    property QtObject chatViewModel: null
    property QtObject agentChoice: null
    // As the main window mounts it.
    Loader {
        objectName: "sheetLoader"
        active: chatViewModel.showingModelSelector
        sourceComponent: Component { ModelSelectorSheet { objectName: "sheet"; viewModel: chatViewModel } }
    }
}
)QML";

// XKB key codes of the letters' keys.
constexpr quint32 kKeyM = 58, kKeyT = 28, kKeyU = 30;

// A key press as the xcb platform reports it with a Russian layout active:
// the Cyrillic character's key and text, the physical key's scan code.
void pressNative(QQuickWindow* window, int qtKey, const QString& text, quint32 scanCode, Qt::KeyboardModifiers mods,
                 quint32 keysym) {
  QKeyEvent press(QEvent::KeyPress, qtKey, mods, scanCode, keysym, 0, text);
  QCoreApplication::sendEvent(window, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, mods, scanCode, keysym, 0, text);
  QCoreApplication::sendEvent(window, &release);
}

// Ctrl+Shift and the key of "м" on a US keyboard, typed with a Russian layout ("Ь").
void pressRussianCtrlShiftM(QQuickWindow* window) {
  pressNative(window, 0x42C, QStringLiteral("Ь"), kKeyM, Qt::ControlModifier | Qt::ShiftModifier, 0x6f8);
}

QPointF topCentre(QQuickItem* item, QQuickItem* space) { return item->mapToItem(space, QPointF(item->width() / 2, 0)); }

}  // namespace

class ComposerControlsViewTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { QDir().mkpath(test::screenshotDir()); }
  void init() {
    QVERIFY(screen_.start());
    vm_ = screen_.makeViewModel();
    vm_->setSelectedModel(QStringLiteral("aiplus"));
    agent_ = std::make_unique<test::AgentChoiceStandIn>();
    agent_->availableIds = {"auto", "claude-sonnet-4-6", "deepseek-v4-flash", "claude-opus-4-6"};
  }
  void cleanup() {
    window_.reset();
    engine_.reset();
    agent_.reset();
    vm_.reset();
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
    screen_.stop();
  }

  // Ctrl+Shift+M typed on a Russian layout while the text field has the
  // focus opens the model menu above its button; the field keeps its text.
  void shortcutOpensMenuAboveButton() {
    load(kBarScene);
    auto* field = item("field");
    QTRY_VERIFY(field->hasActiveFocus());
    auto* button = item("chatModelMenuButton");
    QObject* menu = button->property("menu").value<QObject*>();
    QVERIFY(menu);

    // Without Shift, or the letter typed alone, nothing opens.
    pressNative(window_.get(), 0x44C, QStringLiteral("ь"), kKeyM, Qt::ControlModifier, 0x6d8);
    pressNative(window_.get(), 0x44C, QStringLiteral("ь"), kKeyM, Qt::NoModifier, 0x6d8);
    QVERIFY(!menu->property("opened").toBool());
    QCOMPARE(field->property("text").toString(), QStringLiteral("ь"));

    pressRussianCtrlShiftM(window_.get());
    QTRY_VERIFY(menu->property("opened").toBool());
    QCOMPARE(field->property("text").toString(), QStringLiteral("ь"));  // the combination typed nothing

    auto* background = menu->property("background").value<QQuickItem*>();
    QVERIFY(background);
    const QRectF menuRect = background->mapRectToItem(window_->contentItem(), background->boundingRect());
    const QRectF buttonRect = button->mapRectToItem(window_->contentItem(), button->boundingRect());
    QCOMPARE(menuRect.bottom(), buttonRect.top() - 2);
    QCOMPARE(menuRect.left(), buttonRect.left());
    QCOMPARE(menu->property("count").toInt(), vm_->allModelsForSelector().size());

    // The selected model carries the only check mark.
    int checks = 0;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
      QQuickItem* entry = nullptr;
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
      if (findItem(entry, QStringLiteral("checkMark"))->isVisible()) {
        ++checks;
        QCOMPARE(entry->property("itemId").toString(), QStringLiteral("aiplus"));
      }
    }
    QCOMPARE(checks, 1);
    screenshot(QStringLiteral("composer-model-menu-open-light"));
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("visible").toBool());
    QCOMPARE(vm_->selectedModel(), QStringLiteral("aiplus"));
  }

  // A click on an entry selects its id once, and the label follows.
  void pickSelectsOnce_data() {
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("mouse") << false;
    QTest::newRow("keyboard") << true;
  }
  void pickSelectsOnce() {
    QFETCH(bool, byKeyboard);
    load(kBarScene);
    auto* button = item("chatModelMenuButton");
    QObject* menu = button->property("menu").value<QObject*>();
    QSignalSpy modelChanges(vm_.get(), &ChatViewModel::selectedModelChanged);
    QSignalSpy picks(button, SIGNAL(itemSelected(QString)));
    pressRussianCtrlShiftM(window_.get());
    QTRY_VERIFY(menu->property("opened").toBool());
    const QString wanted = vm_->allModelsForSelector().at(3).id;
    if (byKeyboard) {
      // The keyboard starts before the first entry.
      for (int i = 0; i < 4; ++i) QTest::keyClick(window_.get(), Qt::Key_Down);
      QTest::keyClick(window_.get(), Qt::Key_Return);
    } else {
      QQuickItem* entry = nullptr;
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, 3));
      QVERIFY(entry);
      // Clicked where it stands once the menu and its entries are laid out.
      test::polishWindow(window_.get());
      const QPoint at = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint();
      QTest::mouseClick(window_.get(), Qt::LeftButton, {}, at);
    }
    QTRY_VERIFY(!menu->property("visible").toBool());
    QCOMPARE(picks.count(), 1);
    QCOMPARE(picks.first().first().toString(), wanted);
    QCOMPARE(modelChanges.count(), 1);
    QCOMPARE(vm_->selectedModel(), wanted);
    QCOMPARE(findItem(button, QStringLiteral("menuButtonLabel"))->property("text").toString(),
             vm_->allModelsForSelector().at(3).name);
    QTRY_VERIFY(item("field")->hasActiveFocus());  // back to typing
  }

  // The agent's two menus: Ctrl+Shift+M and Ctrl+Shift+T on a Russian
  // layout, the multipliers in the entries, the depth chosen once.
  void agentMenus() {
    load(kBarScene);
    window_->setProperty("agentSection", true);
    auto* models = item("agentModelMenuButton");
    auto* depth = item("thinkingDepthMenuButton");
    QTRY_VERIFY(models->isVisible());
    QCOMPARE(findItem(models, QStringLiteral("menuButtonLabel"))->property("text").toString(), QStringLiteral("Авто"));
    QCOMPARE(findItem(depth, QStringLiteral("menuButtonLabel"))->property("text").toString(), QStringLiteral("Среднее"));

    QObject* modelMenu = models->property("menu").value<QObject*>();
    pressRussianCtrlShiftM(window_.get());
    QTRY_VERIFY(modelMenu->property("opened").toBool());
    QQuickItem* entry = nullptr;
    QMetaObject::invokeMethod(modelMenu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, 1));
    QCOMPARE(entry->property("text").toString(), QStringLiteral("Claude Sonnet 4.6   ×11.4"));
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QTRY_VERIFY(!modelMenu->property("visible").toBool());

    QObject* depthMenu = depth->property("menu").value<QObject*>();
    // "Е" is on the key of "t".
    pressNative(window_.get(), 0x415, QStringLiteral("Е"), kKeyT, Qt::ControlModifier | Qt::ShiftModifier, 0x6e5);
    QTRY_VERIFY(depthMenu->property("opened").toBool());
    for (int i = 0; i < 5; ++i) QTest::keyClick(window_.get(), Qt::Key_Down);
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QTRY_VERIFY(!depthMenu->property("visible").toBool());
    QCOMPARE(agent_->level, QStringLiteral("high"));
    QCOMPARE(agent_->levelWrites, 1);
    QCOMPARE(agent_->modelWrites, 0);
    QCOMPARE(findItem(depth, QStringLiteral("menuButtonLabel"))->property("text").toString(), QStringLiteral("Глубокое"));
  }

  // Ctrl+U on a Russian layout ("Г") while typing presses the attach button.
  void attachShortcut() {
    load(kBarScene);
    QTRY_VERIFY(item("field")->hasActiveFocus());
    pressNative(window_.get(), 0x413, QStringLiteral("Г"), kKeyU, Qt::ControlModifier, 0x6e7);
    QCOMPARE(window_->property("attachCount").toInt(), 1);
    QTest::mouseClick(window_.get(), Qt::LeftButton, {}, centre(item("attachButton")));
    QCOMPARE(window_->property("attachCount").toInt(), 2);
  }

  // One tooltip for the bar: above the hovered control, with its badge,
  // hidden while a menu is open, and gone after the menu closed until the
  // pointer enters a button again.
  void tooltip() {
    load(kBarScene);
    auto* bar = item("bar");
    auto* attach = item("attachButton");
    auto* menuButton = item("chatModelMenuButton");
    auto* bubble = item("inputBarTooltip");
    QObject* hub = window_->property("hub").value<QObject*>();

    hover(attach);
    QTRY_VERIFY(bubble->isVisible());
    QCOMPARE(hub->property("text").toString(), QStringLiteral("Прикрепить файл"));
    QCOMPARE(hub->property("shortcut").toString(), QStringLiteral("Ctrl+U"));
    QVERIFY(findItem(bubble, QStringLiteral("tooltipBadge"))->isVisible());
    const QPointF anchor = topCentre(attach, bar);
    QCOMPARE(hub->property("anchor").toPointF(), anchor);
    QCOMPARE(bubble->x() + bubble->width() / 2, qRound(anchor.x() - bubble->width() / 2) + bubble->width() / 2);
    QVERIFY(qAbs(bubble->y() + bubble->height() / 2 - (anchor.y() - 20)) <= 0.5);
    QVERIFY(qAbs(bubble->x() + bubble->width() / 2 - anchor.x()) <= 0.5);
    screenshot(QStringLiteral("composer-tooltip-light"));

    hover(menuButton);
    QTRY_COMPARE(hub->property("text").toString(), QStringLiteral("Выберите модель"));
    QCOMPARE(hub->property("anchor").toPointF(), topCentre(menuButton, bar));
    screenshot(QStringLiteral("composer-menu-button-light"));

    // Any menu open hides the bubble; its own button publishes nothing meanwhile.
    pressRussianCtrlShiftM(window_.get());
    QObject* menu = menuButton->property("menu").value<QObject*>();
    QTRY_VERIFY(menu->property("opened").toBool());
    QVERIFY(!bubble->isVisible());
    QVERIFY(!hub->property("visible").toBool());
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("visible").toBool());
    QVERIFY(!menuButton->property("isHovered").toBool());
    QVERIFY(!bubble->isVisible());

    // Leaving every control removes the bubble.
    hover(attach);
    QTRY_VERIFY(bubble->isVisible());
    QTest::mouseMove(window_.get(), QPoint(5, 5));
    QTRY_VERIFY(!bubble->isVisible());
  }

  // Keyboard only: Tab from the field to the attach button and to the model
  // menu (focus rings shown), Return opens the menu, Escape closes it
  // without a choice and gives the keyboard back to the button.
  void keyboardOnly() {
    load(kBarScene);
    QTRY_VERIFY(item("field")->hasActiveFocus());
    auto* attach = item("attachButton");
    auto* menuButton = item("chatModelMenuButton");
    QTest::keyClick(window_.get(), Qt::Key_Tab);
    QTRY_VERIFY(attach->hasActiveFocus());
    QVERIFY(attach->property("visualFocus").toBool());
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QCOMPARE(window_->property("attachCount").toInt(), 1);
    QTest::keyClick(window_.get(), Qt::Key_Tab);
    QTRY_VERIFY(menuButton->hasActiveFocus());
    QVERIFY(menuButton->property("visualFocus").toBool());
    QObject* menu = menuButton->property("menu").value<QObject*>();
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QTRY_VERIFY(menu->property("opened").toBool());
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("visible").toBool());
    QCOMPARE(vm_->selectedModel(), QStringLiteral("aiplus"));
    QTRY_VERIFY2(menuButton->hasActiveFocus(), qPrintable(QDebug::toString(window_->activeFocusItem())));
  }

  void controlsScreenshots() {
    Appearance::shared().setForcedScheme(Appearance::Scheme::Dark);
    load(kBarScene);
    hover(item("attachButton"));
    QTRY_VERIFY(item("inputBarTooltip")->isVisible());
    screenshot(QStringLiteral("composer-tooltip-dark"));
    pressRussianCtrlShiftM(window_.get());
    QTRY_VERIFY(item("chatModelMenuButton")->property("menu").value<QObject*>()->property("opened").toBool());
    screenshot(QStringLiteral("composer-model-menu-open-dark"));
  }

  // The sheet: groups with headers but for the automatic choice, one check
  // badge, the keyboard on the selected row; Down and Return pick the next
  // model, which starts a new chat when a conversation is open.
  void sheetPicksByKeyboard() {
    Chat chat;
    chat.id = 7;
    chat.mode = QStringLiteral("aiplus");
    vm_->setActiveChat(chat);
    vm_->setShowingModelSelector(true);
    load(kSheetScene);
    QObject* sheet = findChild(QStringLiteral("sheet"));
    QTRY_VERIFY(sheet->property("opened").toBool());
    auto* overlay = window_->contentItem();
    QTRY_VERIFY(findItem(overlay->parentItem() ? overlay->parentItem() : overlay, QStringLiteral("modelRow_aiplus")));
    auto* root = overlay->parentItem() ? overlay->parentItem() : overlay;
    auto* autoRow = findItem(root, QStringLiteral("modelRow_aiplus"));
    QTRY_VERIFY(autoRow->hasActiveFocus());
    QVERIFY(autoRow->property("visualFocus").toBool());

    int rows = 0, badges = 0, headers = 0;
    countRows(root, rows, badges, headers);
    QCOMPARE(rows, vm_->allModelsForSelector().size());
    QCOMPARE(badges, 1);
    QCOMPARE(headers, 5);  // OpenAI, Claude, Gemini, DeepSeek, Grok; none for the automatic choice

    QTest::keyClick(window_.get(), Qt::Key_Down);
    const QString next = vm_->allModelsForSelector().at(1).id;
    QTRY_VERIFY(findItem(root, QStringLiteral("modelRow_") + next)->hasActiveFocus());
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QCOMPARE(vm_->selectedModel(), next);
    QVERIFY(!vm_->hasActiveChat());
    QVERIFY(!vm_->showingModelSelector());
    QTRY_VERIFY(!findChild(QStringLiteral("sheet")));  // the window's place lets it go
  }

  void sheetEscapeCloses() {
    vm_->setShowingModelSelector(true);
    load(kSheetScene);
    QObject* sheet = findChild(QStringLiteral("sheet"));
    QTRY_VERIFY(sheet->property("opened").toBool());
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QTRY_VERIFY(!vm_->showingModelSelector());
    QCOMPARE(vm_->selectedModel(), QStringLiteral("aiplus"));
    QTRY_VERIFY(!findChild(QStringLiteral("sheet")));
    // Shown again when the flag rises again.
    vm_->setShowingModelSelector(true);
    QTRY_VERIFY(findChild(QStringLiteral("sheet")) && findChild(QStringLiteral("sheet"))->property("opened").toBool());
  }

  void sheetScreenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::newRow("model-selector-light") << false << QSize(900, 640);
    QTest::newRow("model-selector-dark") << true << QSize(900, 640);
    QTest::newRow("model-selector-small-light") << false << QSize(800, 600);
    QTest::newRow("model-selector-end-dark") << true << QSize(800, 600);
  }
  void sheetScreenshots() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    vm_->setSelectedModel(QStringLiteral("claude-opus"));
    vm_->setShowingModelSelector(true);
    load(kSheetScene);
    window_->resize(size);
    QObject* sheet = findChild(QStringLiteral("sheet"));
    QTRY_VERIFY(sheet->property("opened").toBool());
    if (QByteArray(QTest::currentDataTag()).contains("end")) {
      // Scrolled to the last group (the Grok mark).
      QObject* list = window_->findChild<QObject*>(QStringLiteral("modelSelectorList"));
      QVERIFY(list);
      list->setProperty("contentY",
                        list->property("contentHeight").toDouble() - list->property("height").toDouble());
    }
    screenshot(QString::fromLatin1(QTest::currentDataTag()));
  }

 private:
  void load(const char* scene) {
    engine_ = std::make_unique<QQmlEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(engine_.get());
    component.setData(scene, QUrl(QStringLiteral("qrc:/scene.qml")));
    QObject* object = component.createWithInitialProperties(
        {{QStringLiteral("chatViewModel"), QVariant::fromValue<QObject*>(vm_.get())},
         {QStringLiteral("agentChoice"), QVariant::fromValue<QObject*>(agent_.get())}});
    QVERIFY2(object, qPrintable(component.errorString()));
    window_.reset(qobject_cast<QQuickWindow*>(object));
    QVERIFY(window_);
    window_->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTRY_VERIFY(window_->isActive());
  }
  QQuickItem* item(const QString& name) {
    QQuickItem* found = findItem(window_->contentItem(), name);
    if (!found) qFatal("no item %s", qPrintable(name));
    return found;
  }
  QObject* findChild(const QString& name) { return window_->findChild<QObject*>(name); }
  // Qt drops a move to where the pointer already is: leave to a corner first.
  void hover(QQuickItem* i) {
    QTest::mouseMove(window_.get(), QPoint(2, 2));
    QTest::mouseMove(window_.get(), centre(i));
  }
  static QPoint centre(QQuickItem* i) { return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint(); }
  static void countRows(QQuickItem* from, int& rows, int& badges, int& headers) {
    if (from->objectName().startsWith(QLatin1String("modelRow_"))) ++rows;
    if (from->objectName() == QLatin1String("checkBadge") && from->isVisible()) ++badges;
    if (from->objectName() == QLatin1String("groupHeader") && from->isVisible()) ++headers;
    for (QQuickItem* child : from->childItems()) countRows(child, rows, badges, headers);
  }
  void screenshot(const QString& name) {
    QVERIFY(test::saveSettledScreenshot(window_.get(), test::screenshotDir(), name));
  }

  test::ScreenFixture screen_;
  std::unique_ptr<ChatViewModel> vm_;
  std::unique_ptr<test::AgentChoiceStandIn> agent_;
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QQuickWindow> window_;
};

ZORVA_QUICK_TEST_MAIN(ComposerControlsViewTest)
#include "tst_composer_controls_view.moc"
