#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

namespace zorva::design {

// A drop shadow as the views name it: a colour (with its opacity), a blur
// radius and an offset, all in points.
struct DropShadow {
  QColor color = QColor(0, 0, 0, 102);
  double blurRadius = 0;
  QPointF offset;
};

// How far the shadow reaches past the shape it falls from, on every side
// (the blur's reach plus the larger offset), in points, rounded up.
int shadowMargin(const DropShadow& shadow);

// A blur that looks Gaussian (three box passes) of a premultiplied ARGB
// image with the given radius in pixels (the shadow's blur radius; the
// Gaussian's deviation is half of it).
QImage blurred(const QImage& image, double radius);

// `image` clipped to a rounded rectangle of `cornerRadius` over its own drop
// shadow, drawn for a frame of `frameSize` points at `devicePixelRatio`. The
// result is larger than the frame by shadowMargin() on every side, so the
// frame sits at (margin, margin); its device pixel ratio is set.
QImage roundedImageWithShadow(const QImage& image, QSizeF frameSize, double cornerRadius, const DropShadow& shadow,
                              double devicePixelRatio);

}  // namespace zorva::design
