// The demo's chat as the app meets it: the stand-in program's own service,
// one scripted answer per message. What an answer shows is served by the
// stand-in, so the picture loads, the video plays and the document opens
// and saves, and a chat opened again lists the user's questions and the
// answers' video and document as they were shown.
#include "StreamTestSupport.h"

#include "chat/ChatRecords.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace zorva;
using namespace zorva::test;
using Kind = MessageContent::Kind;

class DemoChatTest : public QObject {
  Q_OBJECT
  StreamFixture f;

  // The bytes a link answers with, or nothing when it does not answer 200.
  static QByteArray fetch(const QString& link) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(link))));
    if (!spinUntil([&] { return reply->isFinished(); }, 10000)) return {};
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) return {};
    return reply->readAll();
  }
  static QString partOf(const QList<ChatMessage>& messages, Kind kind) {
    for (const ChatMessage& m : messages)
      for (const MessageContent& p : m.content.value_or(QList<MessageContent>()))
        if (p.kind == kind) return p.value;
    return {};
  }

 private Q_SLOTS:
  void init() { QVERIFY(f.start(true, true)); }
  void cleanup() { f.stop(); }

  void answersShowWhatTheStandInServesAndAChatOpenedAgainKeepsThem() {
    // The first five answers: text, thinking, a picture, a video, a document.
    const QStringList questions{QStringLiteral("Привет"), QStringLiteral("Расскажи про Казань"),
                                QStringLiteral("Нарисуй кота"), QStringLiteral("Сними видео"),
                                QStringLiteral("Составь отчёт")};
    for (const QString& question : questions) {
      wait(f.vm->sendMessage(question));
      QVERIFY2(spinUntil([&] { return !f.vm->isGenerating(); }, 20000), qPrintable(question));
    }
    const QList<ChatMessage> shown = f.vm->messages();
    QCOMPARE(shown.size(), 2 * questions.size());
    const QString origin = f.server->origin().toString();
    const QString video = partOf(shown, Kind::video);
    const QString document = partOf(shown, Kind::file);
    QString picture;
    for (const ChatMessage& m : shown)
      for (const MessageContent& p : m.content.value_or(QList<MessageContent>()))
        if (p.kind == Kind::text && p.value.contains(QLatin1String("![image](")))
          picture = p.value.section(QLatin1String("![image]("), 1).section(u')', 0, 0);
    for (const QString& link : {picture, video, document}) {
      QVERIFY2(link.startsWith(origin), qPrintable(link));
      QVERIFY2(!fetch(link).isEmpty(), qPrintable(link));
    }
    QVERIFY(fetch(document).startsWith("%PDF-"));
    // The document's download line gives way to its card, as the service's own links do.
    for (const ChatMessage& m : shown)
      for (const MessageContent& p : m.content.value_or(QList<MessageContent>()))
        QVERIFY2(!p.value.contains(QStringLiteral("Файл готов к скачиванию")), qPrintable(p.value));

    // Opened again after another chat, the chat is the service's list.
    const Chat chat = *f.vm->activeChat();
    auto* service = f.server->findChild<standin::ChatServiceStandIn*>();
    QVERIFY(service);
    const Chat other = Chat::fromJson(json::Object(service->addChat(QStringLiteral("Другой"))));
    wait(f.vm->selectChat(other));
    wait(f.vm->selectChat(chat));
    QVERIFY(spinUntil([&] { return f.vm->messages().size() == shown.size(); }, 10000));
    QStringList asked;
    for (qsizetype i = 0; i < f.vm->messages().size(); ++i) {
      const ChatMessage& m = f.vm->messages().at(i);
      QVERIFY2((m.role == ChatMessage::Role::user) == (i % 2 == 0), qPrintable(QString::number(i)));
      if (m.role == ChatMessage::Role::user) asked << m.content->first().value;
    }
    QCOMPARE(asked, questions);
    QCOMPARE(partOf(f.vm->messages(), Kind::video), video);
    QCOMPARE(partOf(f.vm->messages(), Kind::file), document);
  }
};

ZORVA_TEST_MAIN(DemoChatTest)
#include "tst_demo_chat.moc"
