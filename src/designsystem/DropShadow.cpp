/*
 * Draws an image clipped to a rounded rectangle above a soft shadow cast by its own shape. The
 * canvas is the frame plus a margin wide enough for blur and offset; the clipped image is painted
 * first, and a tinted copy of it is blurred and laid underneath. Geometry is in logical units,
 * while the blur works on raw pixels, so its radius is multiplied by the device pixel ratio.
 */
#include "designsystem/DropShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zorva::design {

namespace {

// One running-sum box blur of `radius` pixels along rows (or columns) of a
// premultiplied ARGB32 image; edges read as transparent.
void boxPass(QImage& image, int radius, bool horizontal) {
  if (radius <= 0) return;
  const int w = image.width();
  const int h = image.height();
  const int lines = horizontal ? h : w;
  const int length = horizontal ? w : h;
  const int window = 2 * radius + 1;
  // The line is copied first because the results overwrite the image while the running sum still
  // has to subtract original values.
  std::vector<QRgb> line(size_t(length), 0);
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> QRgb& {
      return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i] : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
    };
    for (int i = 0; i < length; ++i) line[size_t(i)] = at(i);
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](int i, int sign) {
      // Pixels outside add nothing, yet the divisor stays the full window, so edges fade: at
      // radius 1, an opaque edge pixel with an opaque neighbour gets 510 / 3 = 170.
      if (i < 0 || i >= length) return;
      const QRgb p = line[size_t(i)];
      sum[0] += sign * qAlpha(p);
      sum[1] += sign * qRed(p);
      sum[2] += sign * qGreen(p);
      sum[3] += sign * qBlue(p);
    };
    for (int i = -radius; i <= radius; ++i) add(i, 1);
    for (int i = 0; i < length; ++i) {
      // At this point the sum covers i - radius to i + radius. Dividing alpha and colours by the
      // same window keeps each colour at or below alpha, as premultiplied pixels require.
      at(i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
      add(i - radius, -1);
      add(i + radius + 1, 1);
    }
  }
}

}  // namespace

int shadowMargin(const DropShadow& shadow) {
  const double reach = shadow.blurRadius * 1.5;  // three deviations of a Gaussian of radius/2
  // The larger offset is added on all sides, which keeps the frame centred: radius 10 and offset
  // (0, 4) give 15 + 4 = 19.
  return int(std::ceil(reach + std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()))));
}

QImage blurred(const QImage& image, double radius) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (radius <= 0 || out.isNull()) return out;
  // Three box passes of this width give a Gaussian of deviation radius / 2.
  const double sigma = radius / 2.0;
  // Radius 10 gives a deviation of 5 and a box radius of 5. The minimum of 1 lets a tiny positive
  // radius still blur.
  const int box = std::max(1, int(std::lround((std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) - 1.0) / 2.0)));
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(out, box, true);
    boxPass(out, box, false);
  }
  return out;
}

QImage roundedImageWithShadow(const QImage& image, QSizeF frameSize, double cornerRadius, const DropShadow& shadow,
                              double devicePixelRatio) {
  const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  const int margin = shadowMargin(shadow);
  // A 100 by 50 frame with margin 19 at ratio 2 needs 276 by 176 pixels.
  const QSize pixels((frameSize + QSizeF(2 * margin, 2 * margin)).toSize() * dpr);
  if (pixels.isEmpty()) return {};
  const QRectF frame(margin, margin, frameSize.width(), frameSize.height());
  QPainterPath clip;
  clip.addRoundedRect(frame, cornerRadius, cornerRadius);

  // The clipped image alone, then its shadow from its own shape.
  QImage content(pixels, QImage::Format_ARGB32_Premultiplied);
  content.setDevicePixelRatio(dpr);
  content.fill(Qt::transparent);
  {
    QPainter p(&content);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipPath(clip);
    p.drawImage(frame, image);
  }
  QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(dpr);
  out.fill(Qt::transparent);
  if (shadow.color.alpha() > 0) {
    QImage silhouette = content;
    {
      QPainter p(&silhouette);
      // SourceIn keeps the destination's alpha, so rounded corners and transparent parts of the
      // image shape the shadow too.
      p.setCompositionMode(QPainter::CompositionMode_SourceIn);
      p.fillRect(QRectF(QPointF(0, 0), QSizeF(pixels) / dpr), shadow.color);
    }
    QImage soft = blurred(silhouette, shadow.blurRadius * dpr);
    // Without the ratio the painter would take each pixel as a logical unit and draw the shadow
    // too large.
    soft.setDevicePixelRatio(dpr);
    QPainter p(&out);
    p.drawImage(shadow.offset, soft);
  }
  // Drawn last, at the origin, so the image covers the shadow and only the shadow is shifted.
  QPainter p(&out);
  p.drawImage(QPointF(0, 0), content);
  return out;
}

}  // namespace zorva::design
