// Sending against the stand-in: what the local messages hold, which frame
// leaves, the exact multipart body, a failed upload, stop and retry, and the
// composer's attachment checks and staged copies.
#include "ChatViewModelTestSupport.h"

#include "chatviewmodel/AttachmentStaging.h"
#include "api/HttpTransfer.h"
#include "chat/AttachmentUpload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

using namespace zorva;
using namespace zorva::test;

class ChatViewModelSendingTest : public QObject {
  Q_OBJECT
  ScreenFixture f;
  // Shared by all tests and removed with its contents when the test object is destroyed. A file
  // from one test is still there in the next, unless the next writes the same name.
  QTemporaryDir dir;
  QList<SocketEvent> events;

  // Opening for writing only empties an existing file, so a name can be used again. If the file
  // cannot be opened, the empty path makes the later steps of the test fail. The file is closed
  // when the function returns, so its bytes are on disk before the path is used.
  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return path;
  }
  QString writePng(const QString& name, QColor color) {
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
  }
  // Stages a copy and adds it as the composer would.
  void attach(ChatViewModel& vm, const QString& path, const std::optional<QString>& mime) {
    const auto staged = staging::copyFile(path, QFileInfo(path).fileName());
    QVERIFY(staged);
    vm.addFileAttachment(QFileInfo(path).fileName(), QFileInfo(path).size(), mime, QUrl::fromLocalFile(*staged));
  }
  std::unique_ptr<ChatViewModel> makeViewModel() {
    auto vm = f.makeViewModel();
    // The handler gets a bare pointer to the list in this object. That holds because each view
    // model is local to a test and is gone before the test object is.
    vm->setStreamHandler(std::make_unique<RecordingStreamHandler>(&events));
    return vm;
  }
  // Looks through all received frames from the front at each turn, so if an event was sent twice
  // the first frame is returned. When the wait ends without a match the result is an empty object,
  // whose missing values then fail the caller's comparisons.
  QJsonObject waitForFrame(const QString& event) {
    QJsonObject found;
    spinUntil([&] {
      for (const QJsonObject& frame : f.chat->receivedFrames())
        if (frame.value(QStringLiteral("event")).toString() == event) {
          found = frame;
          return true;
        }
      return false;
    });
    return found;
  }
  // The chat is created on the service side and reaches the view model by loading the list, so its
  // id is the one the service knows. A send after this uses a "send" frame; without an active chat
  // it is a "create" frame.
  Chat openChat(ChatViewModel& vm) {
    f.chat->addChat(QStringLiteral("Рабочий"), QStringLiteral("aiplus"));
    test::wait(vm.loadChats());
    vm.setActiveChat(vm.chats().first());
    return vm.chats().first();
  }

 private Q_SLOTS:
  // Runs before every test. The remembered model is removed first because a stored choice could
  // decide the mode of the next send, and editImageOnly expects the automatic one.
  void init() {
    events.clear();
    UserDefaults::standard().remove(models::lastSelectedModelKey);
    QVERIFY(f.start());
  }
  void cleanup() { f.stop(); }

  // With no active chat and no text, the image address alone is enough to send. It goes out as it
  // is, without an upload, and the message is shown before the service has given the chat an id.
  void editImageOnly() {
    auto vm = makeViewModel();
    vm->setEditImage(QStringLiteral("https://cdn.example/cat.png"), QString());
    QVERIFY(vm->shouldFocusInput());
    QVERIFY(vm->hasAttachments());
    test::wait(vm->sendMessage());

    QCOMPARE(vm->messages().size(), 2);
    const ChatMessage& userMessage = vm->messages().at(0);
    const ChatMessage& placeholder = vm->messages().at(1);
    QCOMPARE(*userMessage.content, QList<MessageContent>{MessageContent::image("https://cdn.example/cat.png")});
    QCOMPARE(userMessage.chatId, -1);  // the chat does not exist yet
    QCOMPARE(placeholder.chatId, -1);
    QCOMPARE(placeholder.role, ChatMessage::Role::ai);
    // The placeholder has one text part from the beginning, not an empty list, so streamed text
    // has a part to be appended to.
    QCOMPARE(*placeholder.content, QList<MessageContent>{MessageContent::text(QString())});
    // The local message takes a provisional four-digit id, so only the range can be checked.
    QVERIFY(userMessage.id >= 1000 && userMessage.id <= 9999);
    QVERIFY(vm->isGenerating());
    QVERIFY(!vm->pendingEditImageUrl());
    QVERIFY(!vm->hasAttachments());

    const QJsonObject frame = waitForFrame(QStringLiteral("create"));
    const QJsonObject data = frame.value(QStringLiteral("data")).toObject();
    QCOMPARE(data.value(QStringLiteral("mode")).toString(), QStringLiteral("aiplus"));
    const QJsonArray content = data.value(QStringLiteral("content")).toArray();
    QCOMPARE(content.size(), 1);  // the edit URL, no text item
    QCOMPARE(content.at(0).toObject().value(QStringLiteral("imageUrl")).toString(), QStringLiteral("https://cdn.example/cat.png"));
    QVERIFY(f.storage->uploads().isEmpty());
  }

  void promptNeverReachesTheLog() {
    auto vm = makeViewModel();
    openChat(*vm);
    // Capturing starts after the chat is open, so the lines checked belong to the send and not to
    // the loading.
    test::LogCapture log;
    const QString prompt = QStringLiteral("мой токен sk-live-SECRET42, помоги");
    test::wait(vm->sendMessage(prompt));
    // Waiting for the frame keeps the capture open until the prompt has really left. Without it,
    // lines written while sending could come after the check.
    waitForFrame(QStringLiteral("send"));
    // The comma ends the number, so a longer length that merely begins with the same digits does
    // not match.
    QVERIFY(log.contains(QStringLiteral("📤 [ChatViewModel] sendMessage: length=%1,").arg(prompt.size())));
    for (const QString& line : log.lines()) QVERIFY2(!line.contains(QStringLiteral("SECRET42")), qPrintable(line));
  }

  // Follows two images, a document and a text through one send. The storage receives three uploads
  // and the frame carries four items, but the local message has three parts: the first image, the
  // document and the text. The upload numbers show which is which: 0 and 1 are the images and 2 is
  // the document.
  void twoImagesAndPdfIntoOpenChat() {
    auto vm = makeViewModel();
    const Chat chat = openChat(*vm);
    const QString first = writePng(QStringLiteral("first.png"), Qt::red);
    const QString second = writePng(QStringLiteral("second.png"), Qt::blue);
    const QString pdf = writeFile(QStringLiteral("report.pdf"), "%PDF-1.4 report");
    attach(*vm, first, QStringLiteral("image/png"));
    attach(*vm, second, QStringLiteral("image/png"));
    attach(*vm, pdf, QStringLiteral("application/pdf"));
    QCOMPARE(vm->pendingFileAttachments().size(), 3);
    // The paths are collected now because sending empties the pending list, and the test needs
    // them afterwards to see that the copies are gone.
    QStringList stagedCopies;
    for (const ChatFileAttachment& a : vm->pendingFileAttachments()) stagedCopies << a.localURL->toLocalFile();
    vm->setCurrentInput(QStringLiteral("Сравни"));

    QSignalSpy uploading(vm.get(), &ChatViewModel::isUploadingAttachmentsChanged);
    test::wait(vm->sendMessage());
    // The flag covers the whole batch: three files give two changes, not six.
    QCOMPARE(uploading.count(), 2);  // up, then down
    QVERIFY(!vm->isUploadingAttachments());

    const QList<ChatFileAttachment> none = vm->pendingFileAttachments();
    QVERIFY(none.isEmpty());
    const ChatMessage& userMessage = vm->messages().at(0);
    QCOMPARE(userMessage.chatId, chat.id);
    const QList<MessageContent>& parts = *userMessage.content;
    QCOMPARE(parts.size(), 3);
    // Every file went up: the staged copies are gone and the message shows
    // the service's copies.
    for (const QString& copy : stagedCopies) QVERIFY2(!QFile::exists(copy), qPrintable(copy));
    QCOMPARE(parts.at(0).kind, MessageContent::Kind::image);
    QCOMPARE(parts.at(0).value, f.storage->storedURL(0, "image.jpg"));
    QCOMPARE(parts.at(1).kind, MessageContent::Kind::file);
    QCOMPARE(parts.at(1).value, f.storage->storedURL(2, "report.pdf"));
    QCOMPARE(parts.at(1).filename, QStringLiteral("report.pdf"));
    QCOMPARE(parts.at(1).mimetype, QStringLiteral("application/pdf"));
    QCOMPARE(parts.at(2), MessageContent::text(QStringLiteral("Сравни")));

    // Three uploads in order; the images go as JPEG.
    const auto uploads = f.storage->uploads();
    QCOMPARE(uploads.size(), 3);
    QCOMPARE(uploads.at(0).filename, QStringLiteral("image.jpg"));
    // The files attached were PNG, so these leading bytes show that the image was encoded anew and
    // not just given another name.
    QVERIFY(uploads.at(0).content.startsWith("\xFF\xD8"));
    QCOMPARE(uploads.at(2).filename, QStringLiteral("report.pdf"));
    QCOMPARE(uploads.at(2).content, QByteArray("%PDF-1.4 report"));

    // The frame must carry the addresses returned by the uploads, in the order of attaching and
    // with the text last. The document item also brings its file name, which its address alone
    // would not give reliably.
    const QJsonObject data = waitForFrame(QStringLiteral("send")).value(QStringLiteral("data")).toObject();
    QCOMPARE(data.value(QStringLiteral("chatId")).toInteger(), chat.id);
    const QJsonArray content = data.value(QStringLiteral("content")).toArray();
    QCOMPARE(content.size(), 4);
    QCOMPARE(content.at(0).toObject().value(QStringLiteral("imageUrl")).toString(), f.storage->storedURL(0, "image.jpg"));
    QCOMPARE(content.at(1).toObject().value(QStringLiteral("imageUrl")).toString(), f.storage->storedURL(1, "image.jpg"));
    QCOMPARE(content.at(2).toObject().value(QStringLiteral("fileUrl")).toString(), f.storage->storedURL(2, "report.pdf"));
    QCOMPARE(content.at(2).toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("report.pdf"));
    QCOMPARE(content.at(3).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("Сравни"));
    QVERIFY(!vm->fileValidationError());
  }

  // Compares the body byte for byte, as a server would read it. The name contains a quote, a
  // backslash and a line break. The break is dropped, because it would end the header line and
  // turn the rest of the name into a header of its own; the quote and the backslash are escaped,
  // because they would end or distort the quoted value.
  void multipartBodyIsExactAndNameCannotInject() {
    const QString crafted = QStringLiteral("a\"b\\c\r\nX-Injected: 1.pdf");
    const QString path = writeFile(QStringLiteral("plain.pdf"), "PDF BYTES");
    AttachmentUploader uploader(*f.client);
    const QString url = test::wait(uploader.uploadFile(path, crafted, QStringLiteral("application/pdf")));
    QCOMPARE(url, f.storage->storedURL(0, QStringLiteral("a\"b\\cX-Injected: 1.pdf")));

    const auto upload = f.storage->uploads().first();
    const QByteArray type = upload.request.header("Content-Type");
    QVERIFY(type.startsWith("multipart/form-data; boundary="));
    // The boundary is read from the request's own header, so the expected body can be built around
    // it without knowing its value beforehand.
    const QByteArray boundary = type.mid(QByteArray("multipart/form-data; boundary=").size());
    QCOMPARE(boundary.size(), 36);
    // The name appears twice: once quoted, with backslash escapes, and once percent-encoded as
    // UTF-8. In the second form the quote becomes %22, the backslash %5C, the colon %3A and the
    // space %20. The line break before the closing boundary belongs to the boundary and not to the
    // file.
    const QByteArray expected = "--" + boundary +
                                "\r\n"
                                "Content-Disposition: form-data; name=\"file\"; filename=\"a\\\"b\\\\cX-Injected: 1.pdf\"; "
                                "filename*=UTF-8''a%22b%5CcX-Injected%3A%201.pdf\r\n"
                                "Content-Type: application/pdf\r\n"
                                "\r\n"
                                "PDF BYTES\r\n--" +
                                boundary + "--\r\n";
    QCOMPARE(upload.request.body, expected);
    QCOMPARE(upload.request.header("Authorization"), QByteArray("Bearer token-A"));
    QCOMPARE(upload.request.method, QByteArray("POST"));
    QCOMPARE(upload.filename, QStringLiteral("a\"b\\cX-Injected: 1.pdf"));
    // The stand-in serves the stored file back at its address.
    const HttpResponse stored = test::wait(sendHttp(f.client->network(), QNetworkRequest(QUrl(url)), "GET", {}, {}));
    QCOMPARE(stored.status, 200);
    QCOMPARE(stored.body, QByteArray("PDF BYTES"));

    // Without a stored token no Authorization header goes out.
    f.client->setAuthToken(std::nullopt);
    // No type is given here either, so the part falls back to application/octet-stream.
    test::wait(uploader.uploadFile(path, QStringLiteral("x.pdf"), std::nullopt));
    QVERIFY(!f.storage->uploads().last().request.hasHeader("Authorization"));
    QVERIFY(f.storage->uploads().last().request.body.contains("Content-Type: application/octet-stream\r\n"));
  }

  void uploadErrors() {
    const QString path = writeFile(QStringLiteral("n.txt"), "text");
    AttachmentUploader uploader(*f.client);
    // Uploads are counted from 0, so this fails the first one with the given status.
    f.storage->failUpload(0, 413);
    test::LogCapture log;
    try {
      test::wait(uploader.uploadFile(path, QStringLiteral("n.txt"), std::nullopt));
      // Reached only if the upload did not throw. QFAIL returns from the test, so the checks after
      // the catch block cannot pass by mistake.
      QFAIL("no error");
    } catch (const UploadError& e) {
      QCOMPARE(e.status(), 413);
      // The text names no status, which stays available through status() and in the log line.
      QCOMPARE(e.description(), QStringLiteral("Upload failed"));
    }
    QVERIFY(log.contains(QStringLiteral("❌ [ChatViewModel] File upload failed with status: 413")));
    // A 2xx reply without a URL is a decoding failure.
    f.server->setReply("POST", QStringLiteral("/storage/upload"), standin::Reply::json("{}"));
    QVERIFY_THROWS_EXCEPTION(APIError, test::wait(uploader.uploadFile(path, QStringLiteral("n.txt"), std::nullopt)));
    // An unreadable file never reaches the service.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             test::wait(uploader.uploadFile(dir.filePath("missing.txt"), QStringLiteral("m.txt"), std::nullopt)));
  }

  void failedUploadIsLeftOutAndShown() {
    auto vm = makeViewModel();
    openChat(*vm);
    attach(*vm, writeFile(QStringLiteral("a.pdf"), "A"), QStringLiteral("application/pdf"));
    attach(*vm, writeFile(QStringLiteral("b.pdf"), "B"), QStringLiteral("application/pdf"));
    // Number 1 is the second upload, so a.pdf succeeds and b.pdf fails. One failure does not stop
    // the send: the frame goes out with a.pdf and the text, two items in place of three.
    f.storage->failUpload(1, 500);
    vm->setCurrentInput(QStringLiteral("два файла"));
    test::LogCapture log;
    test::wait(vm->sendMessage());

    const QJsonArray content =
        waitForFrame(QStringLiteral("send")).value(QStringLiteral("data")).toObject().value(QStringLiteral("content")).toArray();
    QCOMPARE(content.size(), 2);
    QCOMPARE(content.at(0).toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("a.pdf"));
    QCOMPARE(vm->fileValidationError(),
             std::optional<QString>(QStringLiteral("Не удалось загрузить файл «b.pdf» — сообщение отправлено без него")));
    QVERIFY(log.contains(QStringLiteral("❌ [ChatViewModel] Failed to upload b.pdf: Upload failed")));
    // The local message still shows both files; their copies are gone all the same.
    QCOMPARE(vm->messages().first().content->size(), 3);
    for (const MessageContent& part : *vm->messages().first().content)
      if (part.kind == MessageContent::Kind::file) QVERIFY(!QFile::exists(QUrl(part.value).toLocalFile()));
  }

  // Sets up by hand everything a running answer can leave on screen, such as the tool status,
  // skeleton, search state, hint timer and unfinished parts, and then checks that one stop clears
  // it all. Text that has already arrived must survive.
  void stopSendsAbortAndRemovesPlaceholders() {
    auto vm = makeViewModel();
    test::LogCapture log;
    // With nothing running, the call only logs and returns. This is tried before a chat is open.
    vm->stopGeneration();  // nothing running
    QCOMPARE(log.lines().last(), QStringLiteral("🛑 [ChatViewModel] stopGeneration: not generating or no active chat"));

    const Chat chat = openChat(*vm);
    ChatMessage answer;
    answer.id = 2;
    answer.chatId = chat.id;
    answer.role = ChatMessage::Role::ai;
    answer.content = QList<MessageContent>{MessageContent::text(QStringLiteral("Начало ответа")),
                                           MessageContent::generating(QStringLiteral("image")),
                                           MessageContent::searchInProgress(QStringLiteral("погода"))};
    ChatMessage question;
    question.id = 1;
    question.role = ChatMessage::Role::user;
    question.content = QList<MessageContent>{MessageContent::text(QStringLiteral("вопрос"))};
    vm->setMessages({question, answer});
    vm->setIsGenerating(true);
    vm->setCurrentToolStatus(QStringLiteral("Создаю изображение..."));
    vm->setShowImageSkeleton(true);
    vm->setWebSearchState({true, QStringLiteral("погода"), std::nullopt});
    vm->startGenerationHintTimer();
    // The spies are made after the state is set, so only the changes caused by the stop are
    // counted.
    QSignalSpy changed(vm->messagesModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(vm->messagesModel(), &QAbstractItemModel::modelReset);

    vm->stopGeneration();
    const QJsonObject abort = waitForFrame(QStringLiteral("abort"));
    QCOMPARE(abort.value(QStringLiteral("data")).toObject().value(QStringLiteral("chatId")).toInteger(), chat.id);
    QVERIFY(!vm->isGenerating());
    QVERIFY(!vm->currentToolStatus());
    QVERIFY(!vm->showImageSkeleton());
    QCOMPARE(vm->webSearchState(), WebSearchState::empty());
    // The hint timer runs on the fixture's clock, so an empty list of pending delays proves it was
    // cancelled without waiting for real time to pass.
    QVERIFY(f.clock.pendingDelays().isEmpty());  // the hint timer is gone
    QCOMPARE(*vm->messages().last().content, QList<MessageContent>{MessageContent::text(QStringLiteral("Начало ответа"))});
    // One edit of the answer's row (besides the notice that it stopped streaming), no reset.
    const QList<int> streamingFlag{ChatMessageListModel::IsStreamingRole};
    // The third argument of dataChanged lists the roles. A notice with only the streaming role is
    // left out of the count; what remains must be one change, although two parts are removed, so
    // both have to go in a single edit.
    int edits = 0;
    for (const QList<QVariant>& c : changed) {
      QCOMPARE(c.at(0).value<QModelIndex>().row(), 1);
      if (c.at(2).value<QList<int>>() != streamingFlag) ++edits;
    }
    QCOMPARE(edits, 1);
    QCOMPARE(reset.count(), 0);
    QVERIFY(log.contains(QStringLiteral("🛑 [ChatViewModel] Generation stopped")));
  }

  // The retry takes the last user message and sends its first text part as a new message. The
  // image and the second text are not sent again.
  void retryResendsFirstTextPart() {
    auto vm = makeViewModel();
    const Chat chat = openChat(*vm);
    ChatMessage question;
    question.id = 1;
    question.chatId = chat.id;
    question.role = ChatMessage::Role::user;
    question.content = QList<MessageContent>{MessageContent::image(QStringLiteral("https://cdn.example/a.png")),
                                             MessageContent::text(QStringLiteral("первый")),
                                             MessageContent::text(QStringLiteral("второй"))};
    ChatMessage failed;
    failed.id = 2;
    failed.chatId = chat.id;
    failed.role = ChatMessage::Role::ai;
    failed.content = QList<MessageContent>{MessageContent::text(QString())};
    vm->setMessages({question, failed});
    vm->setGenerationError(QStringLiteral("Ошибка сервера"));

    test::wait(vm->retryLastMessage());
    QVERIFY(!vm->generationError());
    // Two messages become three: the failed answer is removed, then a new question and a new
    // placeholder are added, while the original question stays in place.
    QCOMPARE(vm->messages().size(), 3);  // the old question, a new one, a new placeholder
    QCOMPARE(vm->messages().at(0).id, 1);
    QCOMPARE(*vm->messages().at(1).content, QList<MessageContent>{MessageContent::text(QStringLiteral("первый"))});
    QCOMPARE(vm->messages().at(2).role, ChatMessage::Role::ai);
    const QJsonArray content =
        waitForFrame(QStringLiteral("send")).value(QStringLiteral("data")).toObject().value(QStringLiteral("content")).toArray();
    QCOMPARE(content.size(), 1);
    QCOMPARE(content.at(0).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("первый"));

    // Nothing to resend: only the log line.
    vm->setMessages({failed});
    test::LogCapture log;
    test::wait(vm->retryLastMessage());
    QCOMPARE(vm->messages().size(), 1);
    QVERIFY(log.contains(QStringLiteral("❌ [ChatViewModel] retryLastMessage: no user message found")));
  }

  void attachmentChecks() {
    auto vm = makeViewModel();
    // No such file is created. The checks go by the name, the size and the selected model passed
    // in or set here, not by the file's content.
    const QUrl local = QUrl::fromLocalFile(dir.filePath(QStringLiteral("x")));
    vm->setSelectedModel(QStringLiteral("gpt-4"));
    vm->addFileAttachment(QStringLiteral("big.pdf"), 10'000'000, std::nullopt, local);
    QCOMPARE(vm->pendingFileAttachments().size(), 1);
    // Half the size of the document just accepted, so it is the kind of file that is refused here
    // and not its size. The same name is accepted further down once the model is aiplus, even at
    // 20,000,000 bytes.
    vm->addFileAttachment(QStringLiteral("clip.mp4"), 5'000'000, std::nullopt, local);
    QCOMPARE(vm->fileValidationError(), std::optional<QString>(QStringLiteral("Видео и аудио доступны только в режиме AI+")));
    // A newer, different message is not cleared by the older timer.
    f.clock.advance(2);
    vm->addFileAttachment(QStringLiteral("noext"), 10, std::nullopt, local);
    QCOMPARE(vm->fileValidationError(), std::optional<QString>(QStringLiteral("Формат . не поддерживается")));
    // The clock now stands 3.5 seconds after the first message and 1.5 after the second. The next
    // step brings the second to 3 seconds, by which time it is gone. A message lasts no longer
    // than that, so the first timer has already run here and left the newer text alone.
    f.clock.advance(1.5);
    QCOMPARE(vm->fileValidationError(), std::optional<QString>(QStringLiteral("Формат . не поддерживается")));
    f.clock.advance(1.5);
    QVERIFY(!vm->fileValidationError());

    vm->setSelectedModel(QStringLiteral("aiplus"));
    vm->addFileAttachment(QStringLiteral("clip.mp4"), 20'000'000, std::nullopt, local);
    // The document and this video make two, which also proves that neither refused file was added
    // along the way.
    QCOMPARE(vm->pendingFileAttachments().size(), 2);
    QCOMPARE(vm->pendingFileAttachments().last().category, FileTypeCategory::video);

    vm->removeFileAttachment(vm->pendingFileAttachments().first().id);
    QCOMPARE(vm->pendingFileAttachments().size(), 1);
    // Sets a message by hand to show that clearing the attachments clears the message with them.
    vm->setFileValidationError(QStringLiteral("x"));
    vm->clearFileAttachments();
    QVERIFY(vm->pendingFileAttachments().isEmpty());
    QVERIFY(!vm->fileValidationError());
  }

  void stagedCopiesArePrivateAndUnique() {
    // The copies a, b, c and d made below are used to the end of the test, where the removal
    // checks count on them, so the order of the steps matters.
    const QString original = writeFile(QStringLiteral("notes.txt"), "mine");
    const auto a = staging::copyFile(original, QStringLiteral("notes.txt"));
    const auto b = staging::copyFile(original, QStringLiteral("notes.txt"));
    QVERIFY(a && b);
    QVERIFY(*a != *b);
    // The unique part goes in front, so the original name and its extension stay readable at the
    // end.
    QVERIFY(QFileInfo(*a).fileName().endsWith(QStringLiteral("-notes.txt")));
    const auto folder = staging::directory();
    QVERIFY(folder);
    QVERIFY(!folder->startsWith(QDir::tempPath() + QLatin1Char('/')) || folder->contains(QStringLiteral("/attachments")));
    // Masks out everything but the rights of group and others, and expects nothing to be left. The
    // owner's right to execute is checked next, because without it a folder cannot be entered.
    QCOMPARE(QFileInfo(*folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                  QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QCOMPARE(QFileInfo(*folder).permissions() & QFileDevice::ExeOwner, QFileDevice::ExeOwner);
    // Copying a staged copy again leaves it in place.
    const auto c = staging::copyFile(*a, QStringLiteral("notes.txt"));
    QVERIFY(c);
    QVERIFY(QFile::exists(*a));
    QFile read(original);
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), QByteArray("mine"));
    // Names cannot climb out of the folder.
    const auto d = staging::writeData("x", QStringLiteral("../../escape.png"));
    QVERIFY(d);
    // The parts of the name that point upwards are gone, and the file lies directly in the staging
    // folder, not in one above or below it.
    QCOMPARE(QFileInfo(*d).absolutePath(), *folder);

    // Only a copy inside the folder is ever removed.
    QVERIFY(!staging::removeStaged(original));
    QVERIFY(QFile::exists(original));
    // As plain text this path begins with the folder's path, and once resolved it names a
    // neighbour whose name begins with the folder's name. A simple comparison of beginnings would
    // accept it in either form, so the check has to respect whole path components.
    QVERIFY(!staging::removeStaged(*folder + QStringLiteral("/../") + QFileInfo(*folder).fileName() + QStringLiteral("-x")));
    QVERIFY(staging::removeStaged(*a));
    QVERIFY(!QFile::exists(*a));
    // What an earlier run left goes at start.
    QVERIFY(staging::removeLeftovers() >= 3);
    // Hidden files are listed too, so a leftover whose name starts with a dot would be noticed.
    QVERIFY(QDir(*folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(QFile::exists(original));
  }
};

ZORVA_TEST_MAIN(ChatViewModelSendingTest)
#include "tst_chatviewmodel_sending.moc"
