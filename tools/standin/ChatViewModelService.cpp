/*
 * Takes file uploads over HTTP, records each one in arrival order and then registers a page that
 * serves its bytes back. The position in that record ties things together: it picks a scripted
 * failure, goes into the stored URL and so keeps two files of one name apart. With a chat service
 * attached, message lists are answered too, read from that service at request time in the shape
 * and with the delay set last. The user record is served once installUser is called.
 */
#include "ChatViewModelService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace zorva::standin {

namespace {

QByteArray bytesOf(const QJsonValue& v) {
  // Wrapping the value by kind lets one helper serve both reply shapes; a value that is neither
  // array nor object comes out as {}.
  return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                     : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

// Reads the single part of a multipart/form-data body the way a service
// would: boundary from the header, file name from the quoted parameter.
bool parseSinglePart(const RecordedRequest& r, QString& filename, QByteArray& content) {
  const QByteArray type = r.header("Content-Type");
  const int at = type.indexOf("boundary=");
  if (!type.startsWith("multipart/form-data") || at < 0) return false;
  // The boundary is taken as everything after "boundary=" (9 characters) to the end of the header,
  // so it has to be the last parameter and unquoted to match the body.
  const QByteArray boundary = type.mid(at + 9);
  const QByteArray open = "--" + boundary + "\r\n";
  const QByteArray close = "\r\n--" + boundary + "--\r\n";
  if (!r.body.startsWith(open) || !r.body.endsWith(close)) return false;
  const int headersEnd = r.body.indexOf("\r\n\r\n", open.size());
  if (headersEnd < 0) return false;
  const QByteArray headers = r.body.mid(open.size(), headersEnd - open.size());
  // What is left between the blank line and the closing boundary is the file, byte for byte,
  // including line breaks of its own. It is set before the name is read, so a part without a file
  // name returns false with content already filled.
  content = r.body.mid(headersEnd + 4, r.body.size() - close.size() - headersEnd - 4);
  const int nameAt = headers.indexOf("filename=\"");
  if (nameAt < 0) return false;
  QByteArray name;
  for (int i = nameAt + 10; i < headers.size(); ++i) {
    const char c = headers.at(i);
    // A backslash makes the next byte literal, so a\"b.png is read as a"b.png and the escaped
    // quote does not end the name.
    if (c == '\\' && i + 1 < headers.size()) {
      name.append(headers.at(++i));
    } else if (c == '"') {
      filename = QString::fromUtf8(name);
      return true;
    } else {
      name.append(c);
    }
  }
  return false;
}

}  // namespace

// The handlers capture this object, so it must live as long as the server may call them;
// installStorageService ensures that by making the server its parent.
ChatViewModelService::ChatViewModelService(StandInServer& server, ChatServiceStandIn* chat, QObject* parent)
    : QObject(parent), server_(server), chat_(chat) {
  server_.route("POST", QStringLiteral("/storage/upload"), [this](const RecordedRequest& r) {
    Upload upload{r, {}, {}};
    const bool parsed = parseSinglePart(r, upload.filename, upload.content);
    // Taken before the append, so the index is 0-based and failed or malformed uploads use up a
    // number as well.
    const int index = static_cast<int>(uploads_.size());
    uploads_.append(upload);
    // Checked before the parse result, so a scripted failure wins over the 400 for a bad body.
    if (uploadFailures_.contains(index)) return Reply::json(R"({"message":"Storage failed"})", uploadFailures_.value(index));
    if (!parsed) return Reply::json(R"({"message":"Bad multipart body"})", 400);
    // The page is registered under the decoded path while the client gets the encoded URL: "a
    // b.png" as upload 0 is kept at /files/0/a b.png and announced as /files/0/a%20b.png.
    const QString path = QUrl(storedURL(index, upload.filename)).path(QUrl::FullyDecoded);
    QByteArray type = "application/octet-stream";
    const int typeAt = r.body.indexOf("\r\nContent-Type: ");
    if (typeAt >= 0) type = r.body.mid(typeAt + 16, r.body.indexOf("\r\n", typeAt + 16) - typeAt - 16);
    server_.page("GET", path, [content = upload.content, type](const RecordedRequest&) {
      return Reply::text(content, 200, type);
    });
    return Reply::json(bytesOf(QJsonObject{{QStringLiteral("url"), storedURL(index, upload.filename)}}));
  });

  if (!chat_) return;
  server_.routePattern("GET", QStringLiteral("/chats/(-?\\d+)/messages"), [this](const RecordedRequest& r) {
    static const QRegularExpression re(QStringLiteral("/chats/(-?\\d+)/messages"));
    // The pattern is matched again to get the number out of the path; it admits a minus sign, so
    // negative chat ids work.
    const qint64 id = re.match(r.endpoint).captured(1).toLongLong();
    bool known = false;
    const QJsonArray chats = chat_->chats();  // const: walking it copies nothing
    for (const QJsonValue& c : chats) {
      known = c.toObject().value(QStringLiteral("id")).toInteger() == id;
      if (known) break;  // a long list is not walked to its end for every chat opened
    }
    if (!known) return Reply::json(R"({"message":"Chat not found"})", 404);
    const QJsonArray list = chat_->messages(id);
    Reply reply = Reply::json(bareMessages_ ? bytesOf(list) : bytesOf(QJsonObject{{QStringLiteral("data"), list}}));
    reply.delayMs = messageDelays_.value(id, 0);
    return reply;
  });
}

void ChatViewModelService::installUser(const QString& id) {
  server_.route("GET", QStringLiteral("/user"), [id](const RecordedRequest&) {
    return Reply::json(bytesOf(QJsonObject{{QStringLiteral("id"), id},
                                           {QStringLiteral("email"), QStringLiteral("user@example.com")},
                                           {QStringLiteral("isBlocked"), false},
                                           {QStringLiteral("createdAt"), QStringLiteral("2025-01-01T00:00:00Z")},
                                           {QStringLiteral("settings_includeChatHistory"), true}}));
  });
}

ChatViewModelService* installStorageService(StandInServer& server) {
  return new ChatViewModelService(server, nullptr, &server);
}

// Percent-encoding covers slashes too, so in the URL a name stays a single path segment.
QString ChatViewModelService::storedURL(int index, const QString& filename) const {
  return server_.origin().toString() + QStringLiteral("/files/%1/").arg(index) +
         QString::fromLatin1(QUrl::toPercentEncoding(filename));
}

}  // namespace zorva::standin
