#include "designsystem/IconNames.h"

#include <QHash>

namespace zorva::design {

namespace {

// One member's entry, the single source for its raw value and its drawing. The strings are plain
// pointers to literals, so the table needs no construction at start-up and can be read at any
// time; the functions below make QStrings from them when asked.
struct MemberRow {
  // Has to equal the enumerator whose value is the row's index. rowOf() goes by position and does
  // not look at this field, while allIconNames() and the lookup by raw value do, so a row in the
  // wrong place would make them disagree.
  ZorvaIconName name;
  // Key of the lookup by raw value, so it has to be unique in the table. It is written separately
  // from the enumerator because the two can differ: deleteIcon has the raw value "Delete".
  const char* raw;
  // File name without folder or extension, as svgResourcePath() expects. Members may share one:
  // document and file both draw "file", and heart and heartFilled differ only in style. A drawing
  // therefore does not identify its member.
  const char* svg;
  // Decides how the SVG is painted and has to be set for each row, since the member's name does
  // not settle it. Filled names split into filled, as for starFilled, and knockout, as for
  // checkCircleFilled, while pause, play and stop are filled without saying so in their names.
  IconStyle style;
};

// Member, raw value, drawing. Filled members use the same outline filled with
// the tint; filled circles with a mark (check, cross, plus, play) are drawn as
// a solid circle with the mark cut out.
const MemberRow kMembers[] = {
    {ZorvaIconName::addMember, "AddMember", "user-plus", IconStyle::outline},
    {ZorvaIconName::addSources, "AddSources", "file-plus", IconStyle::outline},
    {ZorvaIconName::agent, "Agent", "bot", IconStyle::outline},
    {ZorvaIconName::archive, "Archive", "archive", IconStyle::outline},
    {ZorvaIconName::arrowDown, "ArrowDown", "arrow-down", IconStyle::outline},
    {ZorvaIconName::arrowLeft, "ArrowLeft", "arrow-left", IconStyle::outline},
    {ZorvaIconName::arrowRight, "ArrowRight", "arrow-right", IconStyle::outline},
    {ZorvaIconName::arrowUp, "ArrowUp", "arrow-up", IconStyle::outline},
    {ZorvaIconName::arrowUpRight, "ArrowUpRight", "arrow-up-right", IconStyle::outline},
    {ZorvaIconName::bell, "Bell", "bell", IconStyle::outline},
    {ZorvaIconName::bolt, "Bolt", "zap", IconStyle::outline},
    {ZorvaIconName::book, "Book", "book", IconStyle::outline},
    {ZorvaIconName::brain, "Brain", "brain", IconStyle::outline},
    {ZorvaIconName::calendar, "Calendar", "calendar", IconStyle::outline},
    {ZorvaIconName::camera, "Camera", "camera", IconStyle::outline},
    {ZorvaIconName::cameraPhoto, "CameraPhoto", "aperture", IconStyle::outline},
    {ZorvaIconName::chat, "Chat", "message-circle", IconStyle::outline},
    {ZorvaIconName::check, "Check", "check", IconStyle::outline},
    {ZorvaIconName::checkCircle, "CheckCircle", "circle-check", IconStyle::outline},
    {ZorvaIconName::checkCircleFilled, "CheckCircleFilled", "circle-check", IconStyle::knockout},
    {ZorvaIconName::chevronDown, "ChevronDown", "chevron-down", IconStyle::outline},
    {ZorvaIconName::chevronLeft, "ChevronLeft", "chevron-left", IconStyle::outline},
    {ZorvaIconName::chevronRight, "ChevronRight", "chevron-right", IconStyle::outline},
    {ZorvaIconName::chevronUp, "ChevronUp", "chevron-up", IconStyle::outline},
    {ZorvaIconName::clock, "Clock", "clock", IconStyle::outline},
    {ZorvaIconName::code, "Code", "code", IconStyle::outline},
    {ZorvaIconName::compass, "Compass", "compass", IconStyle::outline},
    {ZorvaIconName::copy, "Copy", "copy", IconStyle::outline},
    {ZorvaIconName::creditCard, "CreditCard", "credit-card", IconStyle::outline},
    {ZorvaIconName::deleteIcon, "Delete", "delete", IconStyle::outline},
    {ZorvaIconName::document, "Document", "file", IconStyle::outline},
    {ZorvaIconName::documentText, "DocumentText", "file-text", IconStyle::outline},
    {ZorvaIconName::dotsHorizontal, "DotsHorizontal", "ellipsis", IconStyle::outline},
    {ZorvaIconName::dotsHorizontalCircle, "DotsHorizontalCircle", "circle-ellipsis", IconStyle::outline},
    {ZorvaIconName::download, "Download", "download", IconStyle::outline},
    {ZorvaIconName::edit, "Edit", "square-pen", IconStyle::outline},
    {ZorvaIconName::editPencil, "EditPencil", "pencil", IconStyle::outline},
    {ZorvaIconName::eye, "Eye", "eye", IconStyle::outline},
    {ZorvaIconName::eyeOff, "EyeOff", "eye-off", IconStyle::outline},
    {ZorvaIconName::file, "File", "file", IconStyle::outline},
    {ZorvaIconName::filter, "Filter", "funnel", IconStyle::outline},
    {ZorvaIconName::folder, "Folder", "folder", IconStyle::outline},
    {ZorvaIconName::globe, "Globe", "globe", IconStyle::outline},
    {ZorvaIconName::grid, "Grid", "layout-grid", IconStyle::outline},
    {ZorvaIconName::hamburger, "Hamburger", "menu", IconStyle::outline},
    {ZorvaIconName::heart, "Heart", "heart", IconStyle::outline},
    {ZorvaIconName::heartFilled, "HeartFilled", "heart", IconStyle::filled},
    {ZorvaIconName::help, "Help", "circle-question-mark", IconStyle::outline},
    {ZorvaIconName::history, "History", "history", IconStyle::outline},
    {ZorvaIconName::home, "Home", "house", IconStyle::outline},
    {ZorvaIconName::image, "Image", "image", IconStyle::outline},
    {ZorvaIconName::images, "Images", "images", IconStyle::outline},
    {ZorvaIconName::info, "Info", "info", IconStyle::outline},
    {ZorvaIconName::key, "Key", "key", IconStyle::outline},
    {ZorvaIconName::lightbulb, "Lightbulb", "lightbulb", IconStyle::outline},
    {ZorvaIconName::link, "Link", "link", IconStyle::outline},
    {ZorvaIconName::lock, "Lock", "lock", IconStyle::outline},
    {ZorvaIconName::logout, "Logout", "log-out", IconStyle::outline},
    {ZorvaIconName::mail, "Mail", "mail", IconStyle::outline},
    {ZorvaIconName::menu, "Menu", "align-justify", IconStyle::outline},
    {ZorvaIconName::mic, "Mic", "mic", IconStyle::outline},
    {ZorvaIconName::micFilled, "MicFilled", "mic", IconStyle::filled},
    {ZorvaIconName::moon, "Moon", "moon", IconStyle::outline},
    {ZorvaIconName::music, "Music", "music", IconStyle::outline},
    {ZorvaIconName::paperclip, "Paperclip", "paperclip", IconStyle::outline},
    {ZorvaIconName::pause, "Pause", "pause", IconStyle::filled},
    {ZorvaIconName::pauseCircle, "PauseCircle", "circle-pause", IconStyle::outline},
    {ZorvaIconName::pencil, "Pencil", "pencil-line", IconStyle::outline},
    {ZorvaIconName::phone, "Phone", "phone", IconStyle::outline},
    {ZorvaIconName::pin, "Pin", "pin", IconStyle::outline},
    {ZorvaIconName::play, "Play", "play", IconStyle::filled},
    {ZorvaIconName::playCircle, "PlayCircle", "circle-play", IconStyle::outline},
    {ZorvaIconName::playCircleFilled, "PlayCircleFilled", "circle-play", IconStyle::knockout},
    {ZorvaIconName::plus, "Plus", "plus", IconStyle::outline},
    {ZorvaIconName::plusCircle, "PlusCircle", "circle-plus", IconStyle::outline},
    {ZorvaIconName::plusCircleFilled, "PlusCircleFilled", "circle-plus", IconStyle::knockout},
    {ZorvaIconName::question, "Question", "message-circle-question-mark", IconStyle::outline},
    {ZorvaIconName::refresh, "Refresh", "refresh-cw", IconStyle::outline},
    {ZorvaIconName::reload, "Reload", "rotate-cw", IconStyle::outline},
    {ZorvaIconName::reply, "Reply", "reply", IconStyle::outline},
    {ZorvaIconName::search, "Search", "search", IconStyle::outline},
    {ZorvaIconName::settings, "Settings", "settings", IconStyle::outline},
    {ZorvaIconName::settingsCog, "SettingsCog", "cog", IconStyle::outline},
    {ZorvaIconName::share, "Share", "share", IconStyle::outline},
    {ZorvaIconName::sparkle, "Sparkle", "sparkle", IconStyle::outline},
    {ZorvaIconName::sparkles, "Sparkles", "sparkles", IconStyle::outline},
    {ZorvaIconName::star, "Star", "star", IconStyle::outline},
    {ZorvaIconName::starFilled, "StarFilled", "star", IconStyle::filled},
    {ZorvaIconName::stop, "Stop", "square", IconStyle::filled},
    {ZorvaIconName::sun, "Sun", "sun", IconStyle::outline},
    {ZorvaIconName::trash, "Trash", "trash-2", IconStyle::outline},
    {ZorvaIconName::upload, "Upload", "upload", IconStyle::outline},
    {ZorvaIconName::user, "User", "user", IconStyle::outline},
    {ZorvaIconName::users, "Users", "users", IconStyle::outline},
    {ZorvaIconName::video, "Video", "video", IconStyle::outline},
    {ZorvaIconName::videoFilled, "VideoFilled", "video", IconStyle::filled},
    {ZorvaIconName::warning, "Warning", "triangle-alert", IconStyle::outline},
    {ZorvaIconName::xCircle, "XCircle", "circle-x", IconStyle::outline},
    {ZorvaIconName::xCircleFilled, "XCircleFilled", "circle-x", IconStyle::knockout},
    {ZorvaIconName::xCrossed, "XCrossed", "x", IconStyle::outline},
};

// The count is written by hand, is not tied to the enum and says nothing about order. Adding a
// member means adding the enumerator, adding a row at the same position and raising this number,
// all together. Two swapped rows would still pass here, yet rowOf() would then return the other
// member's row for both. An enumerator added in the middle without its row in the same place would
// shift every later lookup by one.
static_assert(sizeof(kMembers) / sizeof(kMembers[0]) == 100);

// Platform symbol names that the icon set draws with its own members.
const std::pair<const char*, ZorvaIconName> kSymbolToMember[] = {
    {"archivebox", ZorvaIconName::archive},
    {"arrow.down", ZorvaIconName::arrowDown},
    {"arrow.left", ZorvaIconName::arrowLeft},
    {"arrow.right", ZorvaIconName::arrowRight},
    {"arrow.up", ZorvaIconName::arrowUp},
    {"arrow.up.circle", ZorvaIconName::arrowUp},
    {"arrow.up.circle.fill", ZorvaIconName::arrowUp},
    {"arrow.up.right", ZorvaIconName::arrowUpRight},
    {"bell", ZorvaIconName::bell},
    {"bell.fill", ZorvaIconName::bell},
    {"bolt", ZorvaIconName::bolt},
    {"bolt.fill", ZorvaIconName::bolt},
    {"book", ZorvaIconName::book},
    {"brain.head.profile", ZorvaIconName::brain},
    {"camera", ZorvaIconName::camera},
    {"camera.fill", ZorvaIconName::camera},
    {"message", ZorvaIconName::chat},
    {"message.fill", ZorvaIconName::chat},
    {"checkmark", ZorvaIconName::check},
    {"checkmark.circle.fill", ZorvaIconName::checkCircleFilled},
    {"chevron.down", ZorvaIconName::chevronDown},
    {"chevron.left", ZorvaIconName::chevronLeft},
    {"chevron.right", ZorvaIconName::chevronRight},
    {"chevron.up", ZorvaIconName::chevronUp},
    {"safari", ZorvaIconName::compass},
    {"doc.on.doc", ZorvaIconName::copy},
    {"creditcard.fill", ZorvaIconName::creditCard},
    {"doc.text", ZorvaIconName::documentText},
    {"doc.text.fill", ZorvaIconName::documentText},
    {"ellipsis.circle", ZorvaIconName::dotsHorizontalCircle},
    {"square.and.pencil", ZorvaIconName::edit},
    {"pencil.circle", ZorvaIconName::editPencil},
    {"pencil", ZorvaIconName::editPencil},
    {"paintbrush.pointed", ZorvaIconName::editPencil},
    {"eye", ZorvaIconName::eye},
    {"eye.slash", ZorvaIconName::eyeOff},
    {"folder", ZorvaIconName::folder},
    {"folder.fill", ZorvaIconName::folder},
    {"globe", ZorvaIconName::globe},
    {"line.3.horizontal", ZorvaIconName::hamburger},
    {"heart.fill", ZorvaIconName::heartFilled},
    {"house", ZorvaIconName::home},
    {"house.fill", ZorvaIconName::home},
    {"photo", ZorvaIconName::image},
    {"photo.fill", ZorvaIconName::image},
    {"photo.on.rectangle", ZorvaIconName::images},
    {"lightbulb", ZorvaIconName::lightbulb},
    {"link", ZorvaIconName::link},
    {"lock", ZorvaIconName::lock},
    {"lock.fill", ZorvaIconName::lock},
    {"rectangle.portrait.and.arrow.right", ZorvaIconName::logout},
    {"mic", ZorvaIconName::mic},
    {"mic.fill", ZorvaIconName::mic},
    {"music.note", ZorvaIconName::music},
    {"music.note.list", ZorvaIconName::music},
    {"pause.fill", ZorvaIconName::pause},
    {"play.fill", ZorvaIconName::play},
    {"play.circle", ZorvaIconName::playCircle},
    {"play.circle.fill", ZorvaIconName::playCircleFilled},
    {"plus", ZorvaIconName::plus},
    {"plus.circle.fill", ZorvaIconName::plusCircleFilled},
    {"arrow.clockwise", ZorvaIconName::refresh},
    {"magnifyingglass", ZorvaIconName::search},
    {"sparkle.magnifyingglass", ZorvaIconName::search},
    {"gearshape", ZorvaIconName::settingsCog},
    {"gearshape.fill", ZorvaIconName::settingsCog},
    {"square.and.arrow.up", ZorvaIconName::share},
    {"sparkles", ZorvaIconName::sparkles},
    {"star.fill", ZorvaIconName::starFilled},
    {"stop.fill", ZorvaIconName::stop},
    {"trash", ZorvaIconName::trash},
    {"trash.fill", ZorvaIconName::trash},
    {"video.fill", ZorvaIconName::videoFilled},
    {"xmark.circle.fill", ZorvaIconName::xCircleFilled},
    {"xmark", ZorvaIconName::xCrossed},
};

// Counts rows, not distinct symbol names: a name listed twice passes as long as the total is 75,
// and the later row then wins when the hash is filled. Several symbols may share a member, as
// "pencil", "pencil.circle" and "paintbrush.pointed" all give editPencil, so the table cannot be
// turned round to find the one symbol of a member. Raise the number with each added row.
static_assert(sizeof(kSymbolToMember) / sizeof(kSymbolToMember[0]) == 75);

// Linux has no platform symbols: these stand in for the symbol names the
// screens use that the icon set does not cover with a member.
const std::pair<const char*, IconDrawing> kSymbolStandIns[] = {
    {"applelogo", {"apple", IconStyle::filled}},
    {"arrow.down.circle", {"circle-arrow-down", IconStyle::outline}},
    {"arrow.down.doc", {"file-down", IconStyle::outline}},
    {"arrow.down.to.line", {"arrow-down-to-line", IconStyle::outline}},
    {"arrow.triangle.2.circlepath", {"refresh-ccw", IconStyle::outline}},
    {"arrow.triangle.branch", {"git-branch", IconStyle::outline}},
    {"arrow.triangle.merge", {"git-merge", IconStyle::outline}},
    {"arrow.up.forward.square", {"square-arrow-out-up-right", IconStyle::outline}},
    {"arrowshape.turn.up.left", {"reply", IconStyle::outline}},
    {"backward.fill", {"rewind", IconStyle::filled}},
    {"brain", {"brain", IconStyle::outline}},
    {"bubble.left", {"message-square", IconStyle::outline}},
    {"bubble.left.and.bubble.right", {"messages-square", IconStyle::outline}},
    {"building.2", {"building-2", IconStyle::outline}},
    {"building.2.fill", {"building-2", IconStyle::outline}},
    {"checklist", {"list-checks", IconStyle::outline}},
    {"checkmark.circle", {"circle-check", IconStyle::outline}},
    {"checkmark.seal", {"badge-check", IconStyle::outline}},
    {"checkmark.shield", {"shield-check", IconStyle::outline}},
    {"chevron.left.forwardslash.chevron.right", {"code-xml", IconStyle::outline}},
    {"circle", {"circle", IconStyle::outline}},
    {"circle.dashed", {"circle-dashed", IconStyle::outline}},
    {"clock", {"clock", IconStyle::outline}},
    {"cpu", {"cpu", IconStyle::outline}},
    {"cpu.fill", {"cpu", IconStyle::outline}},
    {"cursorarrow.click", {"mouse-pointer-click", IconStyle::outline}},
    {"curlybraces", {"braces", IconStyle::outline}},
    {"doc", {"file", IconStyle::outline}},
    {"doc.badge.gearshape", {"file-cog", IconStyle::outline}},
    {"doc.badge.plus", {"file-plus", IconStyle::outline}},
    {"doc.fill", {"file", IconStyle::filled}},
    {"doc.plaintext", {"file-text", IconStyle::outline}},
    {"doc.richtext", {"file-type", IconStyle::outline}},
    {"dot.radiowaves.left.and.right", {"radio", IconStyle::outline}},
    {"ellipsis", {"ellipsis", IconStyle::outline}},
    {"envelope", {"mail", IconStyle::outline}},
    {"envelope.fill", {"mail", IconStyle::outline}},
    {"exclamationmark.circle.fill", {"circle-alert", IconStyle::knockout}},
    {"exclamationmark.triangle", {"triangle-alert", IconStyle::outline}},
    {"exclamationmark.triangle.fill", {"triangle-alert", IconStyle::outline}},
    {"flame", {"flame", IconStyle::outline}},
    {"folder.badge.magnifyingglass", {"folder-search", IconStyle::outline}},
    {"folder.badge.minus", {"folder-minus", IconStyle::outline}},
    {"folder.badge.plus", {"folder-plus", IconStyle::outline}},
    {"forward.fill", {"fast-forward", IconStyle::filled}},
    {"gear", {"settings", IconStyle::outline}},
    {"gobackward.15", {"rotate-ccw", IconStyle::outline}},
    {"goforward.15", {"rotate-cw", IconStyle::outline}},
    {"hand.raised.fill", {"hand", IconStyle::outline}},
    {"hare", {"rabbit", IconStyle::outline}},
    {"info.circle", {"info", IconStyle::outline}},
    {"internaldrive", {"hard-drive", IconStyle::outline}},
    {"j.square", {"file-code", IconStyle::outline}},
    {"keyboard", {"keyboard", IconStyle::outline}},
    {"link.badge.plus", {"link-2", IconStyle::outline}},
    {"list.bullet.clipboard", {"clipboard-list", IconStyle::outline}},
    {"list.bullet.indent", {"list-tree", IconStyle::outline}},
    {"lock.shield", {"shield-check", IconStyle::outline}},
    {"mic.badge.plus", {"mic", IconStyle::outline}},
    {"mic.circle.fill", {"mic", IconStyle::outline}},
    {"minus.circle", {"circle-minus", IconStyle::outline}},
    {"network", {"network", IconStyle::outline}},
    {"p.square", {"file-code", IconStyle::outline}},
    {"paintbrush", {"paintbrush", IconStyle::outline}},
    {"paperclip", {"paperclip", IconStyle::outline}},
    {"paperplane.fill", {"send", IconStyle::outline}},
    {"pause.circle", {"circle-pause", IconStyle::outline}},
    {"person.2", {"users", IconStyle::outline}},
    {"person.3", {"users", IconStyle::outline}},
    {"person.badge.plus", {"user-plus", IconStyle::outline}},
    {"person.circle.fill", {"circle-user-round", IconStyle::outline}},
    {"person.crop.circle", {"circle-user", IconStyle::outline}},
    {"person.crop.circle.badge.minus", {"user-round-minus", IconStyle::outline}},
    {"person.crop.rectangle.stack", {"id-card", IconStyle::outline}},
    {"person.fill", {"user", IconStyle::outline}},
    {"photo.badge.exclamationmark", {"image-off", IconStyle::outline}},
    {"photo.on.rectangle.angled", {"images", IconStyle::outline}},
    {"photo.stack", {"images", IconStyle::outline}},
    {"pin", {"pin", IconStyle::outline}},
    {"pin.fill", {"pin", IconStyle::outline}},
    {"pin.slash", {"pin-off", IconStyle::outline}},
    {"play.rectangle", {"square-play", IconStyle::outline}},
    {"plus.circle", {"circle-plus", IconStyle::outline}},
    {"plus.message", {"message-square-plus", IconStyle::outline}},
    {"puzzlepiece.extension", {"puzzle", IconStyle::outline}},
    {"leaf", {"leaf", IconStyle::outline}},
    {"wrench.and.screwdriver", {"wrench", IconStyle::outline}},
    {"square.grid.2x2", {"grid-2x2", IconStyle::outline}},
    {"questionmark.circle", {"circle-question-mark", IconStyle::outline}},
    {"record.circle", {"circle-dot", IconStyle::outline}},
    {"return", {"corner-down-left", IconStyle::outline}},
    {"rectangle.stack", {"layers", IconStyle::outline}},
    {"server.rack", {"server", IconStyle::outline}},
    {"shield.lefthalf.filled", {"shield-half", IconStyle::outline}},
    {"sidebar.left", {"panel-left", IconStyle::outline}},
    {"sidebar.leading", {"panel-left", IconStyle::outline}},
    {"sidebar.right", {"panel-right", IconStyle::outline}},
    {"sidebar.trailing", {"panel-right", IconStyle::outline}},
    {"slider.horizontal.3", {"sliders-horizontal", IconStyle::outline}},
    {"speaker.wave.2", {"volume-2", IconStyle::outline}},
    {"square.and.arrow.down", {"download", IconStyle::outline}},
    {"swift", {"file-code", IconStyle::outline}},
    {"t.square", {"file-code", IconStyle::outline}},
    {"tablecells", {"table", IconStyle::outline}},
    {"tablecells.fill", {"table", IconStyle::outline}},
    {"terminal", {"terminal", IconStyle::outline}},
    {"terminal.fill", {"square-terminal", IconStyle::outline}},
    {"text.alignleft", {"align-left", IconStyle::outline}},
    {"text.bubble", {"message-square-text", IconStyle::outline}},
    {"text.cursor", {"text-cursor", IconStyle::outline}},
    {"text.magnifyingglass", {"text-search", IconStyle::outline}},
    {"video", {"video", IconStyle::outline}},
    {"waveform", {"audio-waveform", IconStyle::outline}},
    {"wifi", {"wifi", IconStyle::outline}},
    {"wifi.slash", {"wifi-off", IconStyle::outline}},
    {"xmark.circle", {"circle-x", IconStyle::outline}},
};

// Uses the enumerator's value as the array index, which works because the enum numbers its members
// from 0 without gaps and the table lists them in the same order. For example, arrowDown is the
// fifth enumerator, so its value is 4 and kMembers[4] is its row. The index is not range checked:
// a value cast from an integer outside 0 to 99 would read beyond the table.
const MemberRow& rowOf(ZorvaIconName name) { return kMembers[static_cast<int>(name)]; }

}  // namespace

// Collects the names from the rows on the first call, so the declaration order promised to callers
// is in fact the row order. Later calls hand out the same vector, and the reference stays valid
// until static objects are destroyed at exit.
const std::vector<ZorvaIconName>& allIconNames() {
  static const std::vector<ZorvaIconName> names = [] {
    std::vector<ZorvaIconName> v;
    for (const auto& row : kMembers) v.push_back(row.name);
    return v;
  }();
  return names;
}

// Makes a new string on each call. Latin-1 decoding is enough because the raw values in the table
// are plain ASCII, and a new one has to stay within Latin-1.
QString rawValue(ZorvaIconName name) { return QString::fromLatin1(rowOf(name).raw); }

// Searches the same rows that rawValue() reads, so a member passed through both functions comes
// back unchanged while raw values stay unique. The text must be the raw value and not the
// enumerator's spelling: "Delete" gives deleteIcon, whereas "delete" and "deleteIcon" give none.
std::optional<ZorvaIconName> iconNameFromRawValue(const QString& raw) {
  // Built on the first call; C++ runs this initialiser once even when several threads arrive
  // together, and the others wait for it to finish.
  static const QHash<QString, ZorvaIconName> byRaw = [] {
    QHash<QString, ZorvaIconName> h;
    for (const auto& row : kMembers) h.insert(QString::fromLatin1(row.raw), row.name);
    return h;
  }();
  auto it = byRaw.constFind(raw);
  if (it == byRaw.constEnd()) return std::nullopt;
  return *it;
}

std::optional<ZorvaIconName> iconNameFromSFSymbol(const QString& symbolName) {
  static const QHash<QString, ZorvaIconName> bySymbol = [] {
    QHash<QString, ZorvaIconName> h;
    for (const auto& [symbol, name] : kSymbolToMember) h.insert(QString::fromLatin1(symbol), name);
    return h;
  }();
  auto it = bySymbol.constFind(symbolName);
  if (it == bySymbol.constEnd()) return std::nullopt;
  return *it;
}

// Pairs the row's SVG name with its style, and the style is what tells apart members that share an
// SVG. checkCircle gives "circle-check" as an outline, while checkCircleFilled gives the same
// "circle-check" as a knockout. Nothing here checks that the file exists; hasBundledSvg() does
// that.
IconDrawing drawingFor(ZorvaIconName name) {
  const auto& row = rowOf(name);
  return {QString::fromLatin1(row.svg), row.style};
}

std::optional<IconDrawing> drawingForSymbol(const QString& symbolName) {
  if (auto member = iconNameFromSFSymbol(symbolName)) return drawingFor(*member);
  // Filled the first time a name gets past the member lookup. The table it copies holds QStrings,
  // which are constructed during program start-up, so the first such call must not come from the
  // constructor of a static object elsewhere that might run earlier.
  static const QHash<QString, IconDrawing> standIns = [] {
    QHash<QString, IconDrawing> h;
    for (const auto& [symbol, drawing] : kSymbolStandIns) h.insert(QString::fromLatin1(symbol), drawing);
    return h;
  }();
  auto it = standIns.constFind(symbolName);
  // Neither table knows the name. The caller gets no substitute picture and has to handle the
  // empty result itself.
  if (it == standIns.constEnd()) return std::nullopt;
  return *it;
}

// Lists the names in table order in a list made anew on each call, so callers may change their
// copy. Symbols that map to a member are not in it; to cover every symbol that can be drawn, the
// names in kSymbolToMember are needed as well.
QStringList standInSymbolNames() {
  QStringList names;
  for (const auto& entry : kSymbolStandIns) names << QString::fromLatin1(entry.first);
  return names;
}

// Only joins text: "heart" becomes ":/zorva/icons/heart.svg", where the leading ":/" makes Qt read
// from the resources compiled into the program. The argument must come without folder or
// extension. The existence check and the reading of an icon both use this function, so they look
// in the same place.
QString svgResourcePath(const QString& svg) { return QStringLiteral(":/zorva/icons/") + svg + QStringLiteral(".svg"); }

}  // namespace zorva::design
