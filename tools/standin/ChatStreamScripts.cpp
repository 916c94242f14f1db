#include "ChatStreamScripts.h"

#include <QJsonDocument>
#include <QUrl>

namespace zorva::standin {

namespace {

QJsonObject frame(const char* event, const QJsonObject& data) {
  return {{QStringLiteral("event"), QLatin1String(event)}, {QStringLiteral("data"), data}};
}
QJsonObject chunk(const QString& text) { return frame("chunk", {{QStringLiteral("content"), text}}); }
QJsonObject thinking(const QString& text) { return frame("thinking", {{QStringLiteral("content"), text}}); }
QJsonObject toolStart(const QString& tool) { return frame("tool_start", {{QStringLiteral("tool"), tool}}); }
QJsonObject toolArgs(const QString& tool, const QJsonObject& args) {
  return frame("tool_call_args", {{QStringLiteral("tool"), tool}, {QStringLiteral("args"), args}});
}
// `data` is taken by value so the tool's name can be added beside the result fields.
QJsonObject toolEnd(const QString& tool, QJsonObject data) {
  data.insert(QStringLiteral("tool"), tool);
  return frame("tool_end", data);
}

// The third piece ends in a backslash and an "n", two characters rather than a line break, and
// finalText turns them into one. The repeated print line is meant to appear twice in the text, so
// a client must not drop it as a duplicate.
const QStringList& plainChunks() {
  static const QStringList chunks{QStringLiteral("Привет! "), QStringLiteral("Вот "), QStringLiteral("пример:\\n"),
                                  QStringLiteral("print('hello world')\n"), QStringLiteral("print('hello world')\n"),
                                  QStringLiteral("| a | b |\n"), QStringLiteral("| --- | --- |\n"),
                                  QStringLiteral("Готово.")};
  return chunks;
}

// The first piece is exactly 10 characters long counting its trailing space, so it cannot lose
// even one.
const QStringList& replayChunks() {
  // Pieces of at least 10 characters: a shorter one is new text to the
  // client even when it repeats what was shown.
  static const QStringList chunks{QStringLiteral("Раз, два, "), QStringLiteral("три, четыре, "),
                                  QStringLiteral("пять, вышел "), QStringLiteral("зайчик погулять.")};
  return chunks;
}

// artifactText() joins these same pieces, so the streamed text and the expected text cannot drift
// apart.
const QStringList& artifactTextPieces() {
  static const QStringList pieces{QStringLiteral("# План\n"), QStringLiteral("1. Купить билеты\n"),
                                  QStringLiteral("2. Забронировать отель\n"), QStringLiteral("3. Собрать вещи\n")};
  return pieces;
}

}  // namespace

const QString& ChatStreamScripts::imageLink() {
  // The space in the name has to be encoded before the link works inside markdown: finalText has
  // it as "cat%201.png".
  static const QString link = QStringLiteral("https://cdn.example.com/img/cat 1.png");
  return link;
}
const QString& ChatStreamScripts::videoLink() {
  static const QString link = QStringLiteral("https://cdn.example.com/video/clip.mp4");
  return link;
}
const QString& ChatStreamScripts::fileLink() {
  static const QString link = QStringLiteral("https://files.zorva.net/f/report.pdf");
  return link;
}
const QString& ChatStreamScripts::artifactId() {
  static const QString id = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
  return id;
}
const QString& ChatStreamScripts::artifactText() {
  static const QString text = artifactTextPieces().join(QString());
  return text;
}
const QString& ChatStreamScripts::searchQuery() {
  static const QString q = QStringLiteral("погода в Казани");
  return q;
}
const QString& ChatStreamScripts::errorMessage() {
  static const QString m = QStringLiteral("Превышен лимит запросов");
  return m;
}

// The text a client should end up with, without thinking, tool data or citations. It uses the
// fixed imageLink(); for a picture set through serveMedia, stepsFor writes the text itself.
QString ChatStreamScripts::finalText(Answer answer) {
  switch (answer) {
    case Answer::plainText: return plainChunks().join(QString()).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    case Answer::thinkingThenText: return QStringLiteral("Казань — столица Татарстана.");
    case Answer::image: return QStringLiteral("Рисую кота.\n\n![image](https://cdn.example.com/img/cat%201.png)");
    case Answer::video: return QStringLiteral("Снимаю видео.");
    case Answer::file: return QStringLiteral("Отчёт составлен.");
    case Answer::artifact: return QStringLiteral("Документ готов.");
    // Only the citations are cut out, so the space that stood before "[2]" remains in front of the
    // comma.
    case Answer::webSearch: return QStringLiteral("В Казани солнечно и тепло , а вечером дождь.");
    // Just the text that was sent before the error.
    case Answer::error: return QStringLiteral("Начинаю");
    // Each piece counts once, although the first two are sent both before and after the reconnect.
    case Answer::closeAndReplay: return replayChunks().join(QString());
  }
  return QString();
}

ChatStreamScripts::ChatStreamScripts(ChatServiceStandIn& chat, QObject* parent)
    : QObject(parent), chat_(chat), chatGuard_(&chat) {
  // Single shot, because each tick decides whether there is a next one; a hold, a reconnect wait
  // or the end of the list simply does not start it again.
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { next(); });
  chat_.setAnswerScript([this](qint64 chatId) { start(chatId); });
  QObject::connect(&chat_, &ChatServiceStandIn::socketAccepted, this, [this] {
    // Connections made while no replay is waiting, such as the client's first, must not start the
    // timer.
    if (!waitingForSocket_) return;
    waitingForSocket_ = false;
    // Give the client a moment to see the socket open before the replay.
    timer_.start(20);
  });
}

// The installed script holds `this`, so it has to be taken out before the object goes.
ChatStreamScripts::~ChatStreamScripts() {
  // The stand-in goes back to its plain answer (unless it is being destroyed itself).
  if (chatGuard_) chatGuard_->setAnswerScript({});
}

// Besides swapping the links, this makes the stored video and file messages carry their media
// part. Steps are built in start(), so an answer already playing keeps the old links.
void ChatStreamScripts::serveMedia(const QString& image, const QString& video, const QString& file) {
  image_ = image;
  video_ = video;
  file_ = file;
  storesMedia_ = true;
}

QList<ChatStreamScripts::Step> ChatStreamScripts::stepsFor(Answer answer, qint64 chatId) const {
  QList<Step> steps;
  auto add = [&steps](const QJsonObject& f) { steps.append({Step::frame, f}); };
  auto end = [&](const QJsonObject& part = {}) {
    // The picture's markdown names the link the answer used, encoded as the client writes it.
    const QString text = answer == Answer::image
                             ? QStringLiteral("Рисую кота.\n\n![image](") + QUrl(image_).toString(QUrl::FullyEncoded) + u')'
                             : finalText(answer);
    QJsonArray content{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}}};
    // Until serveMedia is called the part is left out and the stored message holds text alone.
    if (storesMedia_ && !part.isEmpty()) content.append(part);
    // The store step comes just before "end", so the message is already listed when the client
    // learns that the answer is over.
    steps.append({Step::store, QJsonObject{{QStringLiteral("content"), content}}});
    add(frame("end", {}));
  };
  switch (answer) {
    case Answer::plainText:
      for (const QString& c : plainChunks()) add(chunk(c));
      end();
      break;
    case Answer::thinkingThenText:
      add(thinking(QStringLiteral("Пользователь спрашивает о Казани. ")));
      add(thinking(QStringLiteral("Нужно назвать регион.")));
      add(chunk(QStringLiteral("Казань — ")));
      add(chunk(QStringLiteral("столица ")));
      add(chunk(QStringLiteral("Татарстана.")));
      end();
      break;
    case Answer::image: {
      const QString tool = QStringLiteral("generate_image");
      add(chunk(QStringLiteral("Рисую кота.")));
      add(toolStart(tool));
      add(toolArgs(tool, {{QStringLiteral("prompt"), QStringLiteral("рыжий кот")}}));
      // Two "tool_end" frames for one call: this one only reports loading, and the next brings the
      // link. A client that stops at the first shows no picture.
      add(toolEnd(tool, {{QStringLiteral("loading"), true}}));
      add(toolEnd(tool, {{QStringLiteral("imageUrl"), image_}}));
      // No media part is passed, because the picture is already in the stored text as markdown.
      end();
      break;
    }
    case Answer::video:
      add(chunk(QStringLiteral("Снимаю видео.")));
      add(toolStart(QStringLiteral("video")));
      // The link sits one level down, under "content", while the image answer has its link
      // directly beside the tool's name.
      add(toolEnd(QStringLiteral("video"), {{QStringLiteral("content"), QJsonObject{{QStringLiteral("videoUrl"), video_}}}}));
      end({{QStringLiteral("type"), QStringLiteral("video_url")}, {QStringLiteral("videoUrl"), video_}});
      break;
    case Answer::file: {
      const QString tool = QStringLiteral("create_document");
      add(chunk(QStringLiteral("Отчёт составлен.")));
      add(toolStart(tool));
      add(toolEnd(tool, {{QStringLiteral("content"), QJsonObject{{QStringLiteral("fileUrl"), file_},
                                                                 {QStringLiteral("filename"), QStringLiteral("report.pdf")},
                                                                 {QStringLiteral("mimeType"), QStringLiteral("application/pdf")}}}}));
      // Repeats the file as a markdown link. finalText does not include this piece, so the client
      // is expected to show the file instead of the line.
      add(chunk(QStringLiteral("Файл готов к скачиванию:\n[report.pdf](") + file_ + QStringLiteral(")")));
      end({{QStringLiteral("type"), QStringLiteral("file_url")},
           {QStringLiteral("fileUrl"), file_},
           {QStringLiteral("filename"), QStringLiteral("report.pdf")},
           {QStringLiteral("mimeType"), QStringLiteral("application/pdf")}});
      break;
    }
    case Answer::artifact: {
      const QString tool = QStringLiteral("artifact");
      add(toolStart(tool));
      // The 36 characters go out as 10, 10, 10 and 6, so the id is whole only after four frames.
      for (int i = 0; i < artifactId().size(); i += 10)
        add(toolArgs(tool, {{QStringLiteral("id"), artifactId().mid(i, 10)}}));
      add(toolArgs(tool, {{QStringLiteral("title"), QStringLiteral("План ")}}));
      // Arguments arrive in pieces to be appended: "План " and "поездки" make the title, which is
      // why the first keeps its trailing space.
      add(toolArgs(tool, {{QStringLiteral("title"), QStringLiteral("поездки")}, {QStringLiteral("kind"), QStringLiteral("text")}}));
      for (const QString& piece : artifactTextPieces()) add(toolArgs(tool, {{QStringLiteral("text"), piece}}));
      // Gives the id and title whole, but not the text; that comes only in the pieces above.
      add(toolEnd(tool, {{QStringLiteral("content"), QJsonObject{{QStringLiteral("id"), artifactId()},
                                                                 {QStringLiteral("title"), QStringLiteral("План поездки")},
                                                                 {QStringLiteral("kind"), QStringLiteral("text")},
                                                                 {QStringLiteral("version"), 1}}}}));
      add(chunk(QStringLiteral("Документ готов.")));
      end();  // the service lists the message without its artifact
      break;
    }
    case Answer::webSearch: {
      const QString tool = QStringLiteral("web_search");
      add(toolStart(tool));
      add(toolArgs(tool, {{QStringLiteral("query"), searchQuery()}}));
      // Some entries are incomplete on purpose of the play: the second result has no url or
      // snippet and the second source no index, so a reader of this data has to cope with absent
      // fields.
      const QJsonObject result{
          {QStringLiteral("results"),
           QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Погода")},
                                  {QStringLiteral("url"), QStringLiteral("https://weather.example/kazan")},
                                  {QStringLiteral("snippet"), QStringLiteral("+25, солнечно")}},
                      QJsonObject{{QStringLiteral("title"), QStringLiteral("Без адреса")}}}},
          {QStringLiteral("images"), QJsonArray{QJsonObject{{QStringLiteral("image_url"), QStringLiteral("https://img.example/k.jpg")},
                                                            {QStringLiteral("alt"), QStringLiteral("Кремль")}}}},
          {QStringLiteral("answer"),
           QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("Солнечно [1](https://weather.example/kazan)")},
                                  {QStringLiteral("sources"),
                                   QJsonArray{QJsonObject{{QStringLiteral("url"), QStringLiteral("https://weather.example/kazan")},
                                                          {QStringLiteral("index"), 1}},
                                              QJsonObject{{QStringLiteral("url"), QStringLiteral("https://x.example")}}}}}}},
          {QStringLiteral("responseTime"), 1.5}};
      add(toolEnd(tool, {{QStringLiteral("content"), result}}));
      add(chunk(QStringLiteral("В Казани солнечно[1](https://www.weather.example/kazan) ")));
      add(chunk(QStringLiteral("и тепло [2](https://weather.example/today), ")));
      add(chunk(QStringLiteral("а вечером дождь.[[3]](https://news.example.org/rain)")));
      end();
      break;
    }
    case Answer::error:
      add(chunk(QStringLiteral("Начинаю")));
      // The list ends here with no store step and no "end" frame, so the chat's messages gain no
      // answer.
      add(frame("error", {{QStringLiteral("message"), errorMessage()}, {QStringLiteral("chatId"), chatId}}));
      break;
    case Answer::closeAndReplay: {
      const QStringList& chunks = replayChunks();
      // The client has 23 characters, 10 and 13, when the socket closes; the replay sends those
      // again before anything new.
      for (int i = 0; i < 2; ++i) add(chunk(chunks.at(i)));
      steps.append(Step{Step::closeSocket, QJsonObject{}});
      steps.append(Step{Step::awaitReconnect, QJsonObject{}});
      // The service sends the answer again from its start, then goes on.
      for (const QString& c : chunks) add(chunk(c));
      end();
      break;
    }
  }
  return steps;
}

// Replaces whatever was still playing: the old steps are dropped, the timer starts over, and
// finished() is not emitted for the dropped answer. holdAfter_ is left alone, so a hold set
// beforehand applies to this answer.
void ChatStreamScripts::start(qint64 chatId) {
  chatId_ = chatId;
  sent_ = 0;
  held_ = false;
  steps_ = stepsFor(answer_, chatId);
  timer_.start(interval_);
}

void ChatStreamScripts::resume() {
  // Without this test a call during a reconnect wait would start the replay before the client is
  // back.
  if (!held_) return;
  held_ = false;
  timer_.start(interval_);
}

// Sends at most one frame per call. Other steps loop on at once, so a message is stored and its
// "end" sent within the same tick.
void ChatStreamScripts::next() {
  while (!steps_.isEmpty()) {
    // Counts frames, not steps: with 2, the play stops when two frames are out and before the
    // third step of that kind is taken. Both fields are set before held() is emitted, so a slot
    // may call resume() straight away.
    if (holdAfter_ >= 0 && sent_ == holdAfter_) {
      holdAfter_ = -1;
      held_ = true;
      Q_EMIT held();
      return;
    }
    const Step step = steps_.takeFirst();
    switch (step.kind) {
      case Step::frame:
        chat_.sendFrame(step.payload);
        // Counted even if there is no socket to send to, so an answer plays to its end after the
        // client has gone.
        ++sent_;
        if (!steps_.isEmpty()) timer_.start(interval_);
        else Q_EMIT finished(chatId_);
        return;
      case Step::closeSocket:
        chat_.closeCurrentSocket(1011, QStringLiteral("stand-in closed mid-stream"));
        // Goes straight on to the reconnect step, so waitingForSocket_ is set before the event
        // loop can bring in a new connection.
        continue;
      case Step::awaitReconnect:
        waitingForSocket_ = true;
        return;
      case Step::store: {
        QJsonArray stored = chat_.messages(chatId_);
        // The id is taken now rather than in start(), so a question kept for this answer has the
        // lower one.
        stored.append(QJsonObject{{QStringLiteral("id"), chat_.takeMessageId()},
                                  {QStringLiteral("createdAt"), QStringLiteral("2026-01-15T10:00:00.000Z")},
                                  {QStringLiteral("chatId"), chatId_},
                                  {QStringLiteral("role"), QStringLiteral("assistant")},
                                  {QStringLiteral("content"), step.payload.value(QStringLiteral("content"))},
                                  {QStringLiteral("usageTokens"), 0}});
        chat_.setMessages(chatId_, stored);
        continue;
      }
    }
  }
}

// Needs installChatService to have run on the same server, since it looks the chat up among the
// server's children; otherwise it returns null. The chat becomes the parent and so owns the
// scripts.
ChatStreamScripts* installStreamScripts(StandInServer& server) {
  auto* chat = server.findChild<ChatServiceStandIn*>();
  if (!chat) return nullptr;
  auto* scripts = new ChatStreamScripts(*chat, chat);
  scripts->setFrameInterval(60);
  // The demo answers each message with the next script.
  QObject::connect(scripts, &ChatStreamScripts::finished, scripts, [scripts] {
    // The value of closeAndReplay plus one is the length of the cycle, so after it comes 0. This
    // holds as long as closeAndReplay stays the last Answer and the values have no gaps.
    const int next = (static_cast<int>(scripts->answer()) + 1) % (static_cast<int>(ChatStreamScripts::Answer::closeAndReplay) + 1);
    scripts->use(static_cast<ChatStreamScripts::Answer>(next));
  });
  return scripts;
}

}  // namespace zorva::standin
