#pragma once

#include "designsystem/IconNames.h"

#include <QColor>
#include <QImage>
#include <QSize>

namespace zorva::design {

// Draws a bundled icon as a single-colour image: the drawing's shape in
// `tint`, scaled to fit `size` keeping its aspect ratio, centred, the rest
// transparent. A null image when the drawing is not bundled or the size is empty.
QImage renderIcon(const IconDrawing& drawing, QSize size, const QColor& tint);

// Whether the drawing's SVG is bundled with the application.
bool hasBundledSvg(const IconDrawing& drawing);

}  // namespace zorva::design
