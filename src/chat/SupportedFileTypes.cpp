/*
 * Decides which files may be attached and how they are described to the user. A check starts at
 * getExtension, whose lower-case result getCategory looks up in fixed sets, with the MIME type as
 * a second chance; validateFile then applies the size and mode limits of that category. The sets
 * are function-local statics, built on first use and returned by reference, so the combined sets
 * can draw on the simpler ones whatever the initialization order. Sizes are shown in decimal units
 * with Russian separators.
 */
#include "chat/SupportedFileTypes.h"

#include <QLocale>
#include <QMimeDatabase>

#include <cmath>

namespace zorva {

QString categoryName(FileTypeCategory category) {
  switch (category) {
    case FileTypeCategory::image: return QStringLiteral("image");
    case FileTypeCategory::document: return QStringLiteral("document");
    case FileTypeCategory::code: return QStringLiteral("code");
    case FileTypeCategory::video: return QStringLiteral("video");
    case FileTypeCategory::audio: return QStringLiteral("audio");
    case FileTypeCategory::unsupported: return QStringLiteral("unsupported");
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new category is left out.
  return {};
}

// Like the other factories, fills only the fields of its own kind and leaves the rest at their
// defaults. The defaulted operator== compares all fields, so a stray value in an unrelated one
// would make equal verdicts differ.
FileValidationResult FileValidationResult::valid(FileTypeCategory category) {
  FileValidationResult r;
  r.kind = Kind::valid;
  r.category = category;
  return r;
}

FileValidationResult FileValidationResult::unsupportedFormat(const QString& extension) {
  FileValidationResult r;
  r.kind = Kind::unsupportedFormat;
  r.extension = extension;
  return r;
}

FileValidationResult FileValidationResult::fileTooLarge(qint64 maxSize, qint64 actual) {
  FileValidationResult r;
  r.kind = Kind::fileTooLarge;
  r.maxSize = maxSize;
  r.actual = actual;
  return r;
}

FileValidationResult FileValidationResult::mediaRequiresAIPlus() {
  FileValidationResult r;
  r.kind = Kind::mediaRequiresAIPlus;
  return r;
}

std::optional<QString> FileValidationResult::errorMessage() const {
  switch (kind) {
    case Kind::valid:
      return std::nullopt;
    case Kind::unsupportedFormat:
      return QStringLiteral("Формат .") + extension + QStringLiteral(" не поддерживается");
    case Kind::fileTooLarge:
      // The limit, never the file's own size.
      return QStringLiteral("Файл слишком большой. Максимум: ") + supportedfiletypes::formatMegabytes(maxSize);
    case Kind::mediaRequiresAIPlus:
      return QStringLiteral("Видео и аудио доступны только в режиме AI+");
  }
  return std::nullopt;
}

namespace supportedfiletypes {

namespace {

// Entries must be lower case and without the dot, since they are compared with what getExtension
// returns.
QSet<QString> setOf(std::initializer_list<const char*> names) {
  QSet<QString> out;
  for (const char* n : names) out.insert(QString::fromLatin1(n));
  return out;
}

// One decimal place, dropped when it is zero; Russian separators.
QString decimal(double value) {
  // The locale is fixed, so the text does not change with the system's language.
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  // Rounding comes before the whole-number test, so 9.96 becomes 10.0 and prints as "10" rather
  // than "10,0", while 12.34 prints as "12,3".
  const double rounded = std::round(value * 10.0) / 10.0;
  if (rounded == std::floor(rounded)) return russian.toString(static_cast<qint64>(rounded));
  return russian.toString(rounded, 'f', 1);
}

}  // namespace

const QSet<QString>& imageExtensions() {
  static const QSet<QString> s = setOf({"png", "jpg", "jpeg", "gif", "webp", "heic", "heif", "bmp", "tiff", "svg"});
  return s;
}

const QSet<QString>& videoExtensions() {
  static const QSet<QString> s = setOf({"mp4", "mpeg", "mpg", "mov", "avi", "flv", "webm", "wmv", "3gp"});
  return s;
}

const QSet<QString>& audioExtensions() {
  static const QSet<QString> s = setOf({"wav", "mp3", "aiff", "aac", "ogg", "flac"});
  return s;
}

// getCategory asks this set before the code and config sets, so "cfg" here makes a document while
// "ini" and "conf" there make code.
const QSet<QString>& documentExtensions() {
  static const QSet<QString> s = setOf({"doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods", "odp", "rtf", "pdf",
                                        "epub", "mobi", "fb2", "nfo", "cfg", "latex"});
  return s;
}

// The media sets are asked earlier: "ts" counts as source text only because videoExtensions does
// not list it. Check those sets before adding an extension here.
const QSet<QString>& codeExtensions() {
  static const QSet<QString> s =
      setOf({"c",   "cpp", "cxx", "cc",  "cs",   "java",   "py",  "rb",  "js",  "ts",   "php", "swift", "go",  "rs",
             "kt",  "scala", "lua", "pl",  "sh",   "bat",    "ps1", "h",   "hpp", "m",    "asm", "s",     "r",   "dart",
             "groovy", "hs", "lhs", "erl", "ex",   "exs",    "lisp", "lsp", "scm", "clj", "cljs", "ml",   "mli", "vbs",
             "vb",  "f",   "for", "f90", "pas",  "p",      "dpr", "dpk", "sql", "jsx",  "tsx", "hx"});
  return s;
}

// getCategory reports these as code. Entries such as "gitignore" and "env" match files named
// ".gitignore" and ".env", whose whole name after the dot is the extension.
const QSet<QString>& configExtensions() {
  static const QSet<QString> s =
      setOf({"json", "xml",  "yml",    "yaml", "html",       "htm",  "xhtml", "css",     "scss",   "sass",
             "less", "md",   "tex",    "rst",  "txt",        "csv",  "log",   "ini",     "config", "toml",
             "conf", "properties", "make", "mk", "cmake", "gradle", "lock", "gitignore", "dockerignore", "dockerfile",
             "htaccess", "env", "tf",  "rq",   "ttl",        "rdf",  "owl",   "n3"});
  return s;
}

const QSet<QString>& allSupportedExtensions() {
  // Built once from the other sets, so an extension added to one of them is supported here without
  // a further change.
  static const QSet<QString> s = codeExtensions() + configExtensions() + documentExtensions() + imageExtensions();
  return s;
}

const QSet<QString>& allSupportedExtensionsWithMedia() {
  static const QSet<QString> s = allSupportedExtensions() + videoExtensions() + audioExtensions();
  return s;
}

// The MIME lists do not decide what is accepted: getCategory and validateFile never read them, so
// a type added here also needs its extension or a MIME rule there.
const QStringList& imageMIMETypes() {
  static const QStringList l{QStringLiteral("image/*"),    QStringLiteral("image/png"),  QStringLiteral("image/jpeg"),
                             QStringLiteral("image/gif"),  QStringLiteral("image/webp"), QStringLiteral("image/heic"),
                             QStringLiteral("image/heif")};
  return l;
}

const QStringList& videoMIMETypes() {
  static const QStringList l{QStringLiteral("video/*"), QStringLiteral("video/mp4"), QStringLiteral("video/quicktime"),
                             QStringLiteral("video/x-msvideo")};
  return l;
}

const QStringList& audioMIMETypes() {
  static const QStringList l{QStringLiteral("audio/*"), QStringLiteral("audio/mpeg"), QStringLiteral("audio/wav"),
                             QStringLiteral("audio/aiff")};
  return l;
}

// The last entry is the generic type for binary data and widens the offer well beyond documents;
// validateFile still judges the chosen file by its extension and MIME type.
const QStringList& documentMIMETypes() {
  static const QStringList l{
      QStringLiteral("application/pdf"),
      QStringLiteral("text/plain"),
      QStringLiteral("application/rtf"),
      QStringLiteral("text/html"),
      QStringLiteral("application/json"),
      QStringLiteral("application/xml"),
      QStringLiteral("application/yaml"),
      QStringLiteral("text/x-csrc"),
      QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"),
      QStringLiteral("application/vnd.oasis.opendocument.presentation"),
      QStringLiteral("application/msword"),
      QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
      QStringLiteral("application/vnd.ms-excel"),
      QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
      QStringLiteral("application/vnd.ms-powerpoint"),
      QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"),
      QStringLiteral("application/octet-stream")};
  return l;
}

QString getExtension(const QString& filename) {
  // The extension of the last path component: after its last dot, when that
  // leaves something (".gitignore" has "gitignore", "Makefile" has none).
  const QString name = filename.section(QLatin1Char('/'), -1);
  // Only the last dot counts, so "archive.tar.gz" gives "gz". The folders are already cut off, so
  // the dot in "v1.2/readme" is not taken for the start of an extension.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // A name that ends in its dot, such as "notes.", has no extension either.
  if (dot < 0 || dot == name.size() - 1) return {};
  return name.mid(dot + 1).toLower();
}

// The extension outranks the MIME type: "clip.mp4" sent as text/plain is still a video. The MIME
// type is read only when no set knows the extension, or when there is none.
FileTypeCategory getCategory(const QString& filename, const std::optional<QString>& mimeType) {
  const QString ext = getExtension(filename);
  if (imageExtensions().contains(ext)) return FileTypeCategory::image;
  if (videoExtensions().contains(ext)) return FileTypeCategory::video;
  if (audioExtensions().contains(ext)) return FileTypeCategory::audio;
  if (documentExtensions().contains(ext)) return FileTypeCategory::document;
  if (codeExtensions().contains(ext)) return FileTypeCategory::code;
  if (configExtensions().contains(ext)) return FileTypeCategory::code;
  if (!mimeType) return FileTypeCategory::unsupported;
  // Lower-cased because MIME types are case-insensitive while the comparisons below are not.
  const QString mime = mimeType->toLower();
  if (mime.startsWith(QLatin1String("image/"))) return FileTypeCategory::image;
  if (mime.startsWith(QLatin1String("video/"))) return FileTypeCategory::video;
  if (mime.startsWith(QLatin1String("audio/"))) return FileTypeCategory::audio;
  if (mime.startsWith(QLatin1String("text/"))) return FileTypeCategory::code;
  // These are substring tests, since office types have long vendor names:
  // "application/vnd.openxmlformats-officedocument.presentationml.presentation" matches through
  // the "document" inside "officedocument".
  if (mime.contains(QLatin1String("pdf")) || mime.contains(QLatin1String("document")) ||
      mime.contains(QLatin1String("spreadsheet")))
    return FileTypeCategory::document;
  return FileTypeCategory::unsupported;
}

// The category is settled first because it picks the limit: 10000000 bytes for images, documents
// and code, 20000000 for video and audio.
FileValidationResult validateFile(const QString& filename, qint64 fileSize, const std::optional<QString>& mimeType,
                                  bool isAIPlusMode) {
  const FileTypeCategory category = getCategory(filename, mimeType);
  switch (category) {
    case FileTypeCategory::image:
    case FileTypeCategory::document:
    case FileTypeCategory::code:
      // The limit itself is allowed: 10000000 bytes pass and 10000001 do not.
      if (fileSize > maxFileSizeDefault) return FileValidationResult::fileTooLarge(maxFileSizeDefault, fileSize);
      return FileValidationResult::valid(category);
    case FileTypeCategory::unsupported:
      return FileValidationResult::unsupportedFormat(getExtension(filename));
    case FileTypeCategory::video:
    case FileTypeCategory::audio:
      // The mode is checked before the size, so a 30000000-byte video outside AI+ is answered with
      // the mode message, not the size one.
      if (!isAIPlusMode) return FileValidationResult::mediaRequiresAIPlus();
      if (fileSize > maxFileSizeMedia) return FileValidationResult::fileTooLarge(maxFileSizeMedia, fileSize);
      return FileValidationResult::valid(category);
  }
  return FileValidationResult::unsupportedFormat(getExtension(filename));
}

// The extension matters only for documents; the other categories have one icon each.
QString getIconName(FileTypeCategory category, const std::optional<QString>& extension) {
  switch (category) {
    case FileTypeCategory::image:
      return QStringLiteral("photo");
    case FileTypeCategory::document: {
      if (!extension) return QStringLiteral("doc");
      // Lower-cased here as well, so callers may pass an extension that did not come from
      // getExtension.
      const QString ext = extension->toLower();
      if (ext == QLatin1String("pdf")) return QStringLiteral("doc.richtext");
      if (ext == QLatin1String("xls") || ext == QLatin1String("xlsx") || ext == QLatin1String("ods") ||
          ext == QLatin1String("csv"))
        return QStringLiteral("tablecells");
      if (ext == QLatin1String("ppt") || ext == QLatin1String("pptx") || ext == QLatin1String("odp"))
        return QStringLiteral("rectangle.stack");
      return QStringLiteral("doc");
    }
    case FileTypeCategory::code:
      return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case FileTypeCategory::video:
      return QStringLiteral("video");
    case FileTypeCategory::audio:
      return QStringLiteral("waveform");
    case FileTypeCategory::unsupported:
      return QStringLiteral("questionmark.circle");
  }
  return QStringLiteral("questionmark.circle");
}

// Asks Qt's MIME database first and the built-in table second, so the answer for one extension can
// differ between machines with different databases.
QString preferredMIMEType(const QString& filename) {
  const QString ext = getExtension(filename);
  if (!ext.isEmpty()) {
    const QMimeDatabase db;
    // The stem is replaced by "file", so that patterns for whole names, such as "CMakeLists.txt",
    // cannot match and the extension alone decides.
    const QList<QMimeType> types = db.mimeTypesForFileName(QStringLiteral("file.") + ext);
    for (const QMimeType& type : types)
      if (type.isValid() && !type.isDefault()) return type.name();
  }
  static const QHash<QString, QString> fallback{
      {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},    {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
      {QStringLiteral("png"), QStringLiteral("image/png")},     {QStringLiteral("gif"), QStringLiteral("image/gif")},
      {QStringLiteral("webp"), QStringLiteral("image/webp")},   {QStringLiteral("heic"), QStringLiteral("image/heic")},
      {QStringLiteral("heif"), QStringLiteral("image/heif")},   {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
      {QStringLiteral("tiff"), QStringLiteral("image/tiff")},   {QStringLiteral("svg"), QStringLiteral("image/svg+xml")},
      {QStringLiteral("pdf"), QStringLiteral("application/pdf")}, {QStringLiteral("txt"), QStringLiteral("text/plain")},
      {QStringLiteral("md"), QStringLiteral("text/plain")},     {QStringLiteral("json"), QStringLiteral("application/json")},
      {QStringLiteral("swift"), QStringLiteral("text/plain")},  {QStringLiteral("ts"), QStringLiteral("text/plain")},
      {QStringLiteral("js"), QStringLiteral("text/plain")},     {QStringLiteral("py"), QStringLiteral("text/plain")},
      {QStringLiteral("html"), QStringLiteral("text/plain")},   {QStringLiteral("css"), QStringLiteral("text/plain")}};
  // An empty or unlisted extension ends as the generic binary type, so the result is never empty.
  return fallback.value(ext, QStringLiteral("application/octet-stream"));
}

// Looks at the name alone. A file called "scan" with the type application/pdf is refused here,
// though validateFile accepts it through its MIME type.
bool isExtensionSupported(const QString& filename, bool includeMedia) {
  const QString ext = getExtension(filename);
  return includeMedia ? allSupportedExtensionsWithMedia().contains(ext) : allSupportedExtensions().contains(ext);
}

// A megabyte is 1000000 bytes, in step with the size limits: 10000000 gives "10 МБ" and 12345678
// gives "12,3 МБ".
QString formatMegabytes(qint64 bytes) { return decimal(static_cast<double>(bytes) / 1e6) + QStringLiteral(" МБ"); }

QString formatKilobytesOrMegabytes(qint64 bytes) {
  // Kilobytes are whole numbers, rounded with halves going up: 1499 bytes give "1 КБ" and 2500
  // give "3 КБ". From 1000000 bytes on the text is in megabytes.
  if (bytes < 1'000'000)
    return QLocale(QLocale::Russian, QLocale::Russia).toString(static_cast<qint64>(std::llround(static_cast<double>(bytes) / 1000.0))) +
           QStringLiteral(" КБ");
  return formatMegabytes(bytes);
}

}  // namespace supportedfiletypes

QString ChatFileAttachment::iconName() const {
  // Uses the stored category, not a fresh one, so it must be set along with the filename. A name
  // without an extension passes an empty string, which gives a document the plain "doc" icon.
  return supportedfiletypes::getIconName(category, supportedfiletypes::getExtension(filename));
}

QString ChatFileAttachment::formattedSize() const { return supportedfiletypes::formatKilobytesOrMegabytes(fileSize); }

}  // namespace zorva
