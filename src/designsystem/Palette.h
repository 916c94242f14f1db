#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace zorva::design {

// One named colour of the shared palette: the value drawn in the light
// appearance and the one drawn in the dark appearance (equal for fixed colours).
struct PaletteEntry {
  QString name;
  QColor light;
  QColor dark;
};

// The palette in declaration order. Built once; the order is what the views
// and the gallery list.
const std::vector<PaletteEntry>& paletteEntries();

// The entry's value for the given appearance, or none for an unknown name.
// Also answers for the glass stand-ins below.
std::optional<QColor> resolvePaletteColor(QStringView name, bool dark);

// The fills that stand in for the glass material on this desktop, which has
// none: a field or box drawn "on glass" with the palette's own fill (the
// surface at 60–80 %) is one to five levels off the background here and
// vanishes. These raise the fill to what reads as the same box on screen:
// "glassField" for a resting field or code box, "glassFieldActive" for the
// box that takes the next input.
const std::vector<PaletteEntry>& glassStandIns();

// An appearance-dependent colour over any two colours: the dark one only when
// the appearance is dark, the light one in every other case.
inline QColor resolveAdaptive(const QColor& light, const QColor& dark, bool isDark) {
  return isDark ? dark : light;
}

// The desktop's stand-ins for the platform accent colours the palette is
// built on (indigo adapts to the appearance by itself, so it has two values).
QColor systemIndigo(bool dark);
QColor systemBlue(bool dark);

}  // namespace zorva::design
