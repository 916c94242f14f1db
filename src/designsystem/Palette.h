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
std::optional<QColor> resolvePaletteColor(QStringView name, bool dark);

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
