/*
 * Turns an artifact into a PDF file in a private cache folder. exportArtifactPdf() gets the bytes
 * either from the service or from renderTextPdf() on a background thread, then writes them
 * atomically in the background too. The caller chooses the folder, usually the one exportFolder()
 * creates. Failures caught here are logged and end as an empty optional.
 */
#include "artifacts/ArtifactExport.h"

#include "artifacts/ArtifactPresentation.h"
#include "chat/ChatService.h"
#include "platform/Log.h"
#include "platform/Background.h"
#include "platform/PrivateFiles.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>


namespace zorva::artifacts {

namespace {

// The artifact's markdown comes from the service: an image it names (a local
// path, "file:", "qrc:") must never pull a file of this computer into a PDF
// the user may send on. The export loads no resource at all.
class DocumentWithoutResources : public QTextDocument {
 protected:
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Drawing an image whose resource is missing reads the file by its name, so
// the images themselves go before the layout.
void removeImages(QTextDocument& document) {
  // The positions are collected first because removing text during the walk would disturb the
  // blocks and fragments being iterated.
  QList<QPair<int, int>> spans;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (const QTextFragment f = it.fragment(); f.isValid() && f.charFormat().isImageFormat())
        spans.append({f.position(), f.length()});
  QTextCursor cursor(&document);
  // Removal runs back to front so that the remaining positions stay valid: with images at 5 and 9,
  // removing the first one first would move the second to 8.
  for (auto span = spans.crbegin(); span != spans.crend(); ++span) {
    cursor.setPosition(span->first);
    cursor.setPosition(span->first + span->second, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
}

}  // namespace

std::optional<QString> exportFolder() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (base.isEmpty()) return std::nullopt;
  const QString folder = base + QStringLiteral("/exports");
  try {
    ensurePrivateDirectory(folder);
  } catch (const FileError& e) {
    logLine(u"❌ [ArtifactPDF] Failed: %1", e.description());
    return std::nullopt;
  }
  return folder;
}

QByteArray renderTextPdf(const Artifact& artifact) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setResolution(96);
  writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
  writer.setTitle(artifact.title);
  writer.setCreator(QStringLiteral("Zorva"));

  DocumentWithoutResources document;
  // Code goes in as plain text, so characters that mean something in markdown print as they are
  // and no image can arise from them.
  if (isCodeKind(artifact.kind)) {
    document.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    document.setPlainText(artifact.text);
  } else {
    document.setMarkdown(artifact.text);
    removeImages(document);
  }
  // The layout uses the printable area in the writer's own pixels. At 96 dpi, A4 less 15 mm on
  // each side is roughly 680 by 1009.
  const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
  document.setPageSize(page.size());
  QPainter painter(&writer);
  const int pages = document.pageCount();
  for (int i = 0; i < pages; ++i) {
    // The writer already has its first page when painting begins, so only later ones are added.
    if (i > 0) writer.newPage();
    painter.save();
    // The document is one tall strip. For i = 2 and a height of 1009 it is shifted up by 2018, and
    // the clip rectangle, in document coordinates, picks the same stretch.
    painter.translate(0, -i * page.height());
    document.drawContents(&painter, QRectF(0, i * page.height(), page.width(), page.height()));
    painter.restore();
  }
  // Ending the painter completes the PDF, so it must happen before bytes is returned.
  painter.end();
  return bytes;
}

QCoro::Task<std::optional<QString>> exportArtifactPdf(Artifact artifact, std::optional<qint64> activeChatId,
                                                      ChatService& service, QString folder) {
  QByteArray pdf;
  if (isServiceRenderedPdf(artifact.kind)) {
    if (!activeChatId) {
      logLine(QStringLiteral("❌ [ArtifactPDF] No active chat ID for LaTeX PDF"));
      co_return std::nullopt;
    }
    try {
      // An artifact without a version is requested as version 1.
      pdf = co_await service.downloadArtifactPDF(*activeChatId, artifact.id, artifact.version.value_or(1));
    } catch (const std::exception& e) {
      logLine(u"❌ [ArtifactPDF] Failed: %1", QString::fromUtf8(e.what()));
      co_return std::nullopt;
    }
  } else {
    // A named local, not a temporary inside co_await: GCC 12 may destroy those twice.
    auto rendering = runInBackground([artifact] { return renderTextPdf(artifact); });
    pdf = co_await std::move(rendering);
  }
  const QString path = folder + QLatin1Char('/') + exportFileName(artifact.title);
  // Here an empty optional means success, the reverse of the outer function's result. FileError is
  // turned into text on the worker thread, and logging waits for the await below.
  auto writing = runInBackground([path, pdf]() -> std::optional<QString> {
    try {
      writeFileAtomically(path, pdf, ownerOnlyFile);
      return std::nullopt;
    } catch (const FileError& e) {
      return e.description();
    }
  });
  const std::optional<QString> error = co_await std::move(writing);
  if (error) {
    logLine(u"❌ [ArtifactPDF] Failed: %1", *error);
    co_return std::nullopt;
  }
  co_return path;
}

}  // namespace zorva::artifacts
