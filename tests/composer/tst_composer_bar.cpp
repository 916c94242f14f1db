// The composer bar in the main window, offscreen, over the real chat view
// model against the stand-in: Return submits and Shift+Return breaks the
// line, the field grows from 1 to 12 lines, the previews come and go, the
// refusal text shows, Ctrl+Return sends only while the send button shows,
// and the bar works by keyboard. Screenshots (light, dark, the window's
// minimum size) go to build/screenshots.
#include "support/TestSupport.h"
#include "../mainwindow/MainWindowTestSupport.h"
#include "composer/ComposerController.h"
#include "composer/FileIntake.h"
#include "platform/Appearance.h"
#include "support/QuickTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zorva_ComposerPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerControlsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MainPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

using namespace zorva;
using namespace zorva::test;

namespace {

const char* hostQml = R"(
import QtQuick
import QtQuick.Window
import Zorva.Main
import Zorva.Composer
Window {
    id: window
    property MainWindowController controller
    width: 1200
    height: 800
    visible: true
    HomeView {
        anchors.fill: parent
        controller: window.controller
        composer: Component { ComposerBar { controller: window.controller } }
    }
}
)";

}  // namespace

class ComposerBarTest : public QObject {
  Q_OBJECT

  WindowFixture f;
  std::unique_ptr<MainWindowController> controller;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
  QTemporaryDir dir;

  ComposerController& composer() { return *controller->composer(); }
  ChatViewModel& chat() { return *controller->chat(); }

  void open() {
    controller = f.makeWindow(true);
    engine = std::make_unique<QQmlApplicationEngine>();
    window = showHostWindow(*engine, controller.get(), hostQml);
    QVERIFY(window);
  }
  QQuickItem* item(const QString& name) { return findInWindow(window, name); }
  QQuickItem* field() { return item(QStringLiteral("composerTextArea")); }
  void focusField() {
    // The bar asks for the keyboard half a second after it shows.
    f.screen.clock.advance(0.6);
    QVERIFY(spinUntil([&] { return field() && field()->hasActiveFocus(); }));
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(window, k, mods); }
  qreal fieldHeight() { return item(QStringLiteral("composerField"))->height(); }
  int count(const QString& name) {
    int n = 0;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
      if (i->objectName() == name && i->isVisible()) ++n;
      for (QQuickItem* c : i->childItems()) walk(c);
    };
    walk(window->contentItem());
    return n;
  }
  QString file(const QString& name) {
    QFile out(dir.filePath(name));
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write("x");
    return out.fileName();
  }
  QString png(const QString& name, QColor color) {
    QImage image(120, 80, QImage::Format_ARGB32);
    image.fill(color);
    image.save(dir.filePath(name), "PNG");
    return dir.filePath(name);
  }
  bool attach(const QList<QUrl>& urls) {
    QSignalSpy idle(&controller->intake(), &FileIntake::idle);
    composer().importFiles(urls);
    return idle.wait(30000) || !idle.isEmpty();
  }
  void screenshot(const QString& name) {
    QVERIFY(saveSettledScreenshot(window, test::screenshotDir(), name));
  }
  void openChatWithEndlessAnswers() {
    f.screen.chat->addChat(QStringLiteral("Рабочий"), QStringLiteral("aiplus"));
    wait(chat().loadChats());
    wait(chat().selectChat(chat().chats().first()));
    f.screen.chat->setAnswerScript([](qint64) {});
  }

 private Q_SLOTS:
  void init() {
    UserDefaults::standard().set(WindowSheets::hasSeenAppOnboardingKey, true);
    UserDefaults::standard().set(WindowSheets::hasSeenAgentOnboardingKey, true);
    UserDefaults::standard().remove(models::lastSelectedModelKey);
    QVERIFY(f.start());
    f.runtime.set(true, false);
  }
  void cleanup() {
    engine.reset();
    window = nullptr;
    controller.reset();
    f.stop();
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  void returnShiftReturnAndGrowth() {
    open();
    if (!window) QFAIL("the window did not open");
    focusField();
    QCOMPARE(controller->isInputFocused(), true);
    QVERIFY(controller->inputBarHeight() > 0);
    const qreal oneLine = fieldHeight();
    QVERIFY(oneLine > 10);

    typeText(window, QStringLiteral("Строка"));
    key(Qt::Key_Return, Qt::ShiftModifier);
    typeText(window, QStringLiteral("ещё"));
    QCOMPARE(chat().currentInput(), QStringLiteral("Строка\nещё"));
    QVERIFY(chat().messages().isEmpty());
    QVERIFY(spinUntil([&] { return fieldHeight() > oneLine * 1.5; }));

    // Twelve lines show in full; more scroll.
    for (int i = 0; i < 10; ++i) key(Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY2(spinUntil([&] { return fieldHeight() > oneLine * 10; }),
             qPrintable(QStringLiteral("%1 vs %2").arg(fieldHeight()).arg(oneLine)));
    QVERIFY(window->contentItem());
    window->contentItem()->ensurePolished();
    deliverQueued();
    const qreal twelve = fieldHeight();
    for (int i = 0; i < 6; ++i) key(Qt::Key_Return, Qt::ShiftModifier);
    // The six lines are in (the text grew), laid out, and the field no taller.
    QVERIFY(spinUntil([&] { return chat().currentInput().count(QLatin1Char('\n')) >= 17; }));
    window->contentItem()->ensurePolished();
    deliverQueued();
    QCOMPARE(fieldHeight(), twelve);

    // Return sends what is there (the view model takes the text as it is).
    chat().setCurrentInput(QStringLiteral("Что такое PDF?"));
    key(Qt::Key_Return);
    QCOMPARE(chat().messages().size(), 2);
    QVERIFY(chat().currentInput().isEmpty());
    QVERIFY(spinUntil([&] { return qAbs(fieldHeight() - oneLine) < 1; }));
  }

  // Ctrl+Return: the send button's key, never while the stop button shows.
  void controlReturnOnlyInTheSendVariant() {
    open();
    if (!window) QFAIL("the window did not open");
    openChatWithEndlessAnswers();
    focusField();
    typeText(window, QStringLiteral("Первый"));
    key(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(chat().messages().size(), 2);
    QVERIFY(spinUntil([&] { return item(QStringLiteral("stopButton")) && item(QStringLiteral("stopButton"))->isVisible(); }));

    typeText(window, QStringLiteral("Второй"));
    key(Qt::Key_Return, Qt::ControlModifier);
    key(Qt::Key_Enter, Qt::ControlModifier);
    key(Qt::Key_Return);
    QCOMPARE(chat().messages().size(), 2);
    QCOMPARE(chat().currentInput(), QStringLiteral("Второй"));  // no line break either
    screenshot(QStringLiteral("composer-streaming-light"));

    click(item(QStringLiteral("stopButton")));
    QVERIFY(!chat().isGenerating());
    QVERIFY(spinUntil([&] { return item(QStringLiteral("sendButton")) != nullptr; }));
    key(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(chat().messages().size(), 4);
  }

  void previewsErrorAndMode() {
    open();
    if (!window) QFAIL("the window did not open");
    QVERIFY(attach({QUrl::fromLocalFile(png(QStringLiteral("кот.png"), Qt::darkCyan)),
                    QUrl::fromLocalFile(file(QStringLiteral("отчёт.pdf"))),
                    QUrl::fromLocalFile(file(QStringLiteral("таблица.xlsx")))}));
    QVERIFY(spinUntil([&] { return count(QStringLiteral("imageAttachment")) == 1; }));
    QCOMPARE(count(QStringLiteral("fileAttachmentChip")), 2);
    QVERIFY(spinUntil([&] {
      QQuickItem* attachment = item(QStringLiteral("imageAttachment"));
      QQuickItem* thumb = attachment ? attachment->findChild<QQuickItem*>(QStringLiteral("thumbnailImage")) : nullptr;
      return thumb && thumb->isVisible();
    }));
    chat().setEditImage(QUrl::fromLocalFile(png(QStringLiteral("edit.png"), Qt::darkMagenta)).toString(), QString());
    QVERIFY(spinUntil([&] { return item(QStringLiteral("editImagePreview"))->isVisible(); }));
    QCOMPARE(field()->property("placeholderText").toString(), QStringLiteral("Опишите изменения..."));
    composer().setInputMode(InputMode::WebSearch);
    QVERIFY(spinUntil([&] { return item(QStringLiteral("modeChip"))->isVisible(); }));

    // A refused file: its text shows in the composer, however the file came.
    QVERIFY(attach({QUrl::fromLocalFile(file(QStringLiteral("setup.exe")))}));
    QVERIFY(spinUntil([&] { return item(QStringLiteral("composerError"))->isVisible(); }));
    QCOMPARE(item(QStringLiteral("composerErrorText"))->property("text").toString(),
             QStringLiteral("Формат .exe не поддерживается"));
    screenshot(QStringLiteral("composer-previews-light"));
    Appearance::shared().setForcedScheme(Appearance::Scheme::Dark);
    screenshot(QStringLiteral("composer-previews-dark"));
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);

    click(item(QStringLiteral("composerErrorClose")));
    QVERIFY(composer().errorText().isEmpty());
    QVERIFY(spinUntil([&] { return !item(QStringLiteral("composerError"))->isVisible(); }));

    // Removing the middle file keeps the others in order.
    click(findItem(item(QStringLiteral("attachmentRow")), QStringLiteral("chipRemove")));
    QVERIFY(spinUntil([&] { return count(QStringLiteral("fileAttachmentChip")) == 1; }));
    QCOMPARE(chat().pendingFileAttachments().size(), 2);
    QCOMPARE(chat().pendingFileAttachments().last().filename, QStringLiteral("таблица.xlsx"));
    click(item(QStringLiteral("imageAttachmentRemove")));
    click(item(QStringLiteral("editImageRemove")));
    QVERIFY(!chat().pendingEditImageUrl());
    click(item(QStringLiteral("modeChipRemove")));
    QCOMPARE(composer().inputMode(), InputMode::None);
    QVERIFY(spinUntil([&] { return count(QStringLiteral("imageAttachment")) == 0; }));
  }

  // A text the composer is handed («Изменить» on a picture puts its prompt
  // there, over what was typed) is continued at its end, while typing in
  // the middle of one's own text still goes where the caret is.
  void handedTextIsContinuedAtItsEnd() {
    open();
    if (!window) QFAIL("the window did not open");
    focusField();
    const QString prompt = QStringLiteral("Отредактируй это изображение, сделай так, чтобы: ");
    const QString picture = QUrl::fromLocalFile(png(QStringLiteral("кот.png"), Qt::darkYellow)).toString();
    chat().setEditImage(picture, prompt);
    typeText(window, QStringLiteral("рыжий"));
    QCOMPARE(chat().currentInput(), prompt + QStringLiteral("рыжий"));

    chat().setCurrentInput(QString());
    typeText(window, QStringLiteral("ab"));
    key(Qt::Key_Left);
    typeText(window, QStringLiteral("X"));
    QCOMPARE(chat().currentInput(), QStringLiteral("aXb"));
    key(Qt::Key_Home);
    chat().setEditImage(picture, prompt);
    typeText(window, QStringLiteral("синий"));
    QCOMPARE(chat().currentInput(), prompt + QStringLiteral("синий"));
  }

  // An error text that carries markup (a file name, the service's words)
  // shows literally in the bar and in the sheet, and fetches nothing.
  void errorTextShowsLiterally() {
    open();
    if (!window) QFAIL("the window did not open");
    const QString hostile = QStringLiteral("<b>Отчёт</b> <img src=\"%1/leak.png\">").arg(f.screen.server->origin().toString());
    f.screen.server->clearRequests();
    chat().setFileValidationErrorText(hostile);
    QVERIFY(spinUntil([&] { return item(QStringLiteral("composerError"))->isVisible(); }));
    composer().setShowingAttachmentSheet(true);
    QVERIFY(spinUntil([&] { return item(QStringLiteral("sheetError")) && item(QStringLiteral("sheetError"))->isVisible(); }));
    // A picture the window loads from the same service, asked for after the
    // texts were laid out: a fetch they started would arrive before it.
    QQmlComponent probe(qmlEngine(window->contentItem()));
    probe.setData(QStringLiteral("import QtQuick\nImage { source: \"%1/probe.png\" }")
                      .arg(f.screen.server->origin().toString())
                      .toUtf8(),
                  QUrl(QStringLiteral("qrc:/tst/Probe.qml")));
    std::unique_ptr<QObject> image(probe.create());
    QVERIFY2(image, qPrintable(probe.errorString()));
    qobject_cast<QQuickItem*>(image.get())->setParentItem(window->contentItem());
    QVERIFY(spinUntil([&] { return !f.screen.server->requestsTo(QStringLiteral("/probe.png")).isEmpty(); }));
    QCOMPARE(f.screen.server->requestsTo(QStringLiteral("/leak.png")).size(), 0);
    QQuickItem* bar = item(QStringLiteral("composerErrorText"));
    QCOMPARE(bar->property("text").toString(), hostile);
    QCOMPARE(bar->property("textFormat").toInt(), 0);  // Text.PlainText
    composer().setShowingAttachmentSheet(false);
  }

  // The sheet by keyboard: open it from the modes button, walk to a card,
  // choose it with Return; Escape closes it.
  void sheetByKeyboard() {
    open();
    if (!window) QFAIL("the window did not open");
    focusField();
    QQuickItem* modes = item(QStringLiteral("modesButton"));
    QVERIFY(modes);
    // Tab from the field: the attach button, then the modes button.
    for (int i = 0; i < 6 && window->activeFocusItem() != modes; ++i) key(Qt::Key_Tab);
    QCOMPARE(window->activeFocusItem(), modes);
    QVERIFY(modes->property("visualFocus").toBool());
    key(Qt::Key_Space);
    QVERIFY(composer().showingAttachmentSheet());
    QVERIFY(spinUntil([&] { return item(QStringLiteral("modeCard2")) && item(QStringLiteral("modeCard2"))->isVisible(); }));
    screenshot(QStringLiteral("composer-sheet-light"));
    Appearance::shared().setForcedScheme(Appearance::Scheme::Dark);
    screenshot(QStringLiteral("composer-sheet-dark"));
    QQuickItem* card = item(QStringLiteral("modeCard2"));
    for (int i = 0; i < 10 && window->activeFocusItem() != card; ++i) key(Qt::Key_Tab);
    QCOMPARE(window->activeFocusItem(), card);
    key(Qt::Key_Return);
    QCOMPARE(composer().inputMode(), InputMode::DeepResearch);
    QVERIFY(!composer().showingAttachmentSheet());

    composer().setShowingAttachmentSheet(true);
    QVERIFY(spinUntil([&] { return item(QStringLiteral("sheetCloseButton")) && item(QStringLiteral("sheetCloseButton"))->hasActiveFocus(); }));
    key(Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !composer().showingAttachmentSheet(); }));
  }

  // The controls mounted in the bar: one model menu per section (both use
  // Ctrl+Shift+M), Ctrl+U reaches the attach button once, and the bar's one
  // tooltip shows for the hovered button but never while a menu is open.
  void controlsBySection() {
    open();
    if (!window) QFAIL("the window did not open");
    f.agent->modelIds = {QStringLiteral("auto"), QStringLiteral("claude-sonnet-4-6")};
    QQuickItem* chatMenu = item(QStringLiteral("chatModelMenuButton"));
    QQuickItem* agentMenu = item(QStringLiteral("agentModelMenuButton"));
    QQuickItem* depthMenu = item(QStringLiteral("thinkingDepthMenuButton"));
    QVERIFY(chatMenu && agentMenu && depthMenu);
    auto opened = [](QQuickItem* button) { return button->property("menu").value<QObject*>()->property("opened").toBool(); };
    QVERIFY(chatMenu->isVisible() && !agentMenu->isVisible() && !depthMenu->isVisible());

    // Hovering the attach button shows its tooltip; an open menu hides it.
    QQuickItem* attachButton = item(QStringLiteral("attachButton"));
    QTest::mouseMove(window, attachButton->mapToScene(QPointF(attachButton->width() / 2, attachButton->height() / 2)).toPoint());
    QQuickItem* tip = item(QStringLiteral("inputBarTooltip"));
    QVERIFY(tip);
    QVERIFY(spinUntil([&] { return tip->isVisible(); }));
    QCOMPARE(tip->property("text").toString(), QStringLiteral("Прикрепить файл"));
    screenshot(QStringLiteral("composer-bar-tooltip-light"));
    focusField();
    key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(spinUntil([&] { return opened(chatMenu); }));
    QVERIFY(!opened(agentMenu));
    QVERIFY(spinUntil([&] { return !tip->isVisible(); }));
    screenshot(QStringLiteral("composer-chat-menu-light"));
    key(Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !opened(chatMenu); }));

    // Ctrl+U: one press, one click of the attach button.
    QSignalSpy attachClicks(attachButton, SIGNAL(clicked()));
    key(Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(attachClicks.size(), 1);
    key(Qt::Key_Escape);  // the file dialog

    // The agent section has a composer of its own (the agent screen's, with
    // the agent's menus): the bar goes, and comes back with the chat's menu.
    controller->navigation()->setSelectedSection(SidebarSection::Agent);
    QVERIFY(spinUntil([&] { return item(QStringLiteral("composerBar")) == nullptr; }));
    controller->navigation()->setSelectedSection(SidebarSection::Chats);
    QVERIFY(spinUntil([&] {
      QQuickItem* menu = item(QStringLiteral("chatModelMenuButton"));
      return menu && menu->isVisible();
    }));
    QVERIFY(!item(QStringLiteral("agentModelMenuButton"))->isVisible());
  }

  void agentSectionWithoutTheBarAndSmallWindow() {
    open();
    if (!window) QFAIL("the window did not open");
    // The agent screen brings its own composer: the bar is not in the agent section.
    controller->navigation()->setSelectedSection(SidebarSection::Agent);
    QVERIFY(spinUntil([&] { return item(QStringLiteral("composerBar")) == nullptr; }));
    controller->navigation()->setSelectedSection(SidebarSection::Chats);
    QVERIFY(spinUntil([&] { return item(QStringLiteral("composerBar")) != nullptr; }));
    window->resize(800, 600);
    Appearance::shared().setForcedScheme(Appearance::Scheme::Dark);
    screenshot(QStringLiteral("composer-chat-small-dark"));
  }
};

ZORVA_QUICK_TEST_MAIN(ComposerBarTest)
#include "tst_composer_bar.moc"
