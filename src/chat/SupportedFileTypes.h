#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace zorva {

enum class FileTypeCategory { image, document, code, video, audio, unsupported };

// The category's name in log lines ("image", "document", …).
QString categoryName(FileTypeCategory category);

// The verdict on a file offered for attachment.
struct FileValidationResult {
  enum class Kind { valid, unsupportedFormat, fileTooLarge, mediaRequiresAIPlus };

  Kind kind = Kind::valid;
  FileTypeCategory category = FileTypeCategory::unsupported;  // valid
  QString extension;                                          // unsupportedFormat
  qint64 maxSize = 0;                                         // fileTooLarge
  qint64 actual = 0;                                          // fileTooLarge

  static FileValidationResult valid(FileTypeCategory category);
  static FileValidationResult unsupportedFormat(const QString& extension);
  static FileValidationResult fileTooLarge(qint64 maxSize, qint64 actual);
  static FileValidationResult mediaRequiresAIPlus();

  bool isValid() const { return kind == Kind::valid; }
  // The Russian text the composer shows; absent for a valid file.
  std::optional<QString> errorMessage() const;
  bool operator==(const FileValidationResult&) const = default;
};

// Which files may be attached to a message, and how each is described.
namespace supportedfiletypes {

inline constexpr qint64 maxFileSizeDefault = 10'000'000;  // images, documents, code
inline constexpr qint64 maxFileSizeMedia = 20'000'000;    // video and audio

const QSet<QString>& imageExtensions();
const QSet<QString>& videoExtensions();
const QSet<QString>& audioExtensions();
const QSet<QString>& documentExtensions();
const QSet<QString>& codeExtensions();
const QSet<QString>& configExtensions();
const QSet<QString>& allSupportedExtensions();           // without video and audio
const QSet<QString>& allSupportedExtensionsWithMedia();

// MIME types the file picker offers, by kind.
const QStringList& imageMIMETypes();
const QStringList& videoMIMETypes();
const QStringList& audioMIMETypes();
const QStringList& documentMIMETypes();

QString getExtension(const QString& filename);
FileTypeCategory getCategory(const QString& filename, const std::optional<QString>& mimeType);
FileValidationResult validateFile(const QString& filename, qint64 fileSize, const std::optional<QString>& mimeType,
                                  bool isAIPlusMode);
QString getIconName(FileTypeCategory category, const std::optional<QString>& extension);
QString preferredMIMEType(const QString& filename);
bool isExtensionSupported(const QString& filename, bool includeMedia);

// Byte counts as the composer shows them (decimal units).
QString formatMegabytes(qint64 bytes);
QString formatKilobytesOrMegabytes(qint64 bytes);

}  // namespace supportedfiletypes

// A file waiting in the composer. Two attachments are the same when their ids are.
struct ChatFileAttachment {
  QUuid id = QUuid::createUuid();
  QString filename;
  qint64 fileSize = 0;
  std::optional<QString> mimeType;
  FileTypeCategory category = FileTypeCategory::unsupported;
  std::optional<QUrl> localURL;
  std::optional<QString> remoteURL;
  bool isUploading = false;
  double uploadProgress = 0;
  std::optional<QString> uploadError;

  QString iconName() const;
  QString formattedSize() const;
  bool operator==(const ChatFileAttachment& other) const { return id == other.id; }
};

}  // namespace zorva
