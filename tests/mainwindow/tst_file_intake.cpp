// Files dropped on the main window and images pasted into it, from QMimeData
// fixtures: what becomes a pending attachment or the image to edit, what is
// refused, and where the copies go.
#include "MainWindowTestSupport.h"
#include "chatviewmodel/AttachmentStaging.h"
#include "mainwindow/FileIntake.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

using namespace zorva;
using namespace zorva::test;

namespace {

// Encodes a solid 8 by 6 picture as PNG in memory. The size matters: pastes() builds its own image
// at 4 by 4, so the size of the stored file tells which source it came from.
QByteArray pngBytes() {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

// Returns the full path, or an empty string when the file can't be opened. An existing file is
// truncated, so the data rows that share one folder start from the same contents. The QFile closes
// on return, so the bytes are on disk before a caller hands the path on.
QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir + QLatin1Char('/') + name;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(bytes);
  return path;
}

}  // namespace

class FileIntakeTest : public QObject {
  Q_OBJECT

  WindowFixture f;
  // One folder for the whole test object, shared by its tests and data rows and removed when the
  // object goes.
  QTemporaryDir files;

  // Runs the event loop until the intake reports idle, for at most five seconds. The spy is made
  // after the drop or paste has begun, so it only sees an idle signal emitted later. Call it only
  // when work was started: otherwise no signal comes and the wait fails. A failure here returns
  // from this helper, not from the calling test.
  void settle(FileIntake& intake) {
    QSignalSpy idle(&intake, &FileIntake::idle);
    QVERIFY(idle.wait(5000));
  }

 private Q_SLOTS:
  void init() { QVERIFY(f.start()); }
  void cleanup() { f.stop(); }

  // The names in "attached" are wildcard patterns, because raw image bytes carry no file name and
  // get a generated one. Acceptance and refusal are not opposites: a folder beside a file is
  // accepted for the file and still shows the message about the folder.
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
    // Not a complete picture, yet the row expects an attachment: the declared type decides the
    // .jpg ending.
    if (fixture == QLatin1String("jpeg")) data.setData(QStringLiteral("image/jpeg"), QByteArray("\xff\xd8\xff\xe0 jpeg", 10));
    if (fixture == QLatin1String("text")) data.setText(QStringLiteral("просто текст"));
    if (fixture == QLatin1String("folder")) data.setUrls({QUrl::fromLocalFile(folder)});
    if (fixture == QLatin1String("folderAndFile")) data.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(txt)});
    if (fixture == QLatin1String("web")) data.setUrls({QUrl(QStringLiteral("https://example.com/a.pdf"))});

    auto w = f.makeWindow();
    QSignalSpy focus(w.get(), &MainWindowController::inputFocusRequested);
    // The answer comes back at once, while the copying ends later; hence the wait below for
    // accepted drops only.
    QCOMPARE(w->handleDrop(data), accepted);
    if (accepted) settle(w->intake());
    // Gives late events a moment to arrive, so a refused drop that attached something after all
    // would be noticed.
    QTest::qWait(20);

    const QList<ChatFileAttachment>& pending = w->chat()->pendingFileAttachments();
    // Compared first, as the loop below indexes the pending list by the expected one.
    QCOMPARE(pending.size(), attached.size());
    // Both sides are compared as canonical paths, so a symbolic link in the temporary folder's
    // path makes no difference.
    const QString stagingDir = QDir(*staging::directory()).canonicalPath();
    for (int i = 0; i < attached.size(); ++i) {
      const ChatFileAttachment& a = pending.at(i);
      // The converted pattern is anchored at both ends: "notes.txt" matches only itself, while
      // "dropped-*.png" allows any middle part.
      QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(attached.at(i))).match(a.filename).hasMatch(),
               qPrintable(a.filename));
      // The copy lies in the private staging folder under a name of its own; the original stays.
      QVERIFY(a.localURL);
      const QFileInfo copy(a.localURL->toLocalFile());
      QCOMPARE(copy.canonicalPath(), stagingDir);
      // Together these two checks require something in front of the shown name, so the name on
      // disk differs from the name the user sees.
      QVERIFY(copy.fileName().endsWith(a.filename));
      QVERIFY(copy.fileName() != a.filename);
      QCOMPARE(a.fileSize, copy.size());
      QVERIFY(a.mimeType);
    }
    if (fixture == QLatin1String("three")) {
      QCOMPARE(pending.at(0).mimeType, std::optional<QString>(QStringLiteral("application/pdf")));
      QFile original(pdf);
      QVERIFY(original.open(QIODevice::ReadOnly));
      QCOMPARE(original.readAll(), QByteArray("%PDF-1.4 test"));
      // One focus request for each attached file, not one for the whole drop.
      QCOMPARE(focus.size(), 3);
    }
    QCOMPARE(w->chat()->fileValidationErrorText(), message);
    // Nothing of a refused folder is copied.
    if (fixture.startsWith(QLatin1String("folder"))) {
      // Looks for the folder's name instead of counting files, since the staging folder may hold
      // copies from other rows.
      for (const QString& name : QDir(stagingDir).entryList(QDir::Files)) QVERIFY(!name.contains(QStringLiteral("папка")));
    }
  }

  // Equal URLs prove that a file already in the staging folder is used as it is, without a second
  // copy.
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

  // Nothing is compared after the reset: the test passes if the copy can finish during the wait
  // without touching the destroyed controller.
  void aDropAfterTheWindowWentAwayAddsNothing() {
    const QString txt = writeFile(files.path(), QStringLiteral("late.txt"), "x");
    auto w = f.makeWindow();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(txt)});
    QVERIFY(w->handleDrop(data));
    w.reset();  // the copy finishes without a window
    QTest::qWait(200);
  }

  // "consumed" and "editImageSet" are separate because unreadable image bytes are taken by the
  // handler yet set no image.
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
    // The prefix covers both "image" and "imageAndText"; the latter also gets its text on the next
    // line.
    if (fixture.startsWith(QLatin1String("image"))) data.setImageData(image);
    if (fixture == QLatin1String("imageAndText") || fixture == QLatin1String("text")) data.setText(QStringLiteral("текст"));
    if (fixture == QLatin1String("png")) data.setData(QStringLiteral("image/png"), pngBytes());
    if (fixture == QLatin1String("broken")) data.setData(QStringLiteral("image/png"), "not a png");

    auto w = f.makeWindow();
    const QString before = QStringLiteral("file:///earlier.png");
    if (editImagePending) w->chat()->setEditImage(before, QString());
    // Text already in the input shows the outcome: it must survive a paste that sets no image and
    // be cleared by one that does.
    w->chat()->setCurrentInput(QStringLiteral("подпись"));
    QCOMPARE(w->handlePaste(data), consumed);
    if (editImageSet) settle(w->intake());
    QTest::qWait(20);
    if (!editImageSet) {
      // An image that was already pending must stay, not be replaced by the pasted one.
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
    // The stored file is decoded again, which proves it is a readable image: 8 by 6 from the PNG
    // bytes, 4 by 4 from the image data.
    QCOMPARE(stored.size(), fixture == QLatin1String("png") ? QSize(8, 6) : QSize(4, 4));
    QCOMPARE(w->chat()->currentInput(), QString());  // the prompt is empty
  }

  // The paste key as the platform's sequence; the handler decides whether it goes on.
  void pasteKeyReachesTheHandler() {
    QWindow window;
    window.show();
    int offered = 0;
    bool take = true;
    // The callback holds references to the two locals above, so they must be declared before the
    // monitor to outlive it.
    PasteKeyMonitor monitor([&](const QMimeData&) {
      ++offered;
      return take;
    });
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(offered, 1);
    QTest::keyClick(&window, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(offered, 2);
    // V without a modifier and the copy shortcut must not count as a paste, so the counter stays
    // at 2.
    QTest::keyClick(&window, Qt::Key_V);
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(offered, 2);
  }
};

// The moc include after it is needed because the Q_OBJECT class is defined in a source file, not
// in a header.
ZORVA_GUI_TEST_MAIN(FileIntakeTest)
#include "tst_file_intake.moc"
