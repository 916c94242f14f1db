/*
 * Encodes images as JPEG or PNG bytes, giving none when that fails, and puts images on the
 * clipboard.
 */
#include "designsystem/ImageData.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zorva::design {

namespace {

std::optional<QByteArray> encode(const QImage& image, const char* format, int quality) {
  if (image.isNull()) return std::nullopt;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  // JPEG has no alpha: flatten onto white rather than letting transparent areas turn black.
  QImage source = image;
  if (qstrcmp(format, "jpeg") == 0 && image.hasAlphaChannel()) {
    source = QImage(image.size(), QImage::Format_RGB32);
    // Keeps the copy at full size: a 200 pixel image of ratio 2 would otherwise cover only 100
    // pixels.
    source.setDevicePixelRatio(image.devicePixelRatio());
    source.fill(Qt::white);
    QPainter painter(&source);
    painter.drawImage(0, 0, image);
  }
  if (!writer.write(source) || bytes.isEmpty()) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<QByteArray> jpegData(const QImage& image, double compressionQuality) {
  // Qt expects 0 to 100, so 0.85 becomes 85 and 1.7 is first limited to 1 and gives 100.
  const double q = std::clamp(compressionQuality, 0.0, 1.0);
  return encode(image, "jpeg", int(std::lround(q * 100)));
}

std::optional<QByteArray> pngData(const QImage& image) { return encode(image, "png", -1); }

void ClipboardService::copyImage(const QImage& image) {
  // The clipboard needs a GUI application; without one the call does nothing.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return;
  auto* mime = new QMimeData;
  mime->setImageData(image);
  // The clipboard takes ownership of the data, so it must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(mime);
}

}  // namespace zorva::design
