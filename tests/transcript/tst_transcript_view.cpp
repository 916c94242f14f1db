// The transcript as the user sees it: a long chat opens at its end, the
// bubble's copy takes every text line, and every part kind drawn in light
// and dark (screenshots under build/screenshots).
#include "../chatviewmodel/ChatViewModelTestSupport.h"
#include "platform/Appearance.h"
#include "transcript/TranscriptScroller.h"
#include "TranscriptWindowStandIn.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace zorva;

namespace {

using WindowStandIn = test::TranscriptWindowStandIn;

ChatMessage msg(qint64 id, ChatMessage::Role role, QList<MessageContent> parts) {
  ChatMessage m;
  m.id = id;
  m.chatId = 5;
  m.role = role;
  m.content = std::move(parts);
  return m;
}

QQuickItem* findItem(QQuickItem* from, const QString& name) {
  for (QQuickItem* child : from->childItems()) {
    if (child->objectName() == name) return child;
    if (auto* found = findItem(child, name)) return found;
  }
  return nullptr;
}

}  // namespace

class TranscriptViewTest : public QObject {
  Q_OBJECT
  QQmlEngine engine_;
  std::unique_ptr<test::ScreenFixture> fx_;
  std::unique_ptr<ChatViewModel> vm_;
  WindowStandIn window_;

  std::unique_ptr<QObject> load(int width, int height) {
    QQmlComponent component(&engine_);
    component.setData(QStringLiteral("import QtQuick\nimport Zorva.Ui\nimport Zorva.Transcript\n"
                                     "Window { id: w; width: %1; height: %2; visible: true; color: ZorvaColor.background\n"
                                     "  property QtObject controller\n"
                                     "  TranscriptView { anchors.fill: parent; controller: w.controller } }\n")
                          .arg(width)
                          .arg(height)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/tst/Transcript.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{"controller", QVariant::fromValue<QObject*>(&window_)}}));
    if (!root) qWarning() << component.errorString();
    return root;
  }
  static QQuickItem* list(QObject* root) {
    return findItem(qobject_cast<QQuickWindow*>(root)->contentItem(), QStringLiteral("messageList"));
  }

 private Q_SLOTS:
  void initTestCase() {
    QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10));
    engine_.addImportPath(QStringLiteral("qrc:/"));
    fx_ = std::make_unique<test::ScreenFixture>();
    vm_ = fx_->makeViewModel();
    window_.chat = vm_.get();
  }
  void cleanupTestCase() {
    vm_.reset();
    fx_.reset();
  }

  // Rows of very different heights: the list still ends at the last one.
  void opensAtTheEnd() {
    QList<ChatMessage> messages;
    for (int i = 0; i < 60; ++i) {
      const bool user = i % 2 == 0;
      const QString body = user ? QStringLiteral("Вопрос %1").arg(i)
                                : QStringLiteral("Ответ %1\n\n").arg(i) + QStringLiteral("Длинная строка ответа. ").repeated(i % 7 * 20);
      messages.append(msg(i + 1, user ? ChatMessage::Role::user : ChatMessage::Role::assistant,
                          {MessageContent::text(body)}));
    }
    vm_->setMessages(messages);
    auto root = load(900, 700);
    QVERIFY(root);
    QVERIFY(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow*>(root.get())));
    QQuickItem* view = list(root.get());
    QVERIFY(view);
    // How far the end of the content (with its bottom margin) lies below the view.
    auto gap = [view] {
      return view->property("contentHeight").toDouble() + view->property("originY").toDouble() +
             view->property("bottomMargin").toDouble() - view->property("contentY").toDouble() - view->height();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(std::abs(gap()) < 1, qPrintable(QStringLiteral("gap %1 contentY %2 originY %3 h %4 ch %5").arg(gap()).arg(view->property("contentY").toDouble()).arg(view->property("originY").toDouble()).arg(view->height()).arg(view->property("contentHeight").toDouble())), 3000);
    QTest::qWait(500);
    QVERIFY2(std::abs(gap()) < 1, qPrintable(QString::number(gap())));
    QCOMPARE(window_.showScrollToBottom, false);
    // The last row is on screen.
    QQuickItem* last = findItem(view, QStringLiteral("messageRow59"));
    QVERIFY(last);
    const QPointF bottom = last->mapToItem(view, QPointF(0, last->height()));
    QVERIFY2(bottom.y() <= view->height() && bottom.y() > 0, qPrintable(QString::number(bottom.y())));

    // Scrolled to the top, the button shows; pressing it brings back the end.
    QMetaObject::invokeMethod(view, "positionViewAtBeginning");
    auto* scroller = view->findChild<transcript::TranscriptScroller*>();
    QVERIFY(scroller);
    QTRY_VERIFY2(window_.showScrollToBottom, qPrintable(QStringLiteral("enabled %1 gap %2 near %3").arg(scroller->scrollButtonEnabled()).arg(gap()).arg(scroller->lastScrollMetrics()->isNearBottom)));
    Q_EMIT window_.scrollToBottomRequested();
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(gap()) < 1, 2000);
    QTRY_VERIFY(!window_.showScrollToBottom);
  }

  // Rows built during the glide to the end make the content grow near the
  // bottom: the list follows with a jump, which reports its geometry from
  // inside the report that caused it. The decision taken at the end (button
  // hidden) is the one that stays, not the one taken just before the jump.
  void buttonStaysHiddenAfterAFollowJump() {
    QList<ChatMessage> messages;
    for (int i = 0; i < 10; ++i) messages.append(msg(i + 1, i % 2 ? ChatMessage::Role::assistant : ChatMessage::Role::user,
                                                     {MessageContent::text(QStringLiteral("строка"))}));
    vm_->setMessages(messages);
    transcript::TranscriptScroller scroller(fx_->clock, nullptr);
    scroller.setChat(vm_.get());
    const double viewHeight = 700;
    double contentHeight = 5000;
    QObject::connect(&scroller, &transcript::TranscriptScroller::scrollToEndRequested, &scroller,
                     [&](int, bool animated) {
                       if (!animated) scroller.geometryChanged(contentHeight, contentHeight - viewHeight, viewHeight);
                     });
    scroller.appeared();
    fx_->clock.advance(0.5);
    QCOMPARE(scroller.initialScrollDone(), true);
    QCOMPARE(scroller.scrollButtonEnabled(), true);

    scroller.geometryChanged(contentHeight, 0, viewHeight);  // the reader went to the top
    QTRY_COMPARE(scroller.showScrollToBottom(), true);
    scroller.scrollToBottomPressed();                         // the glide starts
    QCOMPARE(scroller.showScrollToBottom(), false);
    scroller.geometryChanged(contentHeight, 4100, viewHeight);  // the glide is near the end
    contentHeight = 6000;                                       // a tall row was built below
    scroller.geometryChanged(contentHeight, 4150, viewHeight);
    QTest::qWait(50);
    QCOMPARE(scroller.showScrollToBottom(), false);
    QCOMPARE(scroller.lastScrollMetrics()->isNearBottom, true);
  }

  void copyTakesEveryTextLine() {
    vm_->setMessages({msg(1, ChatMessage::Role::user, {MessageContent::text("первая"), MessageContent::text("вторая")})});
    auto root = load(700, 500);
    QVERIFY(root);
    QQuickItem* view = list(root.get());
    QTRY_VERIFY(findItem(view, QStringLiteral("messageRow0")));
    QQuickItem* row = findItem(view, QStringLiteral("messageRow0"));
    auto* copy = row->findChild<QObject*>(QStringLiteral("copyItem"));
    QVERIFY(copy);
    QMetaObject::invokeMethod(copy, "triggered");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("первая\nвторая"));
  }

  // By keyboard alone: Tab reaches the file card, the bubble, the reasoning
  // header and the artifact card, each showing its focus; Return opens the
  // bubble's actions and runs the chosen one, unfolds the reasoning (once:
  // not folded back by a second handler), opens the artifact once; Escape
  // closes an open menu.
  void keyboardAlone() {
    vm_->setMessages({
        msg(1, ChatMessage::Role::user,
            {MessageContent::file("https://127.0.0.1:1/report.pdf", "Отчёт.pdf", "application/pdf"),
             MessageContent::text("Сделай обзор")}),
        msg(2, ChatMessage::Role::assistant,
            {MessageContent::thinking("Сначала данные"), MessageContent::text("Обзор готов."),
             MessageContent::makeArtifact({"a7", "Скрипт", "code", "print(1)", 1})}),
    });
    auto root = load(800, 600);
    QVERIFY(root);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    QTRY_VERIFY(window->isActive());
    QQuickItem* view = list(root.get());
    QTRY_VERIFY(findItem(view, QStringLiteral("messageRow1")));

    QStringList order;
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(window, Qt::Key_Tab);
      QQuickItem* focused = window->activeFocusItem();
      QVERIFY(focused);
      QVERIFY2(focused->property("visualFocus").toBool(), qPrintable(focused->objectName()));
      order << focused->objectName();
    }
    QCOMPARE(order, (QStringList{QStringLiteral("fileCard"), QStringLiteral("bubble"), QStringLiteral("thinkingHeader")}));

    // Return unfolds the reasoning.
    QQuickItem* thinking = findItem(view, QStringLiteral("thinkingContent"));
    QVERIFY(thinking);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY(thinking->property("isExpanded").toBool());
    QTest::qWait(50);
    QVERIFY(thinking->property("isExpanded").toBool());

    QTest::keyClick(window, Qt::Key_Tab);
    QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());
    QCOMPARE(window->activeFocusItem()->property("artifact").toMap().value("id").toString(), QStringLiteral("a7"));
    window_.artifactOpenings = 0;
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(window_.artifactOpenings, 1);
    QCOMPARE(window_.openedArtifact, QStringLiteral("a7"));
    QTest::keyClick(window, Qt::Key_Backtab);

    // Back on the bubble: Return opens its actions, Escape closes them,
    // Return on "Копировать" copies the text.
    QTest::keyClick(window, Qt::Key_Backtab);
    QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("bubble"));
    QObject* menu = findItem(view, QStringLiteral("messageRow0"))->findChild<QObject*>(QStringLiteral("bubbleMenu"));
    QVERIFY(menu);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY(menu->property("opened").toBool());
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("visible").toBool());
    QTRY_COMPARE(window->activeFocusItem()->objectName(), QStringLiteral("bubble"));  // the focus is back
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY(menu->property("opened").toBool());
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Сделай обзор"));
    QTRY_VERIFY(!menu->property("visible").toBool());

    // The file card: the menu key opens its actions, Escape closes them.
    QTest::keyClick(window, Qt::Key_Backtab);
    QQuickItem* card = window->activeFocusItem();
    QCOMPARE(card->objectName(), QStringLiteral("fileCard"));
    QTest::keyClick(window, Qt::Key_Menu);
    QObject* cardMenu = card->findChild<QObject*>(QStringLiteral("fileMenu"));
    QVERIFY(cardMenu);
    QTRY_VERIFY(cardMenu->property("opened").toBool());
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!cardMenu->property("visible").toBool());
    QTRY_COMPARE(window->activeFocusItem(), card);
    QVERIFY(card->property("visualFocus").toBool());
  }

  void everyPartKind_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::newRow("light") << false << QSize(1000, 2300);
    QTest::newRow("dark") << true << QSize(1000, 2300);
    QTest::newRow("small") << false << QSize(800, 600);  // the window's minimum size
  }
  void everyPartKind() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    WebSearchContent search;
    search.query = QStringLiteral("погода");
    vm_->setMessages({
        msg(1, ChatMessage::Role::user,
            {MessageContent::image("https://127.0.0.1:1/missing.png"),
             MessageContent::file("https://127.0.0.1:1/report.pdf", "Отчёт.pdf", "application/pdf"),
             MessageContent::text("Сделай обзор, картинку и таблицу")}),
        msg(2, ChatMessage::Role::assistant,
            {MessageContent::thinking("Нужно **сначала** собрать данные, *потом* написать обзор."),
             MessageContent::text("## Обзор\n\nВот **краткий** обзор с кодом `x = 1`.\n\n- пункт один\n- пункт два"),
             MessageContent::makeArtifact({"a1", "Скрипт анализа", "code", "print(1)", 2}),
             MessageContent::file("https://127.0.0.1:1/data.xlsx", "data.xlsx", "application/vnd.ms-excel"),
             MessageContent::music("https://127.0.0.1:1/track.mp3"),
             MessageContent::image("https://127.0.0.1:1/picture.png"),
             MessageContent::video("https://127.0.0.1:1/clip.mp4"),
             MessageContent::searchInProgress("погода в Москве"), MessageContent::makeSearch(search),
             MessageContent::generating("file"), MessageContent::generating("image")}),
        msg(3, ChatMessage::Role::user, {MessageContent::text("И ещё вопрос")}),
        msg(4, ChatMessage::Role::assistant, {MessageContent::thinking("Думаю")}),
    });
    vm_->setIsGenerating(true);
    auto root = load(size.width(), size.height());
    QVERIFY(root);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QQuickItem* view = list(root.get());
    QTRY_VERIFY(findItem(view, QStringLiteral("messageRow3")));
    if (size.height() < 1000) {  // the small window shows the end of the answer: the rest was checked above
      QTest::qWait(600);
      QVERIFY(window->grabWindow().save(QStringLiteral(ZORVA_SCREENSHOT_DIR "/transcript-small.png")));
      vm_->setIsGenerating(false);
      return;
    }
    QVERIFY(findItem(view, QStringLiteral("thinkingDots")));  // the streaming answer has only thinking
    QVERIFY(findItem(view, QStringLiteral("part_fileSkeleton")));
    QVERIFY(findItem(view, QStringLiteral("part_mediaSkeleton")));
    QVERIFY(findItem(view, QStringLiteral("part_music")));
    QVERIFY(findItem(view, QStringLiteral("part_userImage")));
    QTest::qWait(600);
    const QImage shot = window->grabWindow();
    QDir().mkpath(QStringLiteral(ZORVA_SCREENSHOT_DIR));
    QVERIFY(shot.save(QStringLiteral(ZORVA_SCREENSHOT_DIR "/transcript-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
    vm_->setIsGenerating(false);
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }
};

QTEST_MAIN(TranscriptViewTest)
#include "tst_transcript_view.moc"
