// The transcript as the user sees it: a long chat opens at its end, the
// bubble's copy takes every text line, each part kind gets its own view
// (pictures open the viewer, a search shows its progress then its results,
// cited sources show under the answer), it works by keyboard alone, and every
// part kind is drawn in light, dark and at the window's smallest size, where a
// generating chat shows its first messages (screenshots under build/screenshots).
#include "support/QuickTestSupport.h"
#include "support/WebEngineTestSupport.h"
#include "../chatviewmodel/ChatViewModelTestSupport.h"
#include "../chatviewmodel/StreamTestSupport.h"
#include "PdfFixture.h"
#include "StandInServer.h"
#include "mediaviewmodel/ImageViewer.h"
#include "platform/Appearance.h"
#include "support/TestSupport.h"
#include "chatviewmodel/MessagePartsModel.h"
#include "transcript/TranscriptScroller.h"
#include "TranscriptWindowStandIn.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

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

// A picture the stand-in serves: a colour ramp, so a screenshot shows it.
QByteArray picture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixelColor(x, y, QColor::fromHsv((x * 300 / width) % 360, 140, 90 + y * 120 / height));
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

// A page with a title band and lines, as a thumbnail shows them.
QByteArray reportPdf() {
  return test::onePagePdf([](QPainter& painter, int w, int) {
    painter.fillRect(QRect(0, 0, w, w / 5), QColor(0x2f, 0x55, 0xd4));
    for (int line = 0; line < 12; ++line)
      painter.fillRect(QRect(w / 10, w / 4 + line * w / 16, w * (line % 3 == 2 ? 5 : 8) / 10, w / 40), Qt::gray);
  });
}

WebSearchContent searchWithResults(int count) {
  WebSearchContent search;
  search.query = QStringLiteral("погода в Москве");
  QList<WebSearchResult> results;
  for (int i = 1; i <= count; ++i)
    results.append({QStringLiteral("Прогноз погоды %1").arg(i), QStringLiteral("https://Site%1.example.ru/p").arg(i),
                    QStringLiteral("Подробный прогноз на неделю"), std::nullopt});
  search.results = results;
  search.answer = QList<WebSearchAnswerItem>{
      WebSearchAnswerItem(QStringLiteral("В Москве тепло [1](https://Site1.example.ru/p)."), std::nullopt)};
  return search;
}

// The first item under `from` made from the QML type `type`.
QQuickItem* findType(QQuickItem* from, const QString& type) {
  for (QQuickItem* child : from->childItems()) {
    if (QString::fromLatin1(child->metaObject()->className()).startsWith(type + QLatin1Char('_'))) return child;
    if (auto* found = findType(child, type)) return found;
  }
  return nullptr;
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

  standin::StandInServer media_;

  QString mediaUrl(const QString& path) const { return media_.origin().toString() + path; }

  QString loadError_;  // why the last window did not come up

  // The transcript as the window shows it, with the full-window viewer over
  // it; none when it does not load (why in loadError_). Qt 6.4 crashes making
  // an object of a component that did not load, so it is not asked to.
  std::unique_ptr<QObject> load(int width, int height) {
    QQmlComponent component(&engine_);
    component.setData(test::transcriptWindowQml(width, height),
                      QUrl(QStringLiteral("qrc:/tst/Transcript.qml")));
    if (!component.isReady()) {
      loadError_ = QStringLiteral("the transcript did not load: ") + component.errorString();
      return nullptr;
    }
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{"controller", QVariant::fromValue<QObject*>(&window_)}}));
    if (!root) loadError_ = QStringLiteral("the transcript was not made: ") + component.errorString();
    return root;
  }
  static QQuickItem* list(QObject* root) {
    return findItem(qobject_cast<QQuickWindow*>(root)->contentItem(), QStringLiteral("messageList"));
  }
  // The list's scroller once the whole of its appearance has run (the jump
  // to the end, then the button enabled) and the list has stopped moving:
  // nothing it scheduled is still to come.
  static bool appearanceDone(QQuickItem* view) {
    auto* scroller = view->findChild<transcript::TranscriptScroller*>();
    return scroller && scroller->initialScrollDone() && scroller->scrollButtonEnabled() &&
           !view->property("settling").toBool() && !view->property("moving").toBool();
  }
  // The chat of `messages` in a 900 × 700 window, once its list shows its
  // end and has settled there; none when it does not get there.
  QQuickItem* openAtTheEnd(std::unique_ptr<QObject>& root, const QList<ChatMessage>& messages) {
    vm_->setMessages(messages);
    root = load(900, 700);
    if (!root) return nullptr;
    loadError_ = QStringLiteral("the list never settled at its end");
    if (!QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow*>(root.get()))) return nullptr;
    QQuickItem* view = list(root.get());
    if (!view || !test::spinUntil([view] { return appearanceDone(view) && std::abs(test::gapBelowEnd(view)) < 1; }, 10000))
      return nullptr;
    return view;
  }

 private Q_SLOTS:
  void initTestCase() {
    // Videos play through FFmpeg, as in the app.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QVERIFY(media_.listen());
    const QByteArray wide = picture(640, 400);
    media_.page("GET", QStringLiteral("/img/answer.png"), [wide](const standin::RecordedRequest&) {
      return standin::Reply::text(wide, 200, "image/png");
    });
    const QByteArray tall = picture(300, 420);
    media_.page("GET", QStringLiteral("/img/mine.png"), [tall](const standin::RecordedRequest&) {
      return standin::Reply::text(tall, 200, "image/png");
    });
    const QByteArray icon = picture(16, 16);
    media_.page("GET", QStringLiteral("/s2/favicons"), [icon](const standin::RecordedRequest&) {
      return standin::Reply::text(icon, 200, "image/png");
    });
    const QByteArray pdf = reportPdf();
    media_.page("GET", QStringLiteral("/files/report.pdf"), [pdf](const standin::RecordedRequest&) {
      return standin::Reply::text(pdf, 200, "application/pdf");
    });
    // Chips ask the favicon service: the stand-in, never the network.
    qputenv("ZORVA_FAVICON_SERVICE_URL", media_.origin().toString().toUtf8() + "/s2/favicons");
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

  // Sixty rows of very different heights.
  static QList<ChatMessage> longChat() {
    QList<ChatMessage> messages;
    for (int i = 0; i < 60; ++i) {
      const bool user = i % 2 == 0;
      const QString body = user ? QStringLiteral("Вопрос %1").arg(i)
                                : QStringLiteral("Ответ %1\n\n").arg(i) + QStringLiteral("Длинная строка ответа. ").repeated(i % 7 * 20);
      messages.append(msg(i + 1, user ? ChatMessage::Role::user : ChatMessage::Role::assistant,
                          {MessageContent::text(body)}));
    }
    return messages;
  }

  // A long answer with a table streamed in, then a new chat (Ctrl+N), a
  // question and its answer, again with a table: the service creates the
  // chat while that answer streams, so the list is rebuilt under a table
  // that is still growing. Every answer ends drawn whole.
  void newChatAfterATableAnswer() {
    test::StreamFixture s;
    QVERIFY(s.start(true));
    window_.chat = s.vm.get();
    auto root = load(900, 700);
    QVERIFY2(root, qPrintable(loadError_));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    for (int round = 0; round < 3; ++round) {
      const int rows = 60 + 20 * round;
      QString answer = QStringLiteral("## Сравнение %1\n\n").arg(round) +
                       QStringLiteral("Подробный ответ с **жирным** текстом и `кодом`. ").repeated(12) +
                       QStringLiteral("\n\n| Язык | Год | Заметка |\n|:--|:-:|--:|\n");
      for (int i = 0; i < rows; ++i) answer += QStringLiteral("| Язык %1 | %2 | заметка **%1** |\n").arg(i).arg(1990 + i % 30);
      answer += QStringLiteral("\nИтог: ") + QStringLiteral("ещё немного текста. ").repeated(10);
      // The service streams it in small chunks, a few milliseconds apart.
      s.chat->setAnswerScript([&s, answer](qint64) {
        auto* timer = new QTimer(s.chat.get());
        auto at = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, s.chat.get(), [&s, timer, answer, at] {
          if (*at >= answer.size()) {
            timer->stop();
            timer->deleteLater();
            s.chat->sendFrame({{QStringLiteral("event"), QStringLiteral("end")}, {QStringLiteral("data"), QJsonObject{}}});
            return;
          }
          s.chat->sendFrame({{QStringLiteral("event"), QStringLiteral("chunk")},
                             {QStringLiteral("data"), QJsonObject{{QStringLiteral("content"), answer.mid(*at, 30)}}}});
          *at += 30;
        });
        timer->start(3);
      });
      s.vm->createChat();
      QTRY_COMPARE(s.vm->messages().size(), 0);
      test::wait(s.vm->sendMessage(QStringLiteral("Сравни языки, вариант %1").arg(round)));
      QVERIFY(test::spinUntil([&] { return !s.vm->isGenerating(); }, 30000));
      QVERIFY(s.vm->activeChat());
      // The answer's table, with every row.
      QTRY_VERIFY_WITH_TIMEOUT(findType(window->contentItem(), QStringLiteral("MarkdownTableView")), 20000);
      QQuickItem* table = findType(window->contentItem(), QStringLiteral("MarkdownTableView"));
      QTRY_COMPARE_WITH_TIMEOUT(table->property("table").value<QObject*>()->property("count").toInt(), rows, 20000);
    }
    root.reset();
    window_.chat = vm_.get();
  }

  // Rows of very different heights: the list still ends at the last one.
  void opensAtTheEnd() {
    vm_->setMessages(longChat());
    auto root = load(900, 700);
    QVERIFY2(root, qPrintable(loadError_));
    QVERIFY(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow*>(root.get())));
    QQuickItem* view = list(root.get());
    QVERIFY(view);
    // How far the end of the content (with its bottom margin) lies below the view.
    auto gap = [view] { return test::gapBelowEnd(view); };
    QTRY_VERIFY2_WITH_TIMEOUT(std::abs(gap()) < 1, qPrintable(QStringLiteral("gap %1 contentY %2 originY %3 h %4 ch %5").arg(gap()).arg(view->property("contentY").toDouble()).arg(view->property("originY").toDouble()).arg(view->height()).arg(view->property("contentHeight").toDouble())), 10000);
    // It stays there once everything the appearance scheduled has run.
    QTRY_VERIFY_WITH_TIMEOUT(appearanceDone(view), 10000);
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
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(gap()) < 1, 20000);
    QTRY_VERIFY(!window_.showScrollToBottom);
  }

  // Messages that arrive in an open chat are shown at their end from the very
  // first frame, rows on screen with their text, not from a place above it
  // until the jump to the end; rows of the top are not built on the way.
  void firstFrameShowsTheEnd() {
    Chat chat;
    chat.id = 41;
    chat.name = QStringLiteral("Беседа");
    vm_->setMessages({});
    vm_->setActiveChat(chat);
    auto root = load(900, 700);
    QVERIFY2(root, qPrintable(loadError_));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QQuickItem* view = list(root.get());
    QVERIFY(view);

    vm_->setMessages(longChat());
    QCoreApplication::processEvents();
    window->grabWindow();
    QVERIFY2(std::abs(test::gapBelowEnd(view)) < 1, qPrintable(QString::number(test::gapBelowEnd(view))));
    QQuickItem* last = findItem(view, QStringLiteral("messageRow59"));
    QVERIFY(last);
    const double bottom = last->mapToItem(view, QPointF(0, last->height())).y();
    QCOMPARE(bottom, view->height() - view->property("bottomMargin").toDouble());
    // The answer's header and paragraph are one run of text: one item.
    QQuickItem* run = findItem(last, QStringLiteral("block0"));
    QVERIFY(run);
    auto* text = qobject_cast<QQuickItem*>(run->property("view").value<QObject*>());
    QVERIFY(text);
    QVERIFY(test::shownText(text->property("edit").value<QObject*>()).contains(QStringLiteral("Длинная строка")));
    // Only the rows at the end were built, none of the top's.
    for (auto* parts : vm_->messagesModel()->findChildren<transcript::MessagePartsModel*>(Qt::FindDirectChildrenOnly))
      QVERIFY2(parts->message().id > 40, qPrintable(QString::number(parts->message().id)));
    vm_->setActiveChat(std::nullopt);
  }

  // Another chat replaces the shown one: the list shown so far lets its rows
  // go before the new messages come (it builds none of theirs), and the new
  // list opens at its end.
  void anotherChatIsBuiltOnce() {
    Chat first;
    first.id = 51;
    vm_->showChat(first, longChat());
    auto root = load(900, 700);
    QVERIFY2(root, qPrintable(loadError_));
    QVERIFY(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow*>(root.get())));
    QPointer<QQuickItem> shown = list(root.get());
    QVERIFY(shown);
    QTRY_VERIFY(std::abs(test::gapBelowEnd(shown)) < 1);

    Chat second;
    second.id = 52;
    QList<ChatMessage> messages = longChat();
    for (ChatMessage& m : messages) m.id += 100;
    int rowsOfTheOldList = -1;
    QObject::connect(vm_->messagesModel(), &QAbstractItemModel::modelReset, shown, [&] { rowsOfTheOldList = shown->property("count").toInt(); });
    vm_->showChat(second, messages);
    QCOMPARE(rowsOfTheOldList, 0);
    QTRY_VERIFY(list(root.get()) && list(root.get()) != shown && std::abs(test::gapBelowEnd(list(root.get()))) < 1);
    QTRY_VERIFY_WITH_TIMEOUT(appearanceDone(list(root.get())), 10000);
    QVERIFY(std::abs(test::gapBelowEnd(list(root.get()))) < 1);
    QVERIFY(findItem(list(root.get()), QStringLiteral("messageRow59")));
    vm_->setActiveChat(std::nullopt);
  }

  // The open chat refreshed from the service with its last answer grown: the
  // rows stay where they are (none is built again) and the end is followed.
  void refreshKeepsTheRowsAndTheEnd() {
    QList<ChatMessage> messages = longChat();
    std::unique_ptr<QObject> root;
    QQuickItem* view = openAtTheEnd(root, messages);
    QVERIFY2(view, qPrintable(loadError_));
    QQuickItem* last = findItem(view, QStringLiteral("messageRow59"));
    QQuickItem* before = findItem(view, QStringLiteral("messageRow58"));
    QVERIFY(last && before);

    (*messages[59].content)[0].value += QStringLiteral("\n\nДописанный абзац.");
    vm_->setMessages(messages);
    QTRY_VERIFY2(std::abs(test::gapBelowEnd(view)) < 1, qPrintable(QString::number(test::gapBelowEnd(view))));
    QCOMPARE(findItem(view, QStringLiteral("messageRow59")), last);
    QCOMPARE(findItem(view, QStringLiteral("messageRow58")), before);
    // The new paragraph joins the answer's one run of text.
    QTRY_VERIFY(test::shownText(findItem(last, QStringLiteral("block0"))
                              ->property("view").value<QObject*>()->property("edit").value<QObject*>())
                    .endsWith(QStringLiteral("Дописанный абзац.")));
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
    test::deliverQueued();  // where the decisions are applied
    QCOMPARE(scroller.showScrollToBottom(), false);
    QCOMPARE(scroller.lastScrollMetrics()->isNearBottom, true);
  }

  // Right after a send the composer keeps the focus and the question is
  // pinned to the top while the answer grows below it: the transcript tells
  // the window that text is arriving out of sight (the button's streaming
  // state), and stops once the end shows or the answer is done.
  void answerArrivingOutOfSightIsTold() {
    QList<ChatMessage> messages = longChat().mid(0, 10);
    std::unique_ptr<QObject> root;
    QQuickItem* view = openAtTheEnd(root, messages);
    QVERIFY2(view, qPrintable(loadError_));
    window_.isInputFocused = true;
    vm_->setIsGenerating(true);
    auto* scroller = view->findChild<transcript::TranscriptScroller*>();
    QVERIFY(scroller);
    QSignalSpy pins(scroller, &transcript::TranscriptScroller::pinRequested);
    messages.append(msg(11, ChatMessage::Role::user, {MessageContent::text(QStringLiteral("Новый вопрос"))}));
    messages.append(msg(12, ChatMessage::Role::assistant, {}));
    vm_->setMessages(messages);
    // The question is pinned: at once, then with a glide, and held there.
    QTRY_COMPARE_WITH_TIMEOUT(pins.size(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!view->property("settling").toBool(), 10000);
    QCOMPARE(window_.textArrivingBelow, false);
    QString answer;
    for (int i = 1; i <= 60 && !window_.textArrivingBelow; ++i) {
      answer += QStringLiteral("Строка ответа номер %1, которая продолжается.\n\n").arg(i);
      messages.last().content = QList<MessageContent>{MessageContent::text(answer)};
      vm_->setMessages(messages);
      view->ensurePolished();  // laid out, and its geometry told, as a frame would
    }
    QTRY_VERIFY(window_.textArrivingBelow);
    // The question stays where it was pinned: nothing follows the answer.
    QTRY_VERIFY_WITH_TIMEOUT(!view->property("settling").toBool(), 10000);
    QQuickItem* question = findItem(view, QStringLiteral("messageRow10"));
    QVERIFY(question);
    const double pinnedAt = question->mapToItem(view, QPointF(0, 0)).y();
    const double grownFrom = view->property("contentHeight").toDouble();
    answer += QStringLiteral("Ещё строка.\n\n").repeated(5);
    messages.last().content = QList<MessageContent>{MessageContent::text(answer)};
    vm_->setMessages(messages);
    // The answer grew and was laid out (what a follow would react to), and
    // no scroll is under way or queued.
    QTRY_VERIFY(view->property("contentHeight").toDouble() > grownFrom);
    test::deliverQueued();
    QVERIFY(!view->property("settling").toBool());
    QCOMPARE(pins.size(), 2);
    QCOMPARE(question->mapToItem(view, QPointF(0, 0)).y(), pinnedAt);
    QVERIFY(window_.textArrivingBelow);
    // At the end nothing is out of sight; more text puts it out of sight again.
    QMetaObject::invokeMethod(view, "positionViewAtEnd");
    view->setProperty("contentY", view->property("contentY").toDouble() + view->property("bottomMargin").toDouble());
    QTRY_VERIFY(!window_.textArrivingBelow);
    answer += QStringLiteral("Ещё абзац.\n\n").repeated(12);
    messages.last().content = QList<MessageContent>{MessageContent::text(answer)};
    vm_->setMessages(messages);
    QTRY_VERIFY(window_.textArrivingBelow);
    vm_->setIsGenerating(false);
    QTRY_VERIFY(!window_.textArrivingBelow);
  }

  void copyTakesEveryTextLine() {
    vm_->setMessages({msg(1, ChatMessage::Role::user, {MessageContent::text("первая"), MessageContent::text("вторая")})});
    auto root = load(700, 500);
    QVERIFY2(root, qPrintable(loadError_));
    QQuickItem* view = list(root.get());
    QTRY_VERIFY(findItem(view, QStringLiteral("messageRow0")));
    QQuickItem* row = findItem(view, QStringLiteral("messageRow0"));
    // The bubble's menu is made when it first opens, here by a right click.
    QQuickItem* bubble = findItem(row, QStringLiteral("bubble"));
    QVERIFY(bubble);
    QVERIFY(!bubble->findChild<QObject*>(QStringLiteral("bubbleMenu")));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window, Qt::RightButton, {}, bubble->mapToScene(QPointF(10, 10)).toPoint());
    QObject* menu = bubble->findChild<QObject*>(QStringLiteral("bubbleMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("opened").toBool());
    auto* copy = bubble->findChild<QObject*>(QStringLiteral("copyItem"));
    QVERIFY(copy);
    QMetaObject::invokeMethod(copy, "triggered");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("первая\nвторая"));
  }

  // The view each part kind is drawn by, in an answer and a user message.
  void partsMountTheirViews() {
    vm_->setMessages({
        msg(1, ChatMessage::Role::user, {MessageContent::image(mediaUrl("/img/mine.png")), MessageContent::text("Вопрос")}),
        msg(2, ChatMessage::Role::assistant,
            {MessageContent::thinking("Думаю"), MessageContent::text("Ответ"), MessageContent::image(mediaUrl("/img/answer.png")),
             MessageContent::video("https://127.0.0.1:1/clip.mp4"), MessageContent::music("https://127.0.0.1:1/track.mp3"),
             MessageContent::searchInProgress("погода в Москве"), MessageContent::makeSearch(searchWithResults(3))}),
    });
    auto root = load(900, 2600);
    QVERIFY2(root, qPrintable(loadError_));
    QQuickItem* view = list(root.get());
    QTRY_VERIFY(findItem(view, QStringLiteral("messageRow1")));
    const QList<std::pair<QString, QString>> table = {
        {"userImage", "UserAttachedImageView"},     {"thinking", "ThinkingContentView"},
        {"markdown", "TypewriterText"},             {"image", "ImageAttachmentView"},
        {"video", "VideoAttachmentView"},           {"music", "MusicRow"},
        {"searchInProgress", "WebSearchInProgressView"}, {"searchResults", "WebSearchResultsView"},
    };
    for (const auto& [part, type] : table) {
      QQuickItem* item = findItem(view, QStringLiteral("part_") + part);
      QVERIFY2(item, qPrintable(part));
      QVERIFY2(findType(item, type), qPrintable(part));
    }
  }

  // A picture of an answer and one the user sent load through the image
  // cache; a click on either opens the full-window viewer on it.
  void picturesOpenTheViewer() {
    ImageViewerState& viewer = ImageViewerState::shared();
    vm_->setMessages({
        // Links of their own: an earlier test's loads of the same pictures
        // may still be under way, and this one starts from nothing.
        msg(1, ChatMessage::Role::user, {MessageContent::image(mediaUrl("/img/mine.png?viewer"))}),
        msg(2, ChatMessage::Role::assistant, {MessageContent::image(mediaUrl("/img/answer.png?viewer"))}),
    });
    auto root = load(900, 1200);
    QVERIFY2(root, qPrintable(loadError_));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QQuickItem* view = list(root.get());
    for (const QString& part : {QStringLiteral("image"), QStringLiteral("userImage")}) {
      QTRY_VERIFY(findItem(view, QStringLiteral("part_") + part));
      QQuickItem* item = findItem(view, QStringLiteral("part_") + part);
      QQuickItem* picture = findItem(item, QStringLiteral("picture"));
      QVERIFY2(picture, qPrintable(part));
      // Read and decoded off the window's thread: slow on a loaded machine.
      const auto loadState = [&] {
        const QObject* loader = nullptr;
        for (const QObject* o : item->findChildren<QObject*>())
          if (o->inherits("zorva::CachedImage")) loader = o;
        return loader ? QStringLiteral("%1: loading %2, failed %3, has image %4")
                            .arg(part)
                            .arg(loader->property("isLoading").toBool())
                            .arg(loader->property("failed").toBool())
                            .arg(loader->property("hasImage").toBool())
                      : part + QStringLiteral(": no loader");
      };
      QTRY_VERIFY2_WITH_TIMEOUT(picture->isVisible(), qPrintable(loadState()), 15000);
      QVERIFY(!viewer.isPresented());
      QTest::mouseClick(window, Qt::LeftButton, {}, picture->mapToScene(QPointF(picture->width() / 2, picture->height() / 2)).toPoint());
      QTRY_VERIFY2(viewer.isPresented(), qPrintable(part));
      QCOMPARE(viewer.url(), QUrl(mediaUrl(part == "image" ? "/img/answer.png?viewer" : "/img/mine.png?viewer")));
      QVERIFY(viewer.hasImage());
      QTRY_VERIFY(root->findChild<QQuickItem*>(QStringLiteral("imageViewerOverlay")));
      viewer.dismiss();
      QTRY_VERIFY(!root->findChild<QQuickItem*>(QStringLiteral("imageViewerOverlay")));
    }
    // The user's picture fits 240 × 240 at its own ratio (300 × 420 here).
    QQuickItem* mine = findItem(findItem(view, QStringLiteral("part_userImage")), QStringLiteral("picture"));
    QCOMPARE(mine->height(), 240.0);
    QVERIFY(qAbs(mine->width() - 240.0 * 300 / 420) < 0.5);
    // A right click makes and opens its menu (made only then).
    QQuickItem* mineView = findItem(view, QStringLiteral("part_userImage"));
    const auto menuOf = [&]() -> QObject* {
      for (QObject* o : mineView->findChildren<QObject*>())
        if (o->inherits("QQuickMenu")) return o;
      return nullptr;
    };
    QVERIFY(!menuOf());
    QTest::mouseClick(window, Qt::RightButton, {}, mine->mapToScene(QPointF(20, 20)).toPoint());
    QVERIFY(menuOf());
    QTRY_VERIFY(menuOf()->property("opened").toBool());
    QVERIFY(!viewer.isPresented());  // the right click opens the menu only, not the viewer too
    QMetaObject::invokeMethod(menuOf(), "close");
    QTRY_VERIFY(!menuOf()->property("visible").toBool());
  }

  // «Изменить» and «Анимировать» of an answer's picture hand it to the
  // composer with the words to go with it, for the user to finish.
  void answerPictureGoesToTheComposer_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("edit") << "Изменить" << ImageViewerController::editPrompt;
    QTest::newRow("animate") << "Анимировать" << ImageViewerController::animatePrompt;
  }
  void answerPictureGoesToTheComposer() {
    QFETCH(QString, entry);
    QFETCH(QString, prompt);
    vm_->clearPendingEditImage();
    vm_->setCurrentInput(QString());
    const QString link = mediaUrl(QStringLiteral("/img/answer.png?") + QString::fromLatin1(QTest::currentDataTag()));
    vm_->setMessages({msg(1, ChatMessage::Role::assistant, {MessageContent::image(link)})});
    auto root = load(900, 900);
    QVERIFY2(root, qPrintable(loadError_));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QQuickItem* part = nullptr;
    QTRY_VERIFY((part = findItem(list(root.get()), QStringLiteral("part_image"))));
    QQuickItem* picture = findItem(part, QStringLiteral("picture"));
    QTRY_VERIFY_WITH_TIMEOUT(picture->isVisible(), 15000);
    test::polishWindow(window);
    QObject* menu = nullptr;
    for (QObject* o : part->findChildren<QObject*>())
      if (o->objectName() == QLatin1String("contextMenu")) menu = o;
    QVERIFY(menu);
    // The Menu key of the focused picture opens its context menu.
    window->requestActivate();
    QTRY_VERIFY(window->isActive());
    QQuickItem* attachment = findType(part, QStringLiteral("ImageAttachmentView"));
    QVERIFY(attachment);
    attachment->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Menu);
    QTRY_VERIFY(menu->property("opened").toBool());
    QQuickItem* chosen = nullptr;
    for (QQuickItem* item : menu->findChildren<QQuickItem*>())
      if (item->inherits("QQuickMenuItem") && item->property("text").toString() == entry) chosen = item;
    QVERIFY(chosen && chosen->isEnabled());
    test::polishWindow(window);
    test::click(chosen);
    QTRY_COMPARE(vm_->pendingEditImageUrlText(), link);
    QCOMPARE(vm_->currentInput(), prompt);
  }

  // A running search shows its query; when the payload arrives in its place
  // the results panel shows instead, with its source count.
  void searchShowsProgressThenResults() {
    vm_->setMessages({msg(1, ChatMessage::Role::user, {MessageContent::text("Погода?")}),
                      msg(2, ChatMessage::Role::assistant, {MessageContent::searchInProgress("погода в Москве")})});
    vm_->setIsGenerating(true);
    auto root = load(900, 900);
    QVERIFY2(root, qPrintable(loadError_));
    QQuickItem* view = list(root.get());
    QTRY_VERIFY(findItem(view, QStringLiteral("part_searchInProgress")));
    auto* progress = findItem(view, QStringLiteral("part_searchInProgress"))
                         ->findChild<QObject*>(QStringLiteral("partLoader"))->property("item").value<QQuickItem*>();
    QCOMPARE(progress->property("query").toString(), QStringLiteral("погода в Москве"));
    QVERIFY(progress->property("showsQuery").toBool());
    QVERIFY(progress->height() > 0);

    vm_->setMessages({msg(1, ChatMessage::Role::user, {MessageContent::text("Погода?")}),
                      msg(2, ChatMessage::Role::assistant, {MessageContent::makeSearch(searchWithResults(3))})});
    vm_->setIsGenerating(false);
    QTRY_VERIFY(findItem(view, QStringLiteral("part_searchResults")));
    QVERIFY(!findItem(view, QStringLiteral("part_searchInProgress")));
    auto* results = findItem(view, QStringLiteral("part_searchResults"))
                        ->findChild<QObject*>(QStringLiteral("partLoader"))->property("item").value<QQuickItem*>();
    QTRY_VERIFY(results->isVisible() && results->height() > 0);
    auto* panel = results->property("model").value<QObject*>();
    QVERIFY(panel->property("tabLabels").toStringList().contains(QStringLiteral("Источники · 3")));
  }

  // Cited sources show as chips under the answer, while it streams and once
  // it is done, with the hosts' case as written and no markers left in the text.
  void citationsShowUnderTheAnswer() {
    const QString text = QStringLiteral("Погода хорошая [1](https://Docs.Example.COM/a) и тёплая [[2]](https://www.News.RU/b).");
    for (const bool streaming : {true, false}) {
      vm_->setMessages({msg(1, ChatMessage::Role::user, {MessageContent::text("Погода?")}),
                        msg(2, ChatMessage::Role::assistant, {MessageContent::text(text)})});
      vm_->setIsGenerating(streaming);
      auto root = load(900, 700);
      QVERIFY2(root, qPrintable(loadError_));
      QQuickItem* view = list(root.get());
      QTRY_VERIFY(findItem(view, QStringLiteral("citationFooter")));
      QQuickItem* footer = findItem(view, QStringLiteral("citationFooter"));
      QTRY_VERIFY(footer->isVisible() && footer->height() > 0);
      QStringList domains;
      // As the chips show them, in their row's order.
      for (QQuickItem* chip : findItem(footer, QStringLiteral("chips"))->childItems())
        if (chip->property("chip").isValid()) domains.append(chip->property("chip").toMap().value("domain").toString());
      QCOMPARE(domains, (QStringList{"Docs.Example.COM", "News.RU"}));
      // The footer lies under the text, inside the row.
      QQuickItem* markdown = findItem(view, QStringLiteral("markdown"));
      QVERIFY(footer->mapToItem(markdown, QPointF(0, 0)).y() >= markdown->height() - 0.5);
      vm_->setIsGenerating(false);
    }
    // Without citations there is no footer.
    vm_->setMessages({msg(2, ChatMessage::Role::assistant, {MessageContent::text("Просто ответ")})});
    auto root = load(900, 700);
    QVERIFY2(root, qPrintable(loadError_));
    QQuickItem* view = list(root.get());
    QTRY_VERIFY(findItem(view, QStringLiteral("markdown")));
    const QQuickItem* footer = findItem(view, QStringLiteral("citationFooter"));
    QVERIFY(!footer || !footer->isVisible());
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
    QVERIFY2(root, qPrintable(loadError_));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    QTRY_VERIFY(window->isActive());
    QQuickItem* view = list(root.get());
    QTRY_VERIFY(findItem(view, QStringLiteral("messageRow1")));

    QCOMPARE(test::tabWalk(window, 3), (QStringList{QStringLiteral("fileCard"), QStringLiteral("bubble"), QStringLiteral("thinkingHeader")}));

    // Return unfolds the reasoning.
    QQuickItem* thinking = findItem(view, QStringLiteral("thinkingContent"));
    QVERIFY(thinking);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY(thinking->property("isExpanded").toBool());
    test::deliverQueued();  // a second toggle from the same key would have come by now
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
    QQuickItem* bubble = window->activeFocusItem();
    QCOMPARE(bubble->objectName(), QStringLiteral("bubble"));
    QTest::keyClick(window, Qt::Key_Return);
    QObject* menu = bubble->findChild<QObject*>(QStringLiteral("bubbleMenu"));
    QVERIFY(menu);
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

    // The file card: the menu key opens its actions, Escape closes them; a
    // right click opens them too, and does not open the file as a click does.
    QTest::keyClick(window, Qt::Key_Backtab);
    QQuickItem* card = window->activeFocusItem();
    QCOMPARE(card->objectName(), QStringLiteral("fileCard"));
    QSignalSpy cardClicks(card, SIGNAL(clicked()));
    QTest::mouseClick(window, Qt::RightButton, {}, card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint());
    QTRY_VERIFY(card->findChild<QObject*>(QStringLiteral("fileMenu")) &&
                card->findChild<QObject*>(QStringLiteral("fileMenu"))->property("opened").toBool());
    QCOMPARE(cardClicks.count(), 0);
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!card->findChild<QObject*>(QStringLiteral("fileMenu"))->property("visible").toBool());
    card->forceActiveFocus(Qt::TabFocusReason);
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
    QTest::newRow("light") << false << QSize(1000, 2900);
    QTest::newRow("dark") << true << QSize(1000, 2900);
    // The transcript's share of the smallest window (800 × 600 less the sidebar).
    QTest::newRow("small-light") << false << QSize(600, 560);
    QTest::newRow("small-dark") << true << QSize(600, 560);
  }
  void everyPartKind() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    WebSearchContent images = searchWithResults(9);
    QList<WebSearchImage> found;
    for (int i = 0; i < 7; ++i) found.append({mediaUrl("/img/answer.png?n=" + QString::number(i)), std::nullopt});
    images.images = found;
    vm_->setMessages({
        msg(1, ChatMessage::Role::user,
            {MessageContent::image(mediaUrl("/img/mine.png")),
             MessageContent::file(mediaUrl("/files/report.pdf"), "Отчёт.pdf", "application/pdf"),
             MessageContent::text("Сделай обзор, картинку и таблицу")}),
        msg(2, ChatMessage::Role::assistant,
            {MessageContent::thinking("Нужно **сначала** собрать данные, *потом* написать обзор."),
             MessageContent::searchInProgress("погода в Москве"), MessageContent::makeSearch(images),
             MessageContent::text("## Обзор\n\nВот **краткий** обзор с кодом `x = 1` [1](https://Docs.Example.COM/a).\n\n"
                                  "- пункт один [2](https://www.News.RU/b)\n- пункт два"),
             MessageContent::makeArtifact({"a1", "Скрипт анализа", "code", "print(1)", 2}),
             MessageContent::file("https://127.0.0.1:1/data.xlsx", "data.xlsx", "application/vnd.ms-excel"),
             MessageContent::music("https://127.0.0.1:1/track.mp3"),
             MessageContent::image(mediaUrl("/img/answer.png")),
             MessageContent::video("https://127.0.0.1:1/clip.mp4"),
             MessageContent::generating("file"), MessageContent::generating("image")}),
        msg(3, ChatMessage::Role::user, {MessageContent::text("И ещё вопрос")}),
        msg(4, ChatMessage::Role::assistant, {MessageContent::thinking("Думаю")}),
    });
    vm_->setIsGenerating(true);
    auto root = load(size.width(), size.height());
    QVERIFY2(root, qPrintable(loadError_));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QQuickItem* view = list(root.get());
    QTRY_VERIFY(findItem(view, QStringLiteral("messageRow3")));
    QVERIFY(findItem(view, QStringLiteral("thinkingDots")));  // the streaming answer has only thinking
    QDir().mkpath(test::screenshotDir());
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (size.height() > 1000) {
      QVERIFY(findItem(view, QStringLiteral("part_fileSkeleton")));
      QVERIFY(findItem(view, QStringLiteral("part_mediaSkeleton")));
      QVERIFY(findItem(view, QStringLiteral("part_music")));
      QVERIFY(findItem(view, QStringLiteral("part_userImage")));
      QTRY_VERIFY_WITH_TIMEOUT(findItem(view, QStringLiteral("pdfThumbnail")) &&
                                   findItem(view, QStringLiteral("pdfThumbnail"))->isVisible(), 10000);
      QVERIFY(test::saveSettledScreenshot(window, test::screenshotDir(), QStringLiteral("transcript-") + tag));
    } else {
      // A chat that is generating is shown from its top, without a jump to
      // its end, and stays there while the answer streams: once its pictures
      // have loaded (which changes row heights) and the list has done what
      // that queued, it has not moved.
      QVERIFY(test::settleForScreenshot(window));
      view->ensurePolished();
      test::deliverQueued();
      QVERIFY(!view->property("settling").toBool());
      QVERIFY2(view->property("atYBeginning").toBool(), qPrintable(QString::number(test::gapBelowEnd(view))));
      QVERIFY(test::gapBelowEnd(view) > size.height());
      QVERIFY(test::saveSettledScreenshot(window, test::screenshotDir(), QStringLiteral("transcript-%1-top").arg(tag)));
      // Its end, then page by page from the top.
      QMetaObject::invokeMethod(view, "positionViewAtEnd");
      QVERIFY(test::saveSettledScreenshot(window, test::screenshotDir(), QStringLiteral("transcript-%1-end").arg(tag)));
      QMetaObject::invokeMethod(view, "positionViewAtBeginning");
      for (int page = 0; page < 6; ++page) {
        QVERIFY(test::saveSettledScreenshot(window, test::screenshotDir(), QStringLiteral("transcript-%1-%2").arg(tag).arg(page)));
        view->setProperty("contentY", view->property("contentY").toDouble() + size.height() - 60);
      }
    }
    vm_->setIsGenerating(false);
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }
};

ZORVA_WEBENGINE_TEST_MAIN(TranscriptViewTest)
#include "tst_transcript_view.moc"
