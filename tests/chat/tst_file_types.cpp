// Which files may be attached and how they are described: categories, size
// limits at their boundaries, the AI+ rule for media, symbols and MIME types.
#include "chat/SupportedFileTypes.h"
#include "support/TestSupport.h"

using namespace zorva;
using K = FileValidationResult::Kind;

// Test data columns carry values as metatypes, so both enums used as column types are declared
// here. The macro has to stand outside every class and namespace, hence the fully qualified names.
Q_DECLARE_METATYPE(zorva::FileTypeCategory)
Q_DECLARE_METATYPE(zorva::FileValidationResult::Kind)

class FileTypesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Rows must stream their values in the order the columns are added. Qt Test checks each value's
  // type against its column at run time, so sizes are wrapped in qint64; a plain int would be
  // rejected.
  void validation_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("mime");  // empty: none
    QTest::addColumn<bool>("aiPlus");
    QTest::addColumn<K>("kind");
    // Compared for valid rows only; the `none` in failing rows just fills the column.
    QTest::addColumn<FileTypeCategory>("category");
    QTest::addColumn<QString>("message");

    const auto image = FileTypeCategory::image;
    const auto none = FileTypeCategory::unsupported;
    // The limit is inclusive and decimal: 10'000'000 bytes pass and one byte more fails. The
    // upper-case extension also shows that matching ignores case.
    QTest::newRow("image at limit") << "Photo.JPG" << qint64(10'000'000) << "" << false << K::valid << image << "";
    QTest::newRow("image over limit") << "Photo.JPG" << qint64(10'000'001) << "" << false << K::fileTooLarge << none
                                      << "Файл слишком большой. Максимум: 10 МБ";
    QTest::newRow("video outside AI+") << "clip.mp4" << qint64(1000) << "" << false << K::mediaRequiresAIPlus << none
                                       << "Видео и аудио доступны только в режиме AI+";
    // 90'000'000 bytes is over the media limit too, yet the AI+ refusal is expected, so the mode
    // has to be checked before the size.
    QTest::newRow("huge video outside AI+") << "clip.mp4" << qint64(90'000'000) << "" << false << K::mediaRequiresAIPlus << none
                                            << "Видео и аудио доступны только в режиме AI+";
    QTest::newRow("video in AI+") << "clip.mp4" << qint64(1000) << "" << true << K::valid << FileTypeCategory::video << "";
    // Media gets 20'000'000 bytes, again inclusive; the next row goes one byte over.
    QTest::newRow("audio at media limit") << "song.flac" << qint64(20'000'000) << "" << true << K::valid << FileTypeCategory::audio << "";
    QTest::newRow("video over media limit") << "clip.mp4" << qint64(20'000'001) << "" << true << K::fileTooLarge << none
                                            << "Файл слишком большой. Максимум: 20 МБ";
    QTest::newRow("zip") << "archive.zip" << qint64(5) << "" << false << K::unsupportedFormat << none << "Формат .zip не поддерживается";
    // With an empty extension the message keeps its dot and has nothing after it.
    QTest::newRow("no extension, no mime") << "Makefile" << qint64(5) << "" << false << K::unsupportedFormat << none
                                           << "Формат . не поддерживается";
    // The MIME type decides when the name has no extension: the same Makefile is refused in the
    // row above and accepted as code here.
    QTest::newRow("no extension, text mime") << "Makefile" << qint64(5) << "text/x-makefile" << false << K::valid
                                             << FileTypeCategory::code << "";
    QTest::newRow("no extension, spreadsheet mime")
        << "report" << qint64(5) << "application/vnd.oasis.opendocument.spreadsheet" << false << K::valid << FileTypeCategory::document << "";
    QTest::newRow("no extension, video mime in AI+") << "capture" << qint64(5) << "video/webm" << true << K::valid
                                                     << FileTypeCategory::video << "";
    // An extension that is present but not recognised also falls back to the MIME type, which is
    // matched without regard to case.
    QTest::newRow("unknown extension, image mime") << "scan.jxl" << qint64(5) << "IMAGE/JXL" << false << K::valid << image << "";
    // A recognised extension settles the category first: application/pdf alone would point to a
    // document, but .txt makes it code.
    QTest::newRow("extension wins over mime") << "notes.txt" << qint64(5) << "application/pdf" << false << K::valid
                                              << FileTypeCategory::code << "";
    QTest::newRow("python") << "main.py" << qint64(5) << "" << false << K::valid << FileTypeCategory::code << "";
    QTest::newRow("yaml") << "ci.yaml" << qint64(5) << "" << false << K::valid << FileTypeCategory::code << "";
    // Validation files csv under code, while icons_data() pairs it with document. Both hold
    // because getIconName() takes the category from its caller.
    QTest::newRow("csv is config") << "table.csv" << qint64(5) << "" << false << K::valid << FileTypeCategory::code << "";
    QTest::newRow("pdf") << "book.PDF" << qint64(5) << "" << false << K::valid << FileTypeCategory::document << "";
    // A name that is only a dot and a suffix is accepted without a MIME type, unlike Makefile.
    QTest::newRow("dot file") << ".gitignore" << qint64(5) << "" << false << K::valid << FileTypeCategory::code << "";
    QTest::newRow("code over limit") << "big.json" << qint64(10'500'000) << "" << false << K::fileTooLarge << none
                                     << "Файл слишком большой. Максимум: 10 МБ";
  }
  void validation() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, mime);
    QFETCH(bool, aiPlus);
    QFETCH(K, kind);
    QFETCH(FileTypeCategory, category);
    QFETCH(QString, message);
    // An empty column becomes nullopt, so validateFile() sees a missing MIME type rather than an
    // empty one.
    const auto result = supportedfiletypes::validateFile(name, size, mime.isEmpty() ? std::nullopt : std::optional(mime), aiPlus);
    QCOMPARE(result.kind, kind);
    QCOMPARE(result.isValid(), kind == K::valid);
    if (kind == K::valid) {
      QCOMPARE(result.category, category);
      QVERIFY(!result.errorMessage());
    } else {
      // A missing message turns into an empty string here. Each failing row expects a non-empty
      // text, so a missing message still fails the comparison.
      QCOMPARE(result.errorMessage().value_or(QString()), message);
    }
    // `actual` must report the size of the file, not the limit it broke.
    if (kind == K::fileTooLarge) QCOMPARE(result.actual, size);
  }

  void icons_data() {
    QTest::addColumn<FileTypeCategory>("category");
    // The dash lets a row ask for nullopt; icons() translates it before the call.
    QTest::addColumn<QString>("extension");  // "-": none
    QTest::addColumn<QString>("icon");
    QTest::newRow("image") << FileTypeCategory::image << "png" << "photo";
    QTest::newRow("pdf") << FileTypeCategory::document << "PDF" << "doc.richtext";
    QTest::newRow("csv document") << FileTypeCategory::document << "csv" << "tablecells";
    QTest::newRow("pptx") << FileTypeCategory::document << "pptx" << "rectangle.stack";
    QTest::newRow("docx") << FileTypeCategory::document << "docx" << "doc";
    // Without an extension a document gets the same general symbol as docx.
    QTest::newRow("document without extension") << FileTypeCategory::document << "-" << "doc";
    QTest::newRow("code") << FileTypeCategory::code << "py" << "chevron.left.forwardslash.chevron.right";
    QTest::newRow("video") << FileTypeCategory::video << "mp4" << "video";
    QTest::newRow("audio") << FileTypeCategory::audio << "mp3" << "waveform";
    QTest::newRow("unsupported") << FileTypeCategory::unsupported << "zip" << "questionmark.circle";
  }
  void icons() {
    QFETCH(FileTypeCategory, category);
    QFETCH(QString, extension);
    QFETCH(QString, icon);
    QCOMPARE(supportedfiletypes::getIconName(category, extension == QLatin1String("-") ? std::nullopt : std::optional(extension)), icon);
  }

  void mimeTypes() {
    QCOMPARE(supportedfiletypes::preferredMIMEType(QStringLiteral("a.PNG")), QStringLiteral("image/png"));
    QCOMPARE(supportedfiletypes::preferredMIMEType(QStringLiteral("a.pdf")), QStringLiteral("application/pdf"));
    // An unknown extension and a name with no extension both end in the generic binary type.
    QCOMPARE(supportedfiletypes::preferredMIMEType(QStringLiteral("a.zzqx")), QStringLiteral("application/octet-stream"));
    QCOMPARE(supportedfiletypes::preferredMIMEType(QStringLiteral("Makefile")), QStringLiteral("application/octet-stream"));
    QVERIFY(!supportedfiletypes::preferredMIMEType(QStringLiteral("x.swift")).isEmpty());
  }

  void extensionSupport() {
    // The function takes a whole file name, not a bare extension, and the same mp3 changes from
    // refused to accepted with the AI+ flag alone.
    QVERIFY(!supportedfiletypes::isExtensionSupported(QStringLiteral("song.mp3"), false));
    QVERIFY(supportedfiletypes::isExtensionSupported(QStringLiteral("song.mp3"), true));
    QVERIFY(supportedfiletypes::isExtensionSupported(QStringLiteral("x.TSX"), false));
    // Only the text after the last dot of the last path component counts, in lower case:
    // archive.tar.GZ gives gz, and the dot in dir.v2 does not give README an extension.
    QCOMPARE(supportedfiletypes::getExtension(QStringLiteral("dir.v2/archive.tar.GZ")), QStringLiteral("gz"));
    QCOMPARE(supportedfiletypes::getExtension(QStringLiteral("dir.v2/README")), QString());
    // These sizes pin the lists, so adding or removing an extension means changing the number
    // here. Swapping one entry for another would not be noticed.
    QCOMPARE(supportedfiletypes::imageExtensions().size(), 10);
    QCOMPARE(supportedfiletypes::videoExtensions().size(), 9);
    QCOMPARE(supportedfiletypes::audioExtensions().size(), 6);
    QCOMPARE(supportedfiletypes::documentExtensions().size(), 17);
    QCOMPARE(supportedfiletypes::codeExtensions().size(), 54);
    QCOMPARE(supportedfiletypes::configExtensions().size(), 38);
  }

  void attachments() {
    ChatFileAttachment a;
    a.filename = QStringLiteral("report.xlsx");
    a.fileSize = 1536;
    a.category = supportedfiletypes::getCategory(a.filename, std::nullopt);
    ChatFileAttachment b = a;
    // b differs from a in nothing but its id, which is enough to make them unequal.
    b.id = QUuid::createUuid();
    QVERIFY(!(a == b));  // same name, different files
    ChatFileAttachment c = a;
    // c keeps a's id, so upload state must stay out of the comparison; otherwise an attachment
    // would stop equalling itself as it uploads.
    c.isUploading = true;
    c.uploadProgress = 0.5;
    QVERIFY(a == c);
    QCOMPARE(a.iconName(), QStringLiteral("tablecells"));
    // 1536 bytes round to a whole 2 КБ, while 2'500'000 bytes keep one decimal, with a comma, in
    // units of 1'000'000.
    QCOMPARE(a.formattedSize(), QStringLiteral("2 КБ"));
    a.fileSize = 2'500'000;
    QCOMPARE(a.formattedSize(), QStringLiteral("2,5 МБ"));
  }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included after it.
ZORVA_TEST_MAIN(FileTypesTest)
#include "tst_file_types.moc"
