/*
 * Resolves colours for the instance's own dark flag at each call; an unknown name gives magenta.
 */
#include "ZorvaPalette.h"

#include "designsystem/Palette.h"

namespace zorva::ui {

void ZorvaPalette::setDark(bool dark) {
  if (dark_ == dark) return;
  dark_ = dark;
  Q_EMIT darkChanged();
}

QColor ZorvaPalette::color(const QString& name) const {
  return design::resolvePaletteColor(name, dark_).value_or(QColor(Qt::magenta));
}

QColor ZorvaPalette::systemBlue() const { return design::systemBlue(dark_); }

QColor ZorvaPalette::secondaryLabel() const {
  return dark_ ? QColor::fromRgbF(1, 1, 1, 0.55f) : QColor::fromRgbF(0, 0, 0, 0.5f);
}

// Scales the existing alpha instead of replacing it: 0.5 with an opacity of 0.5 becomes 0.25.
QColor ZorvaPalette::withOpacity(const QColor& color, double opacity) const {
  QColor c = color;
  c.setAlphaF(float(c.alphaF() * opacity));
  return c;
}

}  // namespace zorva::ui
