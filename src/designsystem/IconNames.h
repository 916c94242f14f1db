#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zorva::design {

// The application's own icon set. Each member's raw value is the name of its
// drawing; screens reach most members through the platform symbol names they
// already use (see fromSFSymbol).
enum class ZorvaIconName {
  addMember, addSources, agent, archive, arrowDown, arrowLeft, arrowRight, arrowUp, arrowUpRight, bell,
  bolt, book, brain, calendar, camera, cameraPhoto, chat, check, checkCircle, checkCircleFilled,
  chevronDown, chevronLeft, chevronRight, chevronUp, clock, code, compass, copy, creditCard, deleteIcon,
  document, documentText, dotsHorizontal, dotsHorizontalCircle, download, edit, editPencil, eye, eyeOff, file,
  filter, folder, globe, grid, hamburger, heart, heartFilled, help, history, home,
  image, images, info, key, lightbulb, link, lock, logout, mail, menu,
  mic, micFilled, moon, music, paperclip, pause, pauseCircle, pencil, phone, pin,
  play, playCircle, playCircleFilled, plus, plusCircle, plusCircleFilled, question, refresh, reload, reply,
  search, settings, settingsCog, share, sparkle, sparkles, star, starFilled, stop, sun,
  trash, upload, user, users, video, videoFilled, warning, xCircle, xCircleFilled, xCrossed,
};

// How a drawing of the set is painted in its tint: as drawn (outline), with
// its shapes filled too (filled), or, for a mark inside a circle, as a filled
// circle with the mark cut out of it (knockout).
enum class IconStyle { outline, filled, knockout };

// How one icon is drawn: an SVG of the bundled set (file name without
// extension) and its style.
struct IconDrawing {
  QString svg;
  IconStyle style = IconStyle::outline;
  bool operator==(const IconDrawing&) const = default;
};

// Every member in declaration order.
const std::vector<ZorvaIconName>& allIconNames();

// The member's raw value ("AddMember" for addMember).
QString rawValue(ZorvaIconName name);

// The member whose raw value equals the string exactly (case-sensitive), or none.
std::optional<ZorvaIconName> iconNameFromRawValue(const QString& raw);

// The member a platform symbol name maps to, compared exactly, or none.
std::optional<ZorvaIconName> iconNameFromSFSymbol(const QString& symbolName);

// The drawing of a member.
IconDrawing drawingFor(ZorvaIconName name);

// What an icon view draws for a platform symbol name: the member's drawing
// when the name maps to a member, else the drawing that stands in for the
// platform symbol itself, or none when the set has nothing for it.
std::optional<IconDrawing> drawingForSymbol(const QString& symbolName);

// The symbol names that have a stand-in drawing of their own (not through a member).
QStringList standInSymbolNames();

// The resource path of a drawing's SVG.
QString svgResourcePath(const QString& svg);

}  // namespace zorva::design
