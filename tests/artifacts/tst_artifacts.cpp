// Artifacts: the card's and the sheet's labels, which artifact the sheet
// shows while the transcript changes, and the PDF export (the service's for
// LaTeX, a local one otherwise) into the private export folder.
#include "../chatviewmodel/ChatViewModelTestSupport.h"
#include "artifacts/ArtifactDetailController.h"
#include "artifacts/ArtifactExport.h"
#include "artifacts/ArtifactPresentation.h"
#include "platform/LinkOpener.h"
#include "platform/Log.h"

#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrlQuery>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zorva;
using namespace zorva::artifacts;

namespace {

// Checks the artifact code in layers: pure functions for labels, names and the choice of artifact,
// then the PDF export, then the sheet's controller that uses them. Small helpers build artifacts
// and messages. Where a service is needed, a screen fixture is started first and stopped last, and
// its server's request list shows whether an export went to the service or stayed local.
// Controller tests set the service, folder and artifact before starting an export, then run the
// event loop until the download flag drops. Most export files go to temporary folders that vanish
// with their test.
Artifact artifact(const QString& id, const QString& text, const QString& kind = QStringLiteral("markdown"),
                  std::optional<qint64> version = std::nullopt, const QString& title = QStringLiteral("Doc")) {
  return Artifact{id, title, kind, text, version};
}

// The text part comes first, so artifacts start at index 1 of the content. With an empty list the
// message still has its text, which makes it a later message without an artifact.
ChatMessage messageWith(qint64 id, QList<Artifact> artifacts) {
  ChatMessage m;
  m.id = id;
  m.role = ChatMessage::Role::assistant;
  QList<MessageContent> parts{MessageContent::text(QStringLiteral("answer"))};
  for (const Artifact& a : artifacts) {
    MessageContent part;
    part.kind = MessageContent::Kind::artifact;
    part.artifact = a;
    parts.append(part);
  }
  m.content = parts;
  return m;
}

// Exactly as long as the shortest text that counts as showable; the nine-character "123456789"
// used below is one short of it.
const QString ten = QStringLiteral("0123456789");

// Stands in for the desktop's mail program: records the links handed to it.
class MailProgram : public QObject {
  Q_OBJECT
 public:
  // From here QDesktopServices::openUrl() passes mailto links to the slot named "open" instead of
  // the desktop. The slot is found by name, so renaming it would break this without a compile
  // error.
  MailProgram() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open"); }
  // The handler is registered for the whole process, so it must go when this object does.
  ~MailProgram() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
  QList<QUrl> opened;
 public Q_SLOTS:
  void open(const QUrl& url) { opened.append(url); }
};

// Full decoding turns the percent sequences back into characters, so %0D%0A comes out as a real CR
// LF pair. A link without a body field gives an empty string.
QString mailBody(const QUrl& link) {
  return QUrlQuery(link).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
}

// A PNG of a colour nobody would pick, so its pixels are recognisable.
QString writePicture(const QTemporaryDir& dir) {
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(QColor(0x12, 0xEE, 0x34));
  const QString path = dir.filePath(QStringLiteral("private-photo.png"));
  // The format follows from the .png suffix. The file lives as long as the caller's temporary
  // folder.
  picture.save(path);
  return path;
}

}  // namespace

// QTEST_MAIN runs the private slots one after another; a name ending in _data fills the table for
// the slot it is named after.
class ArtifactsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs once before the first test, so the folders are redirected before any export code looks
  // one up.
  void initTestCase() { test::isolateUserFolders(); }

  // Each row pins four separate answers for one kind, and they needn't agree: the icon, the card
  // label, the sheet label and the code flag are each checked against their own column.
  void cardTables_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("detailLabel");
    QTest::addColumn<bool>("code");
    QTest::newRow("Python") << QStringLiteral("Python") << QStringLiteral("FileCode") << QStringLiteral("Python") << QStringLiteral("Python Script") << true;
    // The same answers as for "Python" show that the kind is matched without regard to case.
    QTest::newRow("PYTHON") << QStringLiteral("PYTHON") << QStringLiteral("FileCode") << QStringLiteral("Python") << QStringLiteral("Python Script") << true;
    QTest::newRow("mermaid") << QStringLiteral("mermaid") << QStringLiteral("FileDocument") << QStringLiteral("Diagram") << QStringLiteral("Document") << false;
    QTest::newRow("image") << QStringLiteral("image") << QStringLiteral("DocFileIcon") << QStringLiteral("Image") << QStringLiteral("Document") << false;
    QTest::newRow("loading") << QStringLiteral("loading") << QStringLiteral("FileDocument") << QStringLiteral("Loading") << QStringLiteral("Generating...") << false;
    // A kind without a label of its own is put in title case: the first letter of each word is
    // raised and the rest lowered, so "JSON" gives "Json" and "csv file" gives "Csv File".
    QTest::newRow("JSON") << QStringLiteral("JSON") << QStringLiteral("FileDocument") << QStringLiteral("Json") << QStringLiteral("Document") << false;
    QTest::newRow("csv file") << QStringLiteral("csv file") << QStringLiteral("FileDocument") << QStringLiteral("Csv File") << QStringLiteral("Document") << false;
    // An empty kind is accepted: the card label stays empty while the sheet falls back to
    // "Document".
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("FileDocument") << QStringLiteral("") << QStringLiteral("Document") << false;
    // The long and the short name differ: "javascript" has the code icon but isn't a code kind,
    // while "JS" is a code kind with the document icon. Merging the two lookups would break one of
    // these rows.
    QTest::newRow("javascript") << QStringLiteral("javascript") << QStringLiteral("FileCode") << QStringLiteral("JavaScript") << QStringLiteral("Document") << false;
    QTest::newRow("JS") << QStringLiteral("JS") << QStringLiteral("FileDocument") << QStringLiteral("Js") << QStringLiteral("Document") << true;
    QTest::newRow("latex") << QStringLiteral("latex") << QStringLiteral("FileDocument") << QStringLiteral("Latex") << QStringLiteral("Document") << false;
    QTest::newRow("react") << QStringLiteral("react") << QStringLiteral("Globe") << QStringLiteral("React") << QStringLiteral("React Component") << true;
    QTest::newRow("code") << QStringLiteral("code") << QStringLiteral("FileCode") << QStringLiteral("Code") << QStringLiteral("Code snippet") << true;
  }
  void cardTables() {
    QFETCH(QString, kind);
    QFETCH(QString, icon);
    QFETCH(QString, label);
    QFETCH(QString, detailLabel);
    QFETCH(bool, code);
    QCOMPARE(iconAssetName(kind), icon);
    QCOMPARE(cardKindLabel(kind), label);
    QCOMPARE(displayKind(kind), detailLabel);
    QCOMPARE(isCodeKind(kind), code);
  }

  void badgesSourcesAndNames() {
    // No version and version 1 both give no badge; it starts at 2.
    QCOMPARE(versionBadge(std::nullopt), QString());
    QCOMPARE(versionBadge(1), QString());
    QCOMPARE(versionBadge(2), QStringLiteral("v2"));
    QCOMPARE(versionBadge(12), QStringLiteral("v12"));

    const Artifact js = artifact(QStringLiteral("a1"), QStringLiteral("let x"), QStringLiteral("JS"));
    // A code kind is wrapped in a fence that keeps the kind's own spelling. The live form leaves
    // the fence open because text is still arriving; the static form closes it.
    QCOMPARE(liveSource(js), QStringLiteral("```JS\nlet x"));
    QCOMPARE(staticSource(js), QStringLiteral("```JS\nlet x\n```"));
    QCOMPARE(staticIdentity(js), QStringLiteral("code-static-0"));
    // The live identity carries the artifact's id, and its prefix is "code" or "text" depending on
    // the kind.
    QCOMPARE(liveIdentity(js), QStringLiteral("code-typing-a1"));
    const Artifact doc = artifact(QStringLiteral("d"), QStringLiteral("text"), QStringLiteral("latex"), 3);
    // LaTeX isn't a code kind, so its text passes through without a fence.
    QCOMPARE(staticSource(doc), QStringLiteral("text"));
    QCOMPARE(liveIdentity(doc), QStringLiteral("text-typing-d"));
    // An empty title shows as "Loading...", even when the artifact already has text.
    QCOMPARE(displayTitle(artifact(QStringLiteral("x"), ten, QStringLiteral("md"), {}, QString())), QStringLiteral("Loading..."));

    // Slash and colon each become an underscore, so a title can't name a folder.
    QCOMPARE(exportFileName(QStringLiteral("a/b:c")), QStringLiteral("a_b_c.pdf"));
    QCOMPARE(exportFileName(QString()), QStringLiteral("Artifact.pdf"));
    // The slashes turn this into ".._.._etc_x"; dropping the leading dots leaves "_.._etc_x", and
    // the suffix is added last.
    QCOMPARE(exportFileName(QStringLiteral("../../etc/x")), QStringLiteral("_.._etc_x.pdf"));  // never hidden
    QCOMPARE(exportFileName(QStringLiteral(".profile")), QStringLiteral("profile.pdf"));
    // The line break and the right-to-left override are removed, not replaced, so the two words
    // join.
    QCOMPARE(exportFileName(QStringLiteral("План\nпоездки\u202E")), QStringLiteral("Планпоездки.pdf"));
    // Nothing is left once the dots are dropped, so the default name is used, as for an empty
    // title.
    QCOMPARE(exportFileName(QStringLiteral("...")), QStringLiteral("Artifact.pdf"));
    QVERIFY(isServiceRenderedPdf(QStringLiteral("LaTeX")));
    // The kind must match as a whole; starting with "latex" isn't enough.
    QVERIFY(!isServiceRenderedPdf(QStringLiteral("latex-doc")));

    // Ten user-perceived characters, not ten code units.
    QVERIFY(!hasShowableText(artifact(QStringLiteral("x"), QStringLiteral("123456789"))));
    QVERIFY(hasShowableText(artifact(QStringLiteral("x"), ten)));
    // Each thumb with its skin tone takes four UTF-16 units, so the string has 20 units but just 5
    // characters, below the limit of ten.
    QVERIFY(!hasShowableText(artifact(QStringLiteral("x"), QStringLiteral("👍🏽👍🏽👍🏽👍🏽👍🏽"))));
  }

  void resolution_data() {
    QTest::addColumn<QList<ChatMessage>>("messages");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("expectedId");
    const Artifact a1 = artifact(QStringLiteral("a1"), ten);
    const Artifact a2 = artifact(QStringLiteral("a2"), ten);
    const Artifact a3 = artifact(QStringLiteral("a3"), ten);
    const Artifact empty = artifact(QStringLiteral("e"), QString());
    QTest::newRow("by id") << QList<ChatMessage>{messageWith(1, {a1}), messageWith(2, {a2})} << QStringLiteral("a1") << QStringLiteral("a1");
    // Without a match the newest message wins, and within it the later part: a3, not a2 or a1.
    QTest::newRow("absent id: newest with text, later part")
        << QList<ChatMessage>{messageWith(1, {a1}), messageWith(2, {a2, a3})} << QStringLiteral("gone") << QStringLiteral("a3");
    // An id match comes before the search for text, so the empty artifact is chosen although a
    // newer one has text.
    QTest::newRow("by id even when empty") << QList<ChatMessage>{messageWith(1, {empty}), messageWith(2, {a2})} << QStringLiteral("e")
                                           << QStringLiteral("e");
    QTest::newRow("nothing: initial") << QList<ChatMessage>{} << QStringLiteral("x") << QStringLiteral("init");
  }
  void resolution() {
    QFETCH(QList<ChatMessage>, messages);
    QFETCH(QString, wanted);
    QFETCH(QString, expectedId);
    // The third argument is left empty, so the result has to come from the messages or from the
    // initial artifact. The initial one is reached in the row without messages.
    const auto found = resolveArtifact(messages, wanted, std::nullopt, artifact(QStringLiteral("init"), QString()));
    QVERIFY(found);
    QCOMPARE(found->id, expectedId);
  }

  // Two conditions must hold together: the generating flag is set, and the artifact sits in the
  // last message. The first case fails the second condition, the last case fails the first.
  void generatingOnlyInTheLastMessage() {
    const Artifact a1 = artifact(QStringLiteral("a1"), ten);
    const QList<ChatMessage> messages{messageWith(1, {a1}), messageWith(2, {})};
    QVERIFY(!isArtifactGenerating(messages, true, a1));
    QVERIFY(isArtifactGenerating({messageWith(1, {a1})}, true, a1));
    QVERIFY(!isArtifactGenerating({messageWith(1, {a1})}, false, a1));
  }

  // The sheet over a live transcript: phases as the artifact grows, the
  // copy kept when the messages are replaced, the static form at the end.
  void sheetFollowsTheTranscript() {
    test::ScreenFixture screen;
    QVERIFY(screen.start());
    auto vm = screen.makeViewModel();
    ArtifactDetailController sheet;
    // The id is set before the view model, so the sheet already knows what to look for when it
    // first sees the transcript. With no messages and no initial artifact it stays in loading.
    sheet.setArtifactId(QStringLiteral("a1"));
    sheet.setViewModel(vm.get());
    QCOMPARE(sheet.phase(), QStringLiteral("loading"));
    QVERIFY(!sheet.showsMenu());

    vm->setIsGenerating(true);
    // Generation is already on and the text is one character short of ten, so the sheet shows its
    // skeleton and offers no menu.
    vm->setMessages({messageWith(1, {artifact(QStringLiteral("a1"), QStringLiteral("123456789"), QStringLiteral("python"))})});
    QCOMPARE(sheet.phase(), QStringLiteral("skeleton"));
    QVERIFY(sheet.showsActivity());
    QVERIFY(!sheet.showsMenu());

    // Index 1 is the artifact, behind the text part. The edit happens inside the model and the
    // sheet must notice it; the tenth character moves it from skeleton to live.
    vm->messagesModel()->modifyLast([&](ChatMessage& m) { (*m.content)[1].artifact.text = ten; });
    QCOMPARE(sheet.phase(), QStringLiteral("live"));
    QCOMPARE(sheet.liveText(), QStringLiteral("```python\n") + ten);
    QVERIFY(sheet.showsMenu());

    // A new (user) message ends the artifact's streaming form.
    ChatMessage user;
    user.id = 2;
    // The generating flag is still on here. The sheet turns static because the artifact is no
    // longer in the last message, and its fence is now closed.
    vm->messagesModel()->append(user);
    QCOMPARE(sheet.phase(), QStringLiteral("static"));
    QCOMPARE(sheet.staticText(), QStringLiteral("```python\n") + ten + QStringLiteral("\n```"));

    // The transcript is replaced by one without artifacts: the kept copy shows.
    vm->setMessages({});
    QCOMPARE(sheet.phase(), QStringLiteral("static"));
    // No message holds a1 any more and no initial artifact was set, so this can only be the copy
    // the sheet kept.
    QCOMPARE(sheet.artifact()->id, QStringLiteral("a1"));
    screen.stop();
  }

  void latexExportAsksTheService() {
    test::ScreenFixture screen;
    QVERIFY(screen.start());
    QTemporaryDir folder;
    // The slash in the id and the colon in the title are chosen to need treatment: one in the
    // request path, the other in the file name.
    const Artifact latex = artifact(QStringLiteral("a/b"), ten, QStringLiteral("LaTeX"), std::nullopt, QStringLiteral("Отчёт: итог"));
    const auto path = test::wait(exportArtifactPdf(latex, 42, *screen.service, folder.path()));
    QVERIFY(path);
    QCOMPARE(QFileInfo(*path).fileName(), QStringLiteral("Отчёт_ итог.pdf"));
    QFile file(*path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF-"));
    // The id's slash must be sent as %2F, or it would split the path into another segment. The
    // artifact has no version, and the path then carries 1.
    QCOMPARE(screen.server->requests().last().rawPath, QStringLiteral("/api/v1/chats/42/artifacts/a%2Fb/1/pdf"));
    // Masking with the read bits of group and others must leave nothing.
    QCOMPARE(QFileInfo(*path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // Without an open chat nothing is asked and nothing is written.
    QStringList lines;
    // The refusal is observed through the log; the earlier sink is kept so it can be put back
    // after the call.
    const auto previous = setLogSink([&](const QString& l) { lines << l; });
    QVERIFY(!test::wait(exportArtifactPdf(latex, std::nullopt, *screen.service, folder.path())));
    setLogSink(previous);
    QVERIFY(lines.contains(QStringLiteral("❌ [ArtifactPDF] No active chat ID for LaTeX PDF")));
    screen.stop();
  }

  // Any other kind becomes a real PDF of its text, laid out here.
  void localExportHoldsTheText() {
    test::ScreenFixture screen;
    QVERIFY(screen.start());
    QTemporaryDir folder;
    // The count is taken after the fixture has started, so requests from the start-up don't
    // matter. An equal count afterwards shows that the export asked the server for nothing.
    const int before = static_cast<int>(screen.server->requests().size());
    const Artifact doc = artifact(QStringLiteral("d1"), QStringLiteral("# Заголовок\n\nПервая строка отчёта"),
                                  QStringLiteral("markdown"), 2, QStringLiteral("Отчёт"));
    // No chat is given: the local layout doesn't need one, unlike the LaTeX export.
    const auto path = test::wait(exportArtifactPdf(doc, std::nullopt, *screen.service, folder.path()));
    QVERIFY(path);
    QCOMPARE(screen.server->requests().size(), before);
    QProcess pdftotext;
    // pdftotext has to be installed; the dash sends its result to standard output. Getting the
    // words back shows that the PDF holds text and not a picture of it.
    pdftotext.start(QStringLiteral("pdftotext"), {*path, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(15000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("Первая строка отчёта")), qPrintable(text));
    screen.stop();
  }

  // An image the markdown names on this computer never gets into the PDF,
  // whichever way it is named; the same text laid out by a plain document
  // does embed it, so the check below would see one.
  void localExportLoadsNoLocalFile() {
    QTemporaryDir dir;
    const QString picture = writePicture(dir);
    // The picture is named as a plain path, as a file URL and in an HTML tag. Both values go in
    // with a single arg() call, so a percent sign inside one of them isn't taken for a
    // placeholder.
    const QString text = QStringLiteral("# Отчёт\n\n![a](%1)\n\n![b](%2)\n\n<img src=\"%1\">\n\nконец")
                             .arg(picture, QUrl::fromLocalFile(picture).toString());
    // An image in a PDF is announced by this entry in its dictionary. The search depends on the
    // exact spacing Qt writes, which is why it is first tried on a PDF known to hold one.
    const auto embedsAPicture = [](const QByteArray& pdf) { return pdf.contains("/Subtype /Image"); };

    QByteArray plain;
    {
      // The block's end destroys the painter, document, writer and buffer in that order, so the
      // PDF is complete before its bytes are searched.
      QBuffer buffer(&plain);
      buffer.open(QIODevice::WriteOnly);
      QPdfWriter writer(&buffer);
      QTextDocument document;
      document.setMarkdown(text);
      QPainter painter(&writer);
      document.drawContents(&painter);
    }
    QVERIFY(embedsAPicture(plain));

    // The same text now goes through the export's own renderer. The header check rules out an
    // empty result, which would also hold no image.
    const QByteArray pdf = renderTextPdf(artifact(QStringLiteral("p"), text, QStringLiteral("markdown")));
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(!embedsAPicture(pdf));
  }

  // "Отправить текст по почте": the mail program gets a new message whose
  // body is the text, whole, line breaks and reserved characters included.
  void mailCarriesTheText() {
    MailProgram mail;
    ArtifactDetailController sheet;
    // Without an artifact the call returns false, and the size check further down shows that it
    // opened no link.
    QVERIFY(!sheet.shareTextByMail());  // nothing to send yet
    // The text mixes in characters that have a meaning in links. "50%2F" already looks encoded and
    // must arrive as written, not as "50/".
    const QString text = QStringLiteral("Итог: 100% & 50%2F\nвторая строка #1 + ?to=x@evil.example&cc=y");
    sheet.setInitialArtifact(artifact(QStringLiteral("m"), text));
    QVERIFY(LinkOpener::isAllowed(LinkOpener::mailWithBody(text)));
    QVERIFY(sheet.shareTextByMail());
    QCOMPARE(mail.opened.size(), 1);
    const QUrl link = mail.opened.first();
    QCOMPARE(link.scheme(), QStringLiteral("mailto"));
    // The path of a mailto link holds the recipient; it stays empty for the user to fill in.
    QVERIFY(link.path().isEmpty());
    const QUrlQuery fields(link);
    QCOMPARE(fields.queryItems().size(), 1);  // the text adds no recipient or field
    // Mail links carry line breaks as CR LF, so the expected body is the text with each \n
    // widened.
    QCOMPARE(mailBody(link), QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));

    // Too long for a link: the text goes to the clipboard, the message says so.
    const QString longText = QString(60000, QChar(0x0416));
    sheet.setInitialArtifact(artifact(QStringLiteral("l"), longText));
    QVERIFY(sheet.shareTextByMail());
    QCOMPARE(mail.opened.size(), 2);
    // A message is still opened, with a short note in place of the text, and the clipboard must
    // hold the text uncut.
    QVERIFY(mail.opened.last().toEncoded().size() < ArtifactDetailController::maxMailLinkBytes);
    QVERIFY(mailBody(mail.opened.last()).contains(QStringLiteral("буфер обмена")));
    QCOMPARE(QGuiApplication::clipboard()->text(), longText);
  }

  void exportFolderIsPrivate() {
    const auto folder = exportFolder();
    QVERIFY(folder);
    // Group and others may neither read nor enter the folder; for a folder the execute bit is what
    // allows entering it.
    QCOMPARE(QFileInfo(*folder).permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
             QFile::Permissions());
  }

  // A second export while one runs does nothing.
  void exportRunsOnce() {
    test::ScreenFixture screen;
    QVERIFY(screen.start());
    auto vm = screen.makeViewModel();
    QTemporaryDir folder;
    ArtifactDetailController sheet;
    sheet.setChatService(screen.service.get());
    sheet.setExportFolder(folder.path());
    sheet.setViewModel(vm.get());
    sheet.setInitialArtifact(artifact(QStringLiteral("m"), ten, QStringLiteral("markdown"), 1, QStringLiteral("Двойной")));
    // The spy is attached after the setup, so it counts just the signals of the export.
    QSignalSpy changes(&sheet, &ArtifactDetailController::exportChanged);
    sheet.exportPdf();
    // The flag is up as soon as exportPdf() returns, before any event has run. The second call
    // relies on it to see that an export is under way.
    QVERIFY(sheet.isDownloadingPDF());
    sheet.exportPdf();
    QVERIFY(test::spinUntil([&] { return !sheet.isDownloadingPDF(); }, 15000));
    QVERIFY(sheet.showShareSheet());
    QCOMPARE(QFileInfo(sheet.pdfPath()).fileName(), QStringLiteral("Двойной.pdf"));
    QCOMPARE(changes.count(), 2);  // started, finished: the second call changed nothing
    QVERIFY(sheet.exportError().isEmpty());
    screen.stop();
  }

  // An export that fails says so in the sheet until the next one starts.
  void failedExportIsShown() {
    test::ScreenFixture screen;
    QVERIFY(screen.start());
    QTemporaryDir folder;
    ArtifactDetailController sheet;
    sheet.setChatService(screen.service.get());
    sheet.setExportFolder(folder.path());
    // A LaTeX artifact needs an open chat to be rendered: there is none.
    sheet.setInitialArtifact(artifact(QStringLiteral("x"), ten, QStringLiteral("LaTeX"), 1, QStringLiteral("Формула")));
    sheet.exportPdf();
    QVERIFY(test::spinUntil([&] { return !sheet.isDownloadingPDF(); }, 15000));
    QVERIFY(!sheet.showShareSheet());
    // The controller swallows the cause and shows one general message; no share sheet opens, so a
    // failed export can't offer a file.
    QCOMPARE(sheet.exportError(), QStringLiteral("Не удалось экспортировать PDF"));
    // The next attempt clears it as it starts.
    QStringList seen;
    // The message after the second failure equals the first one, so the end state alone can't show
    // that it was cleared. Recording it at each change does: the first entry, made at the start,
    // must be empty.
    connect(&sheet, &ArtifactDetailController::exportChanged, this, [&] { seen << sheet.exportError(); });
    sheet.exportPdf();
    QVERIFY(test::spinUntil([&] { return !sheet.isDownloadingPDF(); }, 15000));
    QCOMPARE(seen.first(), QString());
    QCOMPARE(sheet.exportError(), QStringLiteral("Не удалось экспортировать PDF"));
    screen.stop();
  }
};

// Supplies main() with a Qt application object, which the clipboard and the PDF layout need. The
// moc file is included because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(ArtifactsTest)
#include "tst_artifacts.moc"
