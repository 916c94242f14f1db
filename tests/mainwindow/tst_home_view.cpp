// The main window's views (Zorva.Main's HomeView) over a controller against
// the loopback stand-in: what shows in each section, the toolbar by mouse
// and by keyboard, the overlays and the auto-model sheet. Screenshots in
// light and dark and at a small size go to build/screenshots.
#include "support/TestSupport.h"
#include "support/WebEngineTestSupport.h"
#include "MainWindowTestSupport.h"
#include "platform/Appearance.h"
#include "support/QuickTestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zorva_MainPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_AgentPlugin)

using namespace zorva;
using namespace zorva::test;

namespace {

const char* hostQml = R"(
import QtQuick
import QtQuick.Window
import Zorva.Main
Window {
    id: window
    property MainWindowController controller
    width: 1200
    height: 800
    visible: true
    title: home.windowTitle
    HomeView { id: home; anchors.fill: parent; controller: window.controller }
}
)";

// The main window with stand-ins for the two cards that share its top right
// corner: the dictation offer and the mini player (shown while `playing`).
const char* cornerHostQml = R"(
import QtQuick
import QtQuick.Window
import Zorva.Main
Window {
    id: window
    property MainWindowController controller
    property bool playing: false
    width: 1200
    height: 800
    visible: true
    HomeView {
        anchors.fill: parent
        controller: window.controller
        dictationPromo: Component { Rectangle { objectName: "promoCard"; height: 130 } }
        musicPlayer: Component { Rectangle { objectName: "playerCard"; width: 300; height: 120; visible: window.playing } }
    }
}
)";

// The main window with the agent panel's own tab buttons in its toolbar.
const char* agentHostQml = R"(
import QtQuick
import QtQuick.Window
import Zorva.Main
import Zorva.Agent
Window {
    id: window
    property MainWindowController controller
    width: 1200
    height: 800
    visible: true
    HomeView {
        anchors.fill: parent
        controller: window.controller
        agentTabButton: Component {
            AgentSidebarTabButton {
                tab: parent ? parent.tab : 0
                isSelected: parent ? parent.isSelected : false
                onClicked: parent.select()
            }
        }
    }
}
)";

QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

bool shown(QQuickItem* item) {
  if (!item || !item->isVisible()) return false;
  for (QQuickItem* p = item; p; p = p->parentItem())
    if (p->opacity() <= 0) return false;
  return true;
}

}  // namespace

class HomeViewTest : public QObject {
  Q_OBJECT

  WindowFixture f;
  std::unique_ptr<MainWindowController> controller;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
  QString loadError;  // why the last window did not come up

  // The window of `host`; false when it did not come up (why in loadError).
  [[nodiscard]] bool open(bool withAgent, const char* host = hostQml) {
    controller = f.makeWindow(withAgent);
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    window = showHostWindow(*engine, controller.get(), host, &loadError);
    return window;
  }
  QQuickItem* item(const QString& name) { return findInWindow(window, name); }
  void click(const QString& name) {
    QQuickItem* it = item(name);
    QVERIFY2(it, qPrintable(name));
    const QPointF centre = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
  }
  // The window in the appearance and at the size of the test's data row, its chat data loaded.
  [[nodiscard]] bool openInRowAppearance() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    if (!open(false)) return false;
    window->resize(size);
    loadError = QStringLiteral("the chat data never loaded");
    return spinUntil([&] { return controller->didBootstrapChatData(); });
  }
  void screenshot(const QString& name) {
    QVERIFY(saveSettledScreenshot(window, test::screenshotDir(), name));
  }

 private Q_SLOTS:
  void init() {
    UserDefaults::standard().set(WindowSheets::hasSeenAppOnboardingKey, true);
    UserDefaults::standard().set(WindowSheets::hasSeenAgentOnboardingKey, true);
    UserDefaults::standard().remove(MainWindowController::agentQuickPromptsDismissedKey);
    QVERIFY(f.start());
    for (const QString& name : {QStringLiteral("Рецепт борща"), QStringLiteral("План поездки"), QStringLiteral("Код на Python")})
      f.screen.chat->addChat(name);
  }
  void cleanup() {
    engine.reset();
    window = nullptr;
    controller.reset();
    f.stop();
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  void chatSectionAndTheToolbar() {
    QVERIFY2(open(false), qPrintable(loadError));
    QVERIFY(spinUntil([&] { return controller->didBootstrapChatData(); }));
    QCOMPARE(window->title(), QStringLiteral("Zorva AI"));
    QVERIFY(shown(item(QStringLiteral("sidebarColumn"))));
    QCOMPARE(item(QStringLiteral("sidebarColumn"))->width(), 260.0);
    QVERIFY(shown(item(QStringLiteral("chatSection"))));
    QVERIFY(!shown(item(QStringLiteral("agentLayer"))));
    QVERIFY(!shown(item(QStringLiteral("scrollToBottomButton"))));
    QVERIFY(!shown(item(QStringLiteral("agentPanelControls"))));  // no agent yet
    QVERIFY(!shown(item(QStringLiteral("agentPanel"))));

    // The title follows the open chat.
    wait(controller->chat()->selectChat(controller->chat()->chats().first()));
    QCOMPARE(window->title(), controller->chat()->activeChat()->name);

    // The switch: "Агент" shows the agent layer over a hidden section layer.
    click(QStringLiteral("agentModeButton"));
    QCOMPARE(controller->navigation()->selectedSection(), SidebarSection::Agent);
    // Another section is not the chat: the window no longer carries its name.
    QCOMPARE(window->title(), QStringLiteral("Zorva AI"));
    // The knob comes to rest centred under the current side's label.
    auto centreX = [&](const QString& name) {
      QQuickItem* it = item(name);
      return it->mapToScene(QPointF(it->width() / 2, 0)).x();
    };
    const bool knobCentred = spinUntil([&] {
      return qAbs(centreX(QStringLiteral("modeKnob")) - centreX(QStringLiteral("agentModeButton"))) < 0.5;
    });
    QVERIFY2(knobCentred, qPrintable(QStringLiteral("knob %1, label %2")
                                         .arg(centreX(QStringLiteral("modeKnob")))
                                         .arg(centreX(QStringLiteral("agentModeButton")))));
    QVERIFY(spinUntil([&] { return !shown(item(QStringLiteral("sectionContent"))); }));
    QVERIFY(!item(QStringLiteral("sectionContent"))->isEnabled());
    QCOMPARE(item(QStringLiteral("newChatButton"))->property("help").toString(), QStringLiteral("Новая сессия агента"));
    click(QStringLiteral("chatModeButton"));
    QCOMPARE(controller->navigation()->selectedSection(), SidebarSection::Chats);
    QVERIFY(spinUntil([&] { return shown(item(QStringLiteral("chatSection"))); }));

    // The scroll-to-bottom button: messages, the flag, and no focus in the composer.
    controller->chat()->setMessages({ChatMessage::fromJson(json::Object(
        ScreenFixture::message(1, 1, QStringLiteral("user"), ScreenFixture::text(QStringLiteral("привет")))))});
    controller->setShowScrollToBottom(true);
    QVERIFY(spinUntil([&] { return shown(item(QStringLiteral("scrollToBottomButton"))); }));
    click(QStringLiteral("scrollToBottomButton"));
    QVERIFY(!controller->showScrollToBottom());
    // An answer arriving out of sight: the button shows in its streaming
    // state even while the composer has the focus, and goes with it.
    controller->setIsInputFocused(true);
    QVERIFY(spinUntil([&] { return !shown(item(QStringLiteral("scrollToBottomButton"))); }));
    controller->setTextArrivingBelow(true);
    QVERIFY(spinUntil([&] { return shown(item(QStringLiteral("scrollToBottomButton"))); }));
    QVERIFY(item(QStringLiteral("scrollToBottomButton"))->property("streaming").toBool());
    QVERIFY(spinUntil([&] { return shown(item(QStringLiteral("streamingDots"))); }));
    controller->setTextArrivingBelow(false);
    QVERIFY(spinUntil([&] { return !shown(item(QStringLiteral("scrollToBottomButton"))); }));
    controller->setIsInputFocused(false);

    // The new-chat button.
    controller->chat()->setCurrentInput(QStringLiteral("черновик"));
    click(QStringLiteral("newChatButton"));
    QVERIFY(!controller->chat()->activeChat());
    QCOMPARE(window->title(), QStringLiteral("Zorva AI"));
  }

  // The chat section shows the open chat's transcript over the whole section,
  // made anew when the chat moves into or out of a project, and only then.
  void transcriptOfTheOpenChat() {
    QVERIFY2(open(false), qPrintable(loadError));
    QVERIFY(spinUntil([&] { return controller->didBootstrapChatData(); }));
    controller->chat()->setMessages({ChatMessage::fromJson(json::Object(
        ScreenFixture::message(1, 1, QStringLiteral("user"), ScreenFixture::text(QStringLiteral("привет")))))});
    QVERIFY(spinUntil([&] { return shown(item(QStringLiteral("messageRow0"))); }));
    QQuickItem* list = item(QStringLiteral("messageList"));
    QVERIFY(list);
    QCOMPARE(sceneRect(list), sceneRect(item(QStringLiteral("chatSection"))));

    struct Step {
      std::optional<qint64> project;
      QString name;
      bool rebuilt;
    };
    const QList<Step> steps = {
        {7, QStringLiteral("Поездка"), true},      // into a project
        {7, QStringLiteral("Отпуск"), false},      // the same project renamed
        {std::nullopt, QString(), true},           // out of it
        {std::nullopt, QString(), false},          // nothing changed
    };
    for (const Step& step : steps) {
      controller->chat()->setActiveProject(step.project, step.name.isEmpty() ? std::nullopt : std::optional(step.name));
      // At once, while a replaced list still exists (it is only let go), so
      // a new one cannot take its address.
      QQuickItem* now = item(QStringLiteral("messageList"));
      QVERIFY(now);
      QCOMPARE(now != list, step.rebuilt);
      list = now;
      QVERIFY(spinUntil([&] { return shown(item(QStringLiteral("messageRow0"))); }));
      QCOMPARE(sceneRect(list), sceneRect(item(QStringLiteral("chatSection"))));
    }
  }

  // A drop as the view hands it over: file links from QML reach the intake.
  void dropFromTheView() {
    QVERIFY2(open(false), qPrintable(loadError));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("заметка.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("текст");
    file.close();
    QQmlExpression drop(qmlContext(item(QStringLiteral("homeView"))), item(QStringLiteral("homeView")),
                        QStringLiteral("controller.dropItems([Qt.url('%1')], '', new ArrayBuffer(0))")
                            .arg(QUrl::fromLocalFile(file.fileName()).toString()));
    QCOMPARE(drop.evaluate().toBool(), true);
    QVERIFY(spinUntil([&] { return controller->chat()->pendingFileAttachments().size() == 1; }));
    QCOMPARE(controller->chat()->pendingFileAttachments().first().filename, QStringLiteral("заметка.txt"));
    QQmlExpression text(qmlContext(item(QStringLiteral("homeView"))), item(QStringLiteral("homeView")),
                        QStringLiteral("controller.canAcceptDrop(['text/plain'])"));
    QCOMPARE(text.evaluate().toBool(), false);
  }

  void keyboardAlone() {
    QVERIFY2(open(false), qPrintable(loadError));
    // Tab walks the toolbar in reading order, each control showing its focus.
    QCOMPARE(tabWalk(window, 3), (QStringList{QStringLiteral("chatModeButton"), QStringLiteral("agentModeButton"),
                                  QStringLiteral("newChatButton")}));
    controller->chat()->setCurrentInput(QStringLiteral("черновик"));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(controller->chat()->currentInput().isEmpty());
    QTest::keyClick(window, Qt::Key_Backtab);
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(controller->navigation()->selectedSection(), SidebarSection::Agent);
    screenshot(QStringLiteral("home-focus-light"));
  }

  void agentSectionWithTheRuntime() {
    f.runtime.set(true, false);
    // The toolbar with the agent's own tab buttons, as the app's window has it.
    QVERIFY2(open(true, agentHostQml), qPrintable(loadError));
    controller->navigation()->setSelectedSection(SidebarSection::Agent);
    QVERIFY(spinUntil([&] { return shown(item(QStringLiteral("quickPromptCard0"))); }));
    // Centred at the foot of the section, inside it.
    const QRectF prompts = sceneRect(item(QStringLiteral("quickPrompts")));
    const QRectF content = sceneRect(item(QStringLiteral("contentArea")));
    QCOMPARE(prompts.center().x(), content.center().x());
    QVERIFY2(content.contains(prompts) && prompts.bottom() > content.center().y(),
             qPrintable(QStringLiteral("prompts %1,%2 %3x%4").arg(prompts.x()).arg(prompts.y()).arg(prompts.width()).arg(prompts.height())));
    QVERIFY(shown(item(QStringLiteral("agentPanelControls"))));
    QVERIFY(shown(item(QStringLiteral("showAgentPanelButton"))));
    screenshot(QStringLiteral("home-agent-prompts-light"));
    click(QStringLiteral("quickPromptCard2"));
    QVERIFY(f.agent->input.startsWith(QStringLiteral("Составь план по улучшению этого проекта.")));
    QVERIFY(spinUntil([&] { return !item(QStringLiteral("quickPromptCard0")); }));

    click(QStringLiteral("showAgentPanelButton"));
    QVERIFY(f.agent->sidebar);
    QVERIFY(spinUntil([&] { return shown(item(QStringLiteral("agentPanel"))); }));
    QVERIFY(spinUntil([&] { return item(QStringLiteral("agentPanel"))->width() == controller->agentPanelWidth(); }));
    // Dragging the handle to the left widens the panel.
    QQuickItem* handle = item(QStringLiteral("agentPanelResizeHandle"));
    QVERIFY(handle);
    const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, 200)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int dx = 10; dx <= 80; dx += 10) QTest::mouseMove(window, from - QPoint(dx, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, from - QPoint(80, 0));
    QVERIFY(spinUntil([&] { return item(QStringLiteral("agentPanel"))->width() == controller->agentPanelWidth(); }));
    QVERIFY2(controller->agentPanelWidth() > 420 && controller->agentPanelWidth() < 450,
             qPrintable(QString::number(controller->agentPanelWidth())));
    // Hidden and shown again, as the app's toolbar with its tab buttons does
    // it: the tabs leave and come back with the panel.
    for (int round = 0; round < 3; ++round) {
      click(QStringLiteral("hideAgentPanelButton"));
      QVERIFY(!f.agent->sidebar);
      QVERIFY(spinUntil([&] { return !shown(item(QStringLiteral("agentPanel"))); }));
      QVERIFY(!shown(item(QStringLiteral("agentTabGit"))));
      QVERIFY(spinUntil([&] { return shown(item(QStringLiteral("showAgentPanelButton"))); }));
      polishWindow(window);
      click(QStringLiteral("showAgentPanelButton"));
      QVERIFY(f.agent->sidebar);
      QVERIFY(spinUntil([&] { return shown(item(QStringLiteral("agentTabGit"))) && shown(item(QStringLiteral("agentTabПлан"))); }));
      polishWindow(window);
    }
  }

  // The agent's panel open in the smallest window: the three columns fit,
  // and every control of the toolbar stays whole, in order and left of the
  // panel; the tabs keep their names where there is room.
  void toolbarBesideThePanel_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("named");
    QTest::newRow("toolbar-panel-minimum-light") << false << QSize(800, 600) << false;
    QTest::newRow("toolbar-panel-minimum-dark") << true << QSize(800, 600) << false;
    QTest::newRow("toolbar-panel-wide-light") << false << QSize(1400, 800) << true;
  }
  void toolbarBesideThePanel() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    QFETCH(bool, named);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    f.runtime.set(true, false);
    QVERIFY2(open(true, agentHostQml), qPrintable(loadError));
    window->resize(size);
    controller->navigation()->setSelectedSection(SidebarSection::Agent);
    controller->setAgentPanelShown(true);
    QQuickItem* panel = nullptr;
    QVERIFY(spinUntil([&] { return shown(panel = item(QStringLiteral("agentPanel"))); }));
    QVERIFY(spinUntil([&] { return shown(item(QStringLiteral("hideAgentPanelButton"))); }));
    QVERIFY(spinUntil([&] { return sceneRect(item(QStringLiteral("sidebarColumn"))).height() == size.height(); }));
    polishWindow(window);
    const QRectF panelRect = sceneRect(panel);
    QVERIFY2(panelRect.right() <= size.width() + 0.5, qPrintable(QString::number(panelRect.right())));
    const QStringList order{"modeSwitch", "newChatButton", "agentTabGit", "agentTabТерминал",
                            "agentTabЗадачи", "agentTabПлан", "hideAgentPanelButton"};
    double lastRight = 0;
    for (const QString& name : order) {
      QQuickItem* control = item(name);
      QVERIFY2(shown(control), qPrintable(name));
      const QRectF r = sceneRect(control);
      QVERIFY2(r.width() >= control->property("minimumWidth").toDouble() - 0.5 && r.width() > 0, qPrintable(name));
      QVERIFY2(r.left() >= lastRight - 0.5, qPrintable(QStringLiteral("%1 starts at %2, before %3").arg(name).arg(r.left()).arg(lastRight)));
      QVERIFY2(r.right() <= panelRect.left() + 0.5, qPrintable(QStringLiteral("%1 ends at %2, under the panel at %3").arg(name).arg(r.right()).arg(panelRect.left())));
      lastRight = r.right();
    }
    // A tab shows its name whole, or its symbol alone.
    for (const QString& name : order.mid(2, 4)) {
      QQuickItem* tab = item(name);
      QVERIFY2(spinUntil([&] { return tab->property("compact").toBool() != named; }),
               qPrintable(QStringLiteral("%1: %2 of %3").arg(name).arg(tab->width()).arg(tab->implicitWidth())));
    }
    screenshot(QString::fromLatin1(QTest::currentDataTag()));
  }

  void autoModelSheet() {
    Appearance::shared().setForcedScheme(Appearance::Scheme::Dark);
    QVERIFY2(open(false), qPrintable(loadError));
    controller->sheets()->setShowingZorvaProInfo(true);
    QQuickItem* add = nullptr;
    QVERIFY(spinUntil([&] { return (add = item(QStringLiteral("addModelsButton"))) && shown(add); }));
    screenshot(QStringLiteral("home-automodel-dark"));
    click(QStringLiteral("addModelsButton"));
    QVERIFY(!controller->sheets()->showingZorvaProInfo());
    f.screen.clock.advance(0.3);
    QVERIFY(controller->sheets()->showingModelsSettings());
    // Escape closes it.
    controller->sheets()->setShowingZorvaProInfo(true);
    QVERIFY(spinUntil([&] { return shown(item(QStringLiteral("addModelsButton"))); }));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !controller->sheets()->showingZorvaProInfo(); }));
  }

  void generationErrorUnderTheAnswer_data() { screenshots_data(); }
  // The service's error that ended an answer shows at the foot of the chat,
  // under the answer that stays as it came, and goes when the view model
  // clears it.
  void generationErrorUnderTheAnswer() {
    QVERIFY2(openInRowAppearance(), qPrintable(loadError));
    ChatMessage question, answer;
    question.id = 1;
    question.role = ChatMessage::Role::user;
    question.content = QList<MessageContent>{MessageContent::text(QStringLiteral("Сравни три языка программирования"))};
    answer.id = 2;
    answer.role = ChatMessage::Role::ai;
    answer.content = QList<MessageContent>{MessageContent::text(
        QStringLiteral("## Сравнение\n\nPython прост в изучении, Rust даёт безопасность памяти, а Go"))};
    controller->chat()->showChat(controller->chat()->chats().first(), {question, answer});
    QQuickItem* banner = item(QStringLiteral("generationErrorBanner"));
    QVERIFY(banner);
    QVERIFY(!shown(banner));

    const QString error = QStringLiteral("Превышен лимит запросов. Попробуйте через минуту.");
    controller->chat()->setGenerationError(error);
    QVERIFY(spinUntil([&] { return shown(banner) && banner->opacity() == 1; }));
    QCOMPARE(item(QStringLiteral("generationErrorText"))->property("text").toString(), error);
    // At the foot of the chat, inside the window, over nothing but the transcript.
    QQuickItem* section = item(QStringLiteral("chatSection"));
    const QRectF place = banner->mapRectToItem(section, QRectF(0, 0, banner->width(), banner->height()));
    QVERIFY(place.left() >= 0 && place.right() <= section->width());
    QCOMPARE(place.bottom(), section->height() - 12);
    screenshot(QStringLiteral("generation-error-") + QString::fromLatin1(QTest::currentDataTag()));

    controller->chat()->setGenerationError(std::nullopt);
    QVERIFY(spinUntil([&] { return !shown(banner); }));
  }

  // The dictation offer and the mini player never cover each other.
  void promoAndPlayerShareTheCorner() {
    f.runtime.set(true, false);
    controller = f.makeWindow(true);
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    window = showHostWindow(*engine, controller.get(), cornerHostQml, &loadError);
    QVERIFY2(window, qPrintable(loadError));
    QQuickItem* promo = item(QStringLiteral("promoCard"));
    QQuickItem* player = item(QStringLiteral("playerCard"));
    QVERIFY(promo && player);
    const qreal topAlone = sceneRect(promo).top();
    window->setProperty("playing", true);
    QVERIFY(spinUntil([&] { return !sceneRect(promo).intersects(sceneRect(player)); }));
    QVERIFY(sceneRect(promo).bottom() <= window->height());
    window->setProperty("playing", false);
    QVERIFY(spinUntil([&] { return qFuzzyCompare(sceneRect(promo).top(), topAlone); }));
    // Nor does the offer cover the agent's panel.
    controller->navigation()->setSelectedSection(SidebarSection::Agent);
    controller->setAgentPanelShown(true);
    QQuickItem* panel = nullptr;
    QVERIFY(spinUntil([&] { return (panel = item(QStringLiteral("agentPanel"))) && shown(panel); }));
    QVERIFY(spinUntil([&] { return sceneRect(promo).right() <= sceneRect(panel).left() + 1; }));
  }

  void screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::newRow("home-light") << false << QSize(1200, 800);
    QTest::newRow("home-dark") << true << QSize(1200, 800);
    QTest::newRow("home-small-dark") << true << QSize(640, 480);
    QTest::newRow("home-small-light") << false << QSize(640, 480);
  }
  void screenshots() {
    QFETCH(QSize, size);
    QVERIFY2(openInRowAppearance(), qPrintable(loadError));
    // Every part of the toolbar stays inside the window at the small size.
    QQuickItem* newChat = item(QStringLiteral("newChatButton"));
    QVERIFY(newChat->mapToScene(QPointF(newChat->width(), 0)).x() <= size.width());
    screenshot(QString::fromLatin1(QTest::currentDataTag()));
  }
};

ZORVA_WEBENGINE_TEST_MAIN(HomeViewTest)
#include "tst_home_view.moc"
