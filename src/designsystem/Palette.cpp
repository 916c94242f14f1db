#include "designsystem/Palette.h"

namespace zorva::design {

namespace {

QColor rgb(int r, int g, int b) { return QColor::fromRgb(r, g, b); }

QColor blackAt(double opacity) {
  QColor c(Qt::black);
  c.setAlphaF(float(opacity));
  return c;
}

QColor whiteAt(double opacity) {
  QColor c(Qt::white);
  c.setAlphaF(float(opacity));
  return c;
}

QColor withOpacity(QColor c, double opacity) {
  c.setAlphaF(float(c.alphaF() * opacity));
  return c;
}

PaletteEntry adaptive(const char* name, const QColor& light, const QColor& dark) {
  return {QString::fromLatin1(name), light, dark};
}

PaletteEntry fixed(const char* name, const QColor& both) { return {QString::fromLatin1(name), both, both}; }

// Both values come from systemIndigo, so a change there moves all entries made here; the opacity
// applies to light and dark alike, as with 0.85 for "primaryPurpleHover".
PaletteEntry indigo(const char* name, double opacity = 1.0) {
  return {QString::fromLatin1(name), withOpacity(systemIndigo(false), opacity), withOpacity(systemIndigo(true), opacity)};
}

std::vector<PaletteEntry> buildPalette() {
  return {
      adaptive("background", rgb(255, 255, 255), rgb(24, 24, 24)),
      adaptive("surface", rgb(247, 247, 248), rgb(28, 28, 28)),
      adaptive("active", rgb(229, 229, 229), rgb(52, 53, 64)),
      adaptive("inputBackground", rgb(240, 240, 240), rgb(46, 46, 46)),
      adaptive("sheetBackground", rgb(255, 255, 255), rgb(17, 17, 17)),
      adaptive("codeBlockBackground", rgb(243, 244, 246), rgb(45, 45, 45)),
      adaptive("inlineCodeText", rgb(196, 30, 58), rgb(224, 108, 117)),
      adaptive("secondarySurface", rgb(229, 231, 235), rgb(44, 44, 46)),
      adaptive("textPrimary", rgb(0, 0, 0), rgb(224, 224, 224)),
      adaptive("textSecondary", rgb(107, 114, 128), rgb(210, 213, 218)),
      adaptive("textPlaceholder", rgb(156, 163, 175), rgb(102, 102, 102)),
      adaptive("border", rgb(229, 231, 235), rgb(62, 62, 62)),
      adaptive("textTertiary", rgb(156, 163, 175), rgb(142, 142, 147)),
      fixed("overlay", blackAt(0.5)),
      adaptive("glassTintActive", blackAt(0.05), whiteAt(0.1)),
      adaptive("subtleFill", blackAt(0.04), whiteAt(0.03)),
      adaptive("cardFill", blackAt(0.06), whiteAt(0.04)),
      adaptive("hoverFill", blackAt(0.1), whiteAt(0.08)),
      adaptive("pressedFill", blackAt(0.12), whiteAt(0.12)),
      adaptive("subtleBorder", blackAt(0.12), whiteAt(0.08)),
      adaptive("strongBorder", blackAt(0.15), whiteAt(0.12)),
      indigo("primaryPurple"),
      indigo("primaryPurpleHover", 0.85),
      fixed("checkmarkGreen", rgb(96, 197, 166)),
      indigo("lemon"),
      indigo("lemonDark", 0.85),
      indigo("accent"),
      indigo("accentAdaptive"),
      fixed("accentText", QColor(Qt::white)),
      adaptive("primaryButton", QColor(Qt::black), QColor(Qt::white)),
      adaptive("primaryButtonText", QColor(Qt::white), QColor(Qt::black)),
      fixed("success", rgb(34, 197, 94)),
      fixed("error", rgb(239, 68, 68)),
      fixed("warning", rgb(245, 158, 11)),
      fixed("accentBlue", rgb(10, 132, 255)),
      indigo("selectionPurple"),
  };
}

// Kept out of buildPalette, so paletteEntries does not list these fills although
// resolvePaletteColor finds them by name.
std::vector<PaletteEntry> buildGlassStandIns() {
  return {
      adaptive("glassField", blackAt(0.06), whiteAt(0.09)),
      adaptive("glassFieldActive", blackAt(0.11), whiteAt(0.16)),
  };
}

}  // namespace

QColor systemIndigo(bool dark) { return dark ? rgb(94, 92, 230) : rgb(88, 86, 214); }

QColor systemBlue(bool dark) { return dark ? rgb(10, 132, 255) : rgb(0, 122, 255); }

// The build runs once even when several threads make the first call together, and the returned
// reference stays valid until static objects are destroyed at exit.
const std::vector<PaletteEntry>& paletteEntries() {
  static const std::vector<PaletteEntry> entries = buildPalette();
  return entries;
}

const std::vector<PaletteEntry>& glassStandIns() {
  static const std::vector<PaletteEntry> entries = buildGlassStandIns();
  return entries;
}

// A linear search for the exact name, where the first hit wins: "border" with `dark` true gives
// rgb(62, 62, 62), and "glassField" is reached only after the whole palette has been passed.
std::optional<QColor> resolvePaletteColor(QStringView name, bool dark) {
  for (const auto* table : {&paletteEntries(), &glassStandIns()}) {
    for (const auto& entry : *table) {
      if (entry.name == name) return dark ? entry.dark : entry.light;
    }
  }
  return std::nullopt;
}

}  // namespace zorva::design
