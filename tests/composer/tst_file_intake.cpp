// Files dropped on the main window and images pasted into it, from QMimeData
// fixtures: what becomes a pending attachment or the image to edit, what is
// refused, and where the copies go.
#include "../mainwindow/MainWindowTestSupport.h"
#include "chatviewmodel/AttachmentStaging.h"
#include "composer/ComposerController.h"
#include "composer/FileIntake.h"
#include "platform/FileNames.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QWindow>

#include <sys/inotify.h>
#include <unistd.h>

using namespace zorva;
using namespace zorva::test;

namespace {

QByteArray pngBytes() {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

// The longest names a file system holds: the staged copy's own prefix must
// not push them over.
const QString longCjkName = QString(81, QChar(0x6587)) + QStringLiteral(".txt");
const QString longCyrillicName = QString(120, QChar(0x0436)) + QStringLiteral(".txt");

QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir + QLatin1Char('/') + name;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(bytes);
  return path;
}

// Counts the times one file is opened. The count is read from the kernel's
// queue when asked, so it holds every open made before the question.
class OpenCount {
 public:
  explicit OpenCount(const QString& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) watch_ = inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN);
  }
  ~OpenCount() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenCount(const OpenCount&) = delete;
  OpenCount& operator=(const OpenCount&) = delete;
  bool watching() const { return fd_ >= 0 && watch_ >= 0; }
  int opens() {
    alignas(inotify_event) char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) ++opens_;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    return opens_;
  }

 private:
  int fd_ = -1;
  int watch_ = -1;
  int opens_ = 0;
};

}  // namespace

class FileIntakeTest : public QObject {
  Q_OBJECT

  WindowFixture f;
  QTemporaryDir files;

  void settle(FileIntake& intake) {
    QSignalSpy idle(&intake, &FileIntake::idle);
    QVERIFY(idle.wait(30000));
  }
  // The "create" frame the stand-in received (empty when none came).
  QJsonObject createFrame() {
    QJsonObject frame;
    spinUntil([&] {
      for (const QJsonObject& fr : f.screen.chat->receivedFrames())
        if (fr.value(QStringLiteral("event")).toString() == QLatin1String("create")) frame = fr;
      return !frame.isEmpty();
    });
    return frame;
  }
  static QStringList stagedFiles() { return QDir(*staging::directory()).entryList(QDir::Files | QDir::Hidden); }
  // A file of `size` bytes that takes no room on disk.
  QString sparseFile(const QString& name, qint64 size) {
    QFile file(files.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) return {};
    return file.fileName();
  }

 private Q_SLOTS:
  void init() { QVERIFY(f.start()); }
  void cleanup() { f.stop(); }

  void drops_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("attached");  // file names, in order
    QTest::addColumn<QString>("message");       // the refusal shown, if any
    QTest::newRow("three files") << "three" << true
                                 << QStringList{QStringLiteral("отчёт.pdf"), QStringLiteral("notes.txt"),
                                                QStringLiteral("data.json")}
                                 << QString();
    QTest::newRow("png bytes alone") << "png" << true << QStringList{QStringLiteral("dropped-*.png")} << QString();
    QTest::newRow("jpeg bytes alone") << "jpeg" << true << QStringList{QStringLiteral("dropped-*.jpg")} << QString();
    QTest::newRow("text only") << "text" << false << QStringList{} << QString();
    QTest::newRow("a folder") << "folder" << false << QStringList{}
                              << QStringLiteral("Папку «папка» нельзя прикрепить: выберите файлы");
    QTest::newRow("a folder beside a file") << "folderAndFile" << true << QStringList{QStringLiteral("notes.txt")}
                                            << QStringLiteral("Папку «папка» нельзя прикрепить: выберите файлы");
    QTest::newRow("a web link") << "web" << false << QStringList{}
                                << QStringLiteral("Можно прикрепить только файлы с этого компьютера");
    QTest::newRow("nothing") << "empty" << false << QStringList{} << QString();
    // A picture dragged from a web page: its link beside its bytes.
    QTest::newRow("a web picture") << "webPicture" << true << QStringList{QStringLiteral("dropped-*.png")} << QString();
    QTest::newRow("a long CJK name") << "cjk" << true << QStringList{longCjkName} << QString();
    QTest::newRow("a long Cyrillic name") << "cyrillic" << true << QStringList{longCyrillicName} << QString();
  }
  void drops() {
    QFETCH(QString, fixture);
    QFETCH(bool, accepted);
    QFETCH(QStringList, attached);
    QFETCH(QString, message);
    const QString dir = files.path();
    const QString pdf = writeFile(dir, QStringLiteral("отчёт.pdf"), "%PDF-1.4 test");
    const QString txt = writeFile(dir, QStringLiteral("notes.txt"), "заметки");
    const QString json = writeFile(dir, QStringLiteral("data.json"), "{}");
    QDir(dir).mkpath(QStringLiteral("папка"));
    const QString folder = dir + QStringLiteral("/папка");

    QMimeData data;
    if (fixture == QLatin1String("three"))
      data.setUrls({QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(txt), QUrl::fromLocalFile(json)});
    if (fixture == QLatin1String("png")) data.setData(QStringLiteral("image/png"), pngBytes());
    if (fixture == QLatin1String("jpeg")) data.setData(QStringLiteral("image/jpeg"), QByteArray("\xff\xd8\xff\xe0 jpeg", 10));
    if (fixture == QLatin1String("text")) data.setText(QStringLiteral("просто текст"));
    if (fixture == QLatin1String("folder")) data.setUrls({QUrl::fromLocalFile(folder)});
    if (fixture == QLatin1String("folderAndFile")) data.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(txt)});
    if (fixture == QLatin1String("web")) data.setUrls({QUrl(QStringLiteral("https://example.com/a.pdf"))});
    if (fixture == QLatin1String("cjk")) data.setUrls({QUrl::fromLocalFile(writeFile(dir, longCjkName, "文"))});
    if (fixture == QLatin1String("cyrillic"))
      data.setUrls({QUrl::fromLocalFile(writeFile(dir, longCyrillicName, "ж"))});
    if (fixture == QLatin1String("webPicture")) {
      data.setUrls({QUrl(QStringLiteral("https://example.com/cat.png"))});
      data.setData(QStringLiteral("image/png"), pngBytes());
    }

    auto w = f.makeWindow();
    QSignalSpy focus(w.get(), &MainWindowController::inputFocusRequested);
    QCOMPARE(w->handleDrop(data), accepted);
    if (accepted) settle(w->intake());
    deliverQueued();

    const QList<ChatFileAttachment>& pending = w->chat()->pendingFileAttachments();
    QCOMPARE(pending.size(), attached.size());
    const QString stagingDir = QDir(*staging::directory()).canonicalPath();
    for (int i = 0; i < attached.size(); ++i) {
      const ChatFileAttachment& a = pending.at(i);
      QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(attached.at(i))).match(a.filename).hasMatch(),
               qPrintable(a.filename));
      // The copy lies in the private staging folder under a name of its own; the original stays.
      QVERIFY(a.localURL);
      const QFileInfo copy(a.localURL->toLocalFile());
      QCOMPARE(copy.canonicalPath(), stagingDir);
      QVERIFY(copy.fileName() != a.filename);
      QVERIFY(filenames::encodedSize(copy.fileName()) <= filenames::maxNameBytes);
      // A name too long beside the copy's prefix loses the end of its stem, never its extension.
      const QString stem = QFileInfo(a.filename).completeBaseName();
      const QString kept = copy.fileName().mid(37);
      QVERIFY2(kept == a.filename || (kept.endsWith(QLatin1Char('.') + QFileInfo(a.filename).suffix()) &&
                                      kept.size() > 60 && stem.startsWith(kept.chopped(QFileInfo(a.filename).suffix().size() + 1))),
               qPrintable(copy.fileName()));
      QCOMPARE(a.fileSize, copy.size());
      QVERIFY(a.mimeType);
    }
    if (fixture == QLatin1String("three")) {
      QCOMPARE(pending.at(0).mimeType, std::optional<QString>(QStringLiteral("application/pdf")));
      QFile original(pdf);
      QVERIFY(original.open(QIODevice::ReadOnly));
      QCOMPARE(original.readAll(), QByteArray("%PDF-1.4 test"));
      QCOMPARE(focus.size(), 3);
    }
    QCOMPARE(w->chat()->fileValidationErrorText(), message);
    // Nothing of a refused folder is copied.
    if (fixture.startsWith(QLatin1String("folder"))) {
      for (const QString& name : QDir(stagingDir).entryList(QDir::Files)) QVERIFY(!name.contains(QStringLiteral("папка")));
    }
  }

  // Names that only another source can give (a paste, a service's file):
  // longer than a file system holds, yet staged, cut between characters.
  void longNamesAreStaged_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ending");
    QTest::newRow("120 CJK characters") << QString(120, QChar(0x6587)) + QStringLiteral(".pdf") << QStringLiteral("文.pdf");
    QTest::newRow("300 Cyrillic letters") << QString(300, QChar(0x0436)) << QStringLiteral("ж");
    QTest::newRow("emoji pairs") << QStringLiteral("👍🏽").repeated(100) + QStringLiteral(".png") << QStringLiteral("👍🏽.png");
    QTest::newRow("an overlong extension") << QStringLiteral("a.") + QString(300, QChar(0x0436)) << QStringLiteral("ж");
  }
  void longNamesAreStaged() {
    QFETCH(QString, name);
    QFETCH(QString, ending);
    const QString source = writeFile(files.path(), QStringLiteral("source.bin"), "данные");
    for (const auto& staged : {staging::copyFile(source, name), staging::writeData("данные", name)}) {
      QVERIFY(staged);
      const QString fileName = QFileInfo(*staged).fileName();
      QVERIFY(filenames::encodedSize(fileName) <= filenames::maxNameBytes);
      QVERIFY2(fileName.endsWith(ending), qPrintable(fileName));
      QVERIFY(name.startsWith(fileName.mid(37).chopped(ending.size())));
      QFile copy(*staged);
      QVERIFY(copy.open(QIODevice::ReadOnly));
      QCOMPARE(copy.readAll(), QByteArray("данные"));
    }
  }

  void aStagedFileIsAttachedInPlace() {
    const auto staged = staging::writeData("abc", QStringLiteral("note.txt"));
    QVERIFY(staged);
    auto w = f.makeWindow();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(*staged)});
    QVERIFY(w->handleDrop(data));
    settle(w->intake());
    QCOMPARE(w->chat()->pendingFileAttachments().size(), 1);
    QCOMPARE(w->chat()->pendingFileAttachments().first().localURL, std::optional<QUrl>(QUrl::fromLocalFile(*staged)));
  }

  void aDropAfterTheWindowWentAwayAddsNothing() {
    const QString txt = writeFile(files.path(), QStringLiteral("late.txt"), "x");
    auto w = f.makeWindow();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(txt)});
    QVERIFY(w->handleDrop(data));
    w.reset();  // the copy finishes without a window
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    deliverQueued();
  }

  void pastes_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("editImagePending");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<bool>("editImageSet");
    QTest::newRow("an image") << "image" << false << true << true;
    QTest::newRow("png bytes") << "png" << false << true << true;
    QTest::newRow("an image with text: the text wins") << "imageAndText" << false << false << false;
    QTest::newRow("an image while one is pending") << "image" << true << false << false;
    QTest::newRow("text only") << "text" << false << false << false;
    QTest::newRow("unreadable image: swallowed") << "broken" << false << true << false;
  }
  void pastes() {
    QFETCH(QString, fixture);
    QFETCH(bool, editImagePending);
    QFETCH(bool, consumed);
    QFETCH(bool, editImageSet);
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QMimeData data;
    if (fixture.startsWith(QLatin1String("image"))) data.setImageData(image);
    if (fixture == QLatin1String("imageAndText") || fixture == QLatin1String("text")) data.setText(QStringLiteral("текст"));
    if (fixture == QLatin1String("png")) data.setData(QStringLiteral("image/png"), pngBytes());
    if (fixture == QLatin1String("broken")) data.setData(QStringLiteral("image/png"), "not a png");

    auto w = f.makeWindow();
    const QString before = QStringLiteral("file:///earlier.png");
    if (editImagePending) w->chat()->setEditImage(before, QString());
    w->chat()->setCurrentInput(QStringLiteral("подпись"));
    QCOMPARE(w->handlePaste(data), consumed);
    if (editImageSet) settle(w->intake());
    deliverQueued();
    if (!editImageSet) {
      QCOMPARE(w->chat()->pendingEditImageUrlText(), editImagePending ? before : QString());
      QCOMPARE(w->chat()->currentInput(), QStringLiteral("подпись"));
      return;
    }
    const QUrl url(w->chat()->pendingEditImageUrlText());
    QVERIFY(url.isLocalFile());
    const QFileInfo file(url.toLocalFile());
    QCOMPARE(file.canonicalPath(), QDir(*staging::directory()).canonicalPath());
    QVERIFY(file.fileName().contains(QStringLiteral("paste_")));
    QVERIFY(file.fileName().endsWith(QStringLiteral(".png")));
    QImage stored(file.filePath());
    QCOMPARE(stored.size(), fixture == QLatin1String("png") ? QSize(8, 6) : QSize(4, 4));
    QCOMPARE(w->chat()->currentInput(), QStringLiteral("подпись"));  // the draft stays
  }

  // A file is checked before it is copied: a refused one leaves nothing in
  // the staging folder, and a multi-gigabyte one is refused at once.
  void refusedFilesAreNeverCopied_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");  // empty: accepted, the control
    QTest::newRow("a 30 MB PDF") << "большой.pdf" << qint64(30'000'000)
                                 << "Файл слишком большой. Максимум: 10 МБ";
    QTest::newRow("a disk image") << "disk.iso" << qint64(4096) << "Формат .iso не поддерживается";
    QTest::newRow("eight gigabytes") << "видео.pdf" << (qint64(8) << 30) << "Файл слишком большой. Максимум: 10 МБ";
    QTest::newRow("a small PDF is copied") << "малый.pdf" << qint64(4096) << "";
  }
  void refusedFilesAreNeverCopied() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, message);
    staging::removeLeftovers();
    const QString path = sparseFile(name, size);
    if (path.isEmpty()) QSKIP("this file system keeps no sparse files");
    OpenCount opened(path);
    QVERIFY(opened.watching());
    auto w = f.makeWindow();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QVERIFY(w->handleDrop(data));
    settle(w->intake());
    const bool accepted = message.isEmpty();
    // Refused by its name and size alone: not one byte of it was read.
    QCOMPARE(opened.opens() > 0, accepted);
    QCOMPARE(w->chat()->pendingFileAttachments().size(), accepted ? 1 : 0);
    QCOMPARE(w->chat()->fileValidationErrorText(), message);
    QCOMPARE(stagedFiles().size(), accepted ? 1 : 0);
  }

  // A copy goes with its attachment: removed with its cross, the pasted
  // picture removed from the composer, a picture replaced.
  void copiesGoWithTheirAttachments() {
    staging::removeLeftovers();
    const QString txt = writeFile(files.path(), QStringLiteral("notes.txt"), "заметки");
    const QString pdf = writeFile(files.path(), QStringLiteral("отчёт.pdf"), "%PDF-1.4");
    auto w = f.makeWindow();
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(txt), QUrl::fromLocalFile(pdf)});
    QVERIFY(w->handleDrop(dropped));
    settle(w->intake());
    QCOMPARE(stagedFiles().size(), 2);
    w->chat()->removeFileAttachment(w->chat()->pendingFileAttachments().first().id);
    QVERIFY(spinUntil([] { return stagedFiles().size() == 1; }));
    w->composer()->removeAttachment(w->chat()->pendingFileAttachments().first().id.toString(QUuid::WithoutBraces));
    QVERIFY(spinUntil([] { return stagedFiles().isEmpty(); }));
    QVERIFY(QFile::exists(txt) && QFile::exists(pdf));  // the user's own files stay

    QMimeData pasted;
    pasted.setData(QStringLiteral("image/png"), pngBytes());
    QVERIFY(w->handlePaste(pasted));
    settle(w->intake());
    QCOMPARE(stagedFiles().size(), 1);
    w->composer()->removeEditImage();
    QVERIFY(spinUntil([] { return stagedFiles().isEmpty(); }));

    // One staged file dropped twice: it stays while an attachment still shows it.
    const auto twice = staging::writeData("abc", QStringLiteral("twice.txt"));
    QVERIFY(twice);
    QMimeData again;
    again.setUrls({QUrl::fromLocalFile(*twice), QUrl::fromLocalFile(*twice)});
    QVERIFY(w->handleDrop(again));
    settle(w->intake());
    QCOMPARE(w->chat()->pendingFileAttachments().size(), 2);
    w->chat()->removeFileAttachment(w->chat()->pendingFileAttachments().first().id);
    // Copies go on the thread pool: once it is idle, a removal would be done.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QVERIFY(QFile::exists(*twice));
    w->chat()->removeFileAttachment(w->chat()->pendingFileAttachments().first().id);
    QVERIFY(spinUntil([] { return stagedFiles().isEmpty(); }));

    // A picture that is not the app's own copy (chosen for editing) is never removed.
    const QString own = writeFile(files.path(), QStringLiteral("own.png"), pngBytes());
    w->chat()->setEditImage(QUrl::fromLocalFile(own).toString(), QString());
    w->composer()->removeEditImage();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QVERIFY(QFile::exists(own));
  }

  // A pasted picture goes up like an attached one and the frame carries the
  // service's address, beside the text typed before the paste.
  void aPastedPictureIsUploaded() {
    staging::removeLeftovers();
    auto w = f.makeWindow();
    w->chat()->setCurrentInput(QStringLiteral("Сделай фон синим"));
    QMimeData pasted;
    pasted.setData(QStringLiteral("image/png"), pngBytes());
    QVERIFY(w->handlePaste(pasted));
    settle(w->intake());
    QCOMPARE(w->chat()->currentInput(), QStringLiteral("Сделай фон синим"));
    QVERIFY(QUrl(w->chat()->pendingEditImageUrlText()).isLocalFile());

    test::wait(w->chat()->sendMessage());
    const QJsonObject frame = createFrame();
    QVERIFY(!frame.isEmpty());
    QCOMPARE(f.screen.storage->uploads().size(), 1);
    const QString stored = f.screen.storage->storedURL(0, QStringLiteral("image.jpg"));
    const QJsonArray content = frame.value(QStringLiteral("data")).toObject().value(QStringLiteral("content")).toArray();
    QStringList images, texts;
    for (const QJsonValue& item : content) {
      const QJsonObject o = item.toObject();
      if (o.contains(QStringLiteral("imageUrl"))) images << o.value(QStringLiteral("imageUrl")).toString();
      if (o.contains(QStringLiteral("text"))) texts << o.value(QStringLiteral("text")).toString();
    }
    QCOMPARE(images, QStringList{stored});
    QCOMPARE(texts, QStringList{QStringLiteral("Сделай фон синим")});
    // The message shows the service's copy; the pasted copy has done its work.
    QCOMPARE(w->chat()->messages().first().content->first(), MessageContent::image(stored));
    QVERIFY(spinUntil([] { return stagedFiles().isEmpty(); }));
  }

  // "Редактировать" on a picture of an earlier message still shown from its
  // local copy: the copy goes up, and stays for the message it belongs to.
  void anEarlierPictureChosenForEditingIsUploaded() {
    auto w = f.makeWindow();
    const auto staged = staging::writeData(pngBytes(), QStringLiteral("earlier.png"));
    QVERIFY(staged);
    w->chat()->setEditImage(QUrl::fromLocalFile(*staged).toString(), QString());
    test::wait(w->chat()->sendMessage());
    const QJsonObject frame = createFrame();
    QVERIFY(!frame.isEmpty());
    const QJsonArray content = frame.value(QStringLiteral("data")).toObject().value(QStringLiteral("content")).toArray();
    QCOMPARE(content.size(), 1);
    QCOMPARE(content.at(0).toObject().value(QStringLiteral("imageUrl")).toString(),
             f.screen.storage->storedURL(0, QStringLiteral("image.jpg")));
    QVERIFY(QFile::exists(*staged));
  }

  // A picture on this computer that is not one of the app's copies is never
  // sent (neither its bytes nor its address).
  void aForeignLocalPictureIsNotSent() {
    auto w = f.makeWindow();
    const QString own = writeFile(files.path(), QStringLiteral("secret.png"), pngBytes());
    w->chat()->setEditImage(QUrl::fromLocalFile(own).toString(), QString());
    w->chat()->setCurrentInput(QStringLiteral("вот"));
    test::wait(w->chat()->sendMessage());
    const QJsonObject frame = createFrame();
    QVERIFY(!frame.isEmpty());
    QVERIFY(!QJsonDocument(frame).toJson().contains("file:"));
    QVERIFY(f.screen.storage->uploads().isEmpty());
    QVERIFY(w->chat()->fileValidationErrorText().contains(QStringLiteral("изображение")));
  }

  // The paste key as the platform's sequence; the handler decides whether it goes on.
  void pasteKeyReachesTheHandler() {
    QWindow window;
    window.show();
    int offered = 0;
    bool take = true;
    PasteKeyMonitor monitor([&](const QMimeData&) {
      ++offered;
      return take;
    });
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(offered, 1);
    QTest::keyClick(&window, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(offered, 2);
    QTest::keyClick(&window, Qt::Key_V);
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(offered, 2);
  }
};

ZORVA_GUI_TEST_MAIN(FileIntakeTest)
#include "tst_file_intake.moc"
