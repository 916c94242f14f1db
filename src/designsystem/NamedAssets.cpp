/*
 * Looks up view images in one fixed table that pairs each public name with an SVG drawing and a
 * tint flag. Both functions read that table, so a new row is found and listed with no further
 * change.
 */
#include "designsystem/NamedAssets.h"

namespace zorva::design {

namespace {

struct AssetRow {
  const char* name;
  const char* svg;  // a drawing of the bundled set, or one of the app's own (resources/assets)
  bool tinted;
};

const AssetRow kAssets[] = {
    {"FileCode", "file-code", true},
    {"Globe", "globe", true},
    {"DocFileIcon", "file-image", true},
    {"FileDocument", "file-text", true},
    {"ChevronRight", "chevron-right", true},
    {"XCrossed", "x", true},
    {"DotsHorizontal", "ellipsis", true},
    {"Sparkles", "sparkles", true},
    {"OpenaiLogoBold", "provider-openai", true},
    {"claudeIcon", "provider-claude", false},
    {"geminiIcon", "provider-gemini", false},
};

}  // namespace

// The comparison is case-sensitive: "Globe" gives the drawing "globe", tinted, while "globe" gives
// none.
std::optional<NamedAsset> namedAsset(const QString& name) {
  for (const AssetRow& row : kAssets)
    if (name == QLatin1String(row.name)) return NamedAsset{{QString::fromLatin1(row.svg), IconStyle::outline}, row.tinted};
  return std::nullopt;
}

QStringList namedAssetNames() {
  QStringList names;
  for (const AssetRow& row : kAssets) names << QString::fromLatin1(row.name);
  return names;
}

}  // namespace zorva::design
