#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace zorva::design {

// The image encoded as JPEG with the given quality (0 to 1, clamped); none
// when the image holds no pixels or the encoding fails (never empty data).
std::optional<QByteArray> jpegData(const QImage& image, double compressionQuality);

// The image encoded as PNG; none when the image holds no pixels or the encoding fails.
std::optional<QByteArray> pngData(const QImage& image);

// Puts the image on the system clipboard as its only content.
struct ClipboardService {
  static void copyImage(const QImage& image);
};

}  // namespace zorva::design
