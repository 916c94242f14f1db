#include "designsystem/IconNames.h"

#include <QHash>

namespace zorva::design {

namespace {

struct MemberRow {
  ZorvaIconName name;
  const char* raw;
  const char* svg;
  bool filled;
};

// Member, raw value, drawing. Filled members use the same outline filled with
// the tint; outlines with an inner mark (circles with a check, a cross, a plus)
// stay outlined so the mark remains visible.
const MemberRow kMembers[] = {
    {ZorvaIconName::addMember, "AddMember", "user-plus", false},
    {ZorvaIconName::addSources, "AddSources", "file-plus", false},
    {ZorvaIconName::agent, "Agent", "bot", false},
    {ZorvaIconName::archive, "Archive", "archive", false},
    {ZorvaIconName::arrowDown, "ArrowDown", "arrow-down", false},
    {ZorvaIconName::arrowLeft, "ArrowLeft", "arrow-left", false},
    {ZorvaIconName::arrowRight, "ArrowRight", "arrow-right", false},
    {ZorvaIconName::arrowUp, "ArrowUp", "arrow-up", false},
    {ZorvaIconName::arrowUpRight, "ArrowUpRight", "arrow-up-right", false},
    {ZorvaIconName::bell, "Bell", "bell", false},
    {ZorvaIconName::bolt, "Bolt", "zap", false},
    {ZorvaIconName::book, "Book", "book", false},
    {ZorvaIconName::brain, "Brain", "brain", false},
    {ZorvaIconName::calendar, "Calendar", "calendar", false},
    {ZorvaIconName::camera, "Camera", "camera", false},
    {ZorvaIconName::cameraPhoto, "CameraPhoto", "aperture", false},
    {ZorvaIconName::chat, "Chat", "message-circle", false},
    {ZorvaIconName::check, "Check", "check", false},
    {ZorvaIconName::checkCircle, "CheckCircle", "circle-check", false},
    {ZorvaIconName::checkCircleFilled, "CheckCircleFilled", "circle-check-big", false},
    {ZorvaIconName::chevronDown, "ChevronDown", "chevron-down", false},
    {ZorvaIconName::chevronLeft, "ChevronLeft", "chevron-left", false},
    {ZorvaIconName::chevronRight, "ChevronRight", "chevron-right", false},
    {ZorvaIconName::chevronUp, "ChevronUp", "chevron-up", false},
    {ZorvaIconName::clock, "Clock", "clock", false},
    {ZorvaIconName::code, "Code", "code", false},
    {ZorvaIconName::compass, "Compass", "compass", false},
    {ZorvaIconName::copy, "Copy", "copy", false},
    {ZorvaIconName::creditCard, "CreditCard", "credit-card", false},
    {ZorvaIconName::deleteIcon, "Delete", "delete", false},
    {ZorvaIconName::document, "Document", "file", false},
    {ZorvaIconName::documentText, "DocumentText", "file-text", false},
    {ZorvaIconName::dotsHorizontal, "DotsHorizontal", "ellipsis", false},
    {ZorvaIconName::dotsHorizontalCircle, "DotsHorizontalCircle", "circle-ellipsis", false},
    {ZorvaIconName::download, "Download", "download", false},
    {ZorvaIconName::edit, "Edit", "square-pen", false},
    {ZorvaIconName::editPencil, "EditPencil", "pencil", false},
    {ZorvaIconName::eye, "Eye", "eye", false},
    {ZorvaIconName::eyeOff, "EyeOff", "eye-off", false},
    {ZorvaIconName::file, "File", "file", false},
    {ZorvaIconName::filter, "Filter", "funnel", false},
    {ZorvaIconName::folder, "Folder", "folder", false},
    {ZorvaIconName::globe, "Globe", "globe", false},
    {ZorvaIconName::grid, "Grid", "layout-grid", false},
    {ZorvaIconName::hamburger, "Hamburger", "menu", false},
    {ZorvaIconName::heart, "Heart", "heart", false},
    {ZorvaIconName::heartFilled, "HeartFilled", "heart", true},
    {ZorvaIconName::help, "Help", "circle-question-mark", false},
    {ZorvaIconName::history, "History", "history", false},
    {ZorvaIconName::home, "Home", "house", false},
    {ZorvaIconName::image, "Image", "image", false},
    {ZorvaIconName::images, "Images", "images", false},
    {ZorvaIconName::info, "Info", "info", false},
    {ZorvaIconName::key, "Key", "key", false},
    {ZorvaIconName::lightbulb, "Lightbulb", "lightbulb", false},
    {ZorvaIconName::link, "Link", "link", false},
    {ZorvaIconName::lock, "Lock", "lock", false},
    {ZorvaIconName::logout, "Logout", "log-out", false},
    {ZorvaIconName::mail, "Mail", "mail", false},
    {ZorvaIconName::menu, "Menu", "align-justify", false},
    {ZorvaIconName::mic, "Mic", "mic", false},
    {ZorvaIconName::micFilled, "MicFilled", "mic", true},
    {ZorvaIconName::moon, "Moon", "moon", false},
    {ZorvaIconName::music, "Music", "music", false},
    {ZorvaIconName::paperclip, "Paperclip", "paperclip", false},
    {ZorvaIconName::pause, "Pause", "pause", true},
    {ZorvaIconName::pauseCircle, "PauseCircle", "circle-pause", false},
    {ZorvaIconName::pencil, "Pencil", "pencil-line", false},
    {ZorvaIconName::phone, "Phone", "phone", false},
    {ZorvaIconName::pin, "Pin", "pin", false},
    {ZorvaIconName::play, "Play", "play", true},
    {ZorvaIconName::playCircle, "PlayCircle", "circle-play", false},
    {ZorvaIconName::playCircleFilled, "PlayCircleFilled", "circle-play", false},
    {ZorvaIconName::plus, "Plus", "plus", false},
    {ZorvaIconName::plusCircle, "PlusCircle", "circle-plus", false},
    {ZorvaIconName::plusCircleFilled, "PlusCircleFilled", "circle-plus", false},
    {ZorvaIconName::question, "Question", "message-circle-question-mark", false},
    {ZorvaIconName::refresh, "Refresh", "refresh-cw", false},
    {ZorvaIconName::reload, "Reload", "rotate-cw", false},
    {ZorvaIconName::reply, "Reply", "reply", false},
    {ZorvaIconName::search, "Search", "search", false},
    {ZorvaIconName::settings, "Settings", "settings", false},
    {ZorvaIconName::settingsCog, "SettingsCog", "cog", false},
    {ZorvaIconName::share, "Share", "share", false},
    {ZorvaIconName::sparkle, "Sparkle", "sparkle", false},
    {ZorvaIconName::sparkles, "Sparkles", "sparkles", false},
    {ZorvaIconName::star, "Star", "star", false},
    {ZorvaIconName::starFilled, "StarFilled", "star", true},
    {ZorvaIconName::stop, "Stop", "square", true},
    {ZorvaIconName::sun, "Sun", "sun", false},
    {ZorvaIconName::trash, "Trash", "trash-2", false},
    {ZorvaIconName::upload, "Upload", "upload", false},
    {ZorvaIconName::user, "User", "user", false},
    {ZorvaIconName::users, "Users", "users", false},
    {ZorvaIconName::video, "Video", "video", false},
    {ZorvaIconName::videoFilled, "VideoFilled", "video", true},
    {ZorvaIconName::warning, "Warning", "triangle-alert", false},
    {ZorvaIconName::xCircle, "XCircle", "circle-x", false},
    {ZorvaIconName::xCircleFilled, "XCircleFilled", "circle-x", false},
    {ZorvaIconName::xCrossed, "XCrossed", "x", false},
};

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

static_assert(sizeof(kSymbolToMember) / sizeof(kSymbolToMember[0]) == 75);

// Linux has no platform symbols: these stand in for the symbol names the
// screens use that the icon set does not cover with a member.
const std::pair<const char*, IconDrawing> kSymbolStandIns[] = {
    {"applelogo", {"apple", true}},
    {"arrow.down.circle", {"circle-arrow-down", false}},
    {"arrow.down.doc", {"file-down", false}},
    {"arrow.down.to.line", {"arrow-down-to-line", false}},
    {"arrow.triangle.2.circlepath", {"refresh-ccw", false}},
    {"arrow.triangle.branch", {"git-branch", false}},
    {"arrow.triangle.merge", {"git-merge", false}},
    {"arrow.up.forward.square", {"square-arrow-out-up-right", false}},
    {"arrowshape.turn.up.left", {"reply", false}},
    {"backward.fill", {"rewind", true}},
    {"brain", {"brain", false}},
    {"bubble.left", {"message-square", false}},
    {"bubble.left.and.bubble.right", {"messages-square", false}},
    {"building.2", {"building-2", false}},
    {"building.2.fill", {"building-2", false}},
    {"checklist", {"list-checks", false}},
    {"checkmark.circle", {"circle-check", false}},
    {"checkmark.seal", {"badge-check", false}},
    {"checkmark.shield", {"shield-check", false}},
    {"chevron.left.forwardslash.chevron.right", {"code-xml", false}},
    {"circle", {"circle", false}},
    {"circle.dashed", {"circle-dashed", false}},
    {"clock", {"clock", false}},
    {"cpu", {"cpu", false}},
    {"cpu.fill", {"cpu", false}},
    {"cursorarrow.click", {"mouse-pointer-click", false}},
    {"curlybraces", {"braces", false}},
    {"doc", {"file", false}},
    {"doc.badge.gearshape", {"file-cog", false}},
    {"doc.badge.plus", {"file-plus", false}},
    {"doc.fill", {"file", true}},
    {"doc.plaintext", {"file-text", false}},
    {"doc.richtext", {"file-type", false}},
    {"dot.radiowaves.left.and.right", {"radio", false}},
    {"ellipsis", {"ellipsis", false}},
    {"envelope", {"mail", false}},
    {"envelope.fill", {"mail", false}},
    {"exclamationmark.circle.fill", {"circle-alert", false}},
    {"exclamationmark.triangle", {"triangle-alert", false}},
    {"exclamationmark.triangle.fill", {"triangle-alert", false}},
    {"flame", {"flame", false}},
    {"folder.badge.magnifyingglass", {"folder-search", false}},
    {"folder.badge.minus", {"folder-minus", false}},
    {"folder.badge.plus", {"folder-plus", false}},
    {"forward.fill", {"fast-forward", true}},
    {"gobackward.15", {"rotate-ccw", false}},
    {"goforward.15", {"rotate-cw", false}},
    {"hand.raised.fill", {"hand", false}},
    {"hare", {"rabbit", false}},
    {"info.circle", {"info", false}},
    {"j.square", {"file-code", false}},
    {"keyboard", {"keyboard", false}},
    {"link.badge.plus", {"link-2", false}},
    {"list.bullet.clipboard", {"clipboard-list", false}},
    {"list.bullet.indent", {"list-tree", false}},
    {"lock.shield", {"shield-check", false}},
    {"mic.badge.plus", {"mic", false}},
    {"mic.circle.fill", {"mic", false}},
    {"minus.circle", {"circle-minus", false}},
    {"p.square", {"file-code", false}},
    {"paintbrush", {"paintbrush", false}},
    {"paperclip", {"paperclip", false}},
    {"paperplane.fill", {"send", false}},
    {"pause.circle", {"circle-pause", false}},
    {"person.2", {"users", false}},
    {"person.3", {"users", false}},
    {"person.badge.plus", {"user-plus", false}},
    {"person.circle.fill", {"circle-user-round", false}},
    {"person.crop.circle", {"circle-user", false}},
    {"person.crop.circle.badge.minus", {"user-round-minus", false}},
    {"person.crop.rectangle.stack", {"id-card", false}},
    {"person.fill", {"user", false}},
    {"photo.badge.exclamationmark", {"image-off", false}},
    {"photo.on.rectangle.angled", {"images", false}},
    {"photo.stack", {"images", false}},
    {"pin", {"pin", false}},
    {"pin.fill", {"pin", false}},
    {"pin.slash", {"pin-off", false}},
    {"play.rectangle", {"square-play", false}},
    {"plus.circle", {"circle-plus", false}},
    {"plus.message", {"message-square-plus", false}},
    {"puzzlepiece.extension", {"puzzle", false}},
    {"questionmark.circle", {"circle-question-mark", false}},
    {"record.circle", {"circle-dot", false}},
    {"rectangle.stack", {"layers", false}},
    {"server.rack", {"server", false}},
    {"shield.lefthalf.filled", {"shield-half", false}},
    {"sidebar.left", {"panel-left", false}},
    {"sidebar.leading", {"panel-left", false}},
    {"sidebar.right", {"panel-right", false}},
    {"sidebar.trailing", {"panel-right", false}},
    {"slider.horizontal.3", {"sliders-horizontal", false}},
    {"speaker.wave.2", {"volume-2", false}},
    {"square.and.arrow.down", {"download", false}},
    {"swift", {"file-code", false}},
    {"t.square", {"file-code", false}},
    {"tablecells", {"table", false}},
    {"tablecells.fill", {"table", false}},
    {"terminal", {"terminal", false}},
    {"terminal.fill", {"square-terminal", false}},
    {"text.alignleft", {"align-left", false}},
    {"text.bubble", {"message-square-text", false}},
    {"text.cursor", {"text-cursor", false}},
    {"text.magnifyingglass", {"text-search", false}},
    {"video", {"video", false}},
    {"waveform", {"audio-waveform", false}},
    {"wifi.slash", {"wifi-off", false}},
    {"xmark.circle", {"circle-x", false}},
};

const MemberRow& rowOf(ZorvaIconName name) { return kMembers[static_cast<int>(name)]; }

}  // namespace

const std::vector<ZorvaIconName>& allIconNames() {
  static const std::vector<ZorvaIconName> names = [] {
    std::vector<ZorvaIconName> v;
    for (const auto& row : kMembers) v.push_back(row.name);
    return v;
  }();
  return names;
}

QString rawValue(ZorvaIconName name) { return QString::fromLatin1(rowOf(name).raw); }

std::optional<ZorvaIconName> iconNameFromRawValue(const QString& raw) {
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

IconDrawing drawingFor(ZorvaIconName name) {
  const auto& row = rowOf(name);
  return {QString::fromLatin1(row.svg), row.filled};
}

std::optional<IconDrawing> drawingForSymbol(const QString& symbolName) {
  if (auto member = iconNameFromSFSymbol(symbolName)) return drawingFor(*member);
  static const QHash<QString, IconDrawing> standIns = [] {
    QHash<QString, IconDrawing> h;
    for (const auto& [symbol, drawing] : kSymbolStandIns) h.insert(QString::fromLatin1(symbol), drawing);
    return h;
  }();
  auto it = standIns.constFind(symbolName);
  if (it == standIns.constEnd()) return std::nullopt;
  return *it;
}

QStringList standInSymbolNames() {
  QStringList names;
  for (const auto& entry : kSymbolStandIns) names << QString::fromLatin1(entry.first);
  return names;
}

QString svgResourcePath(const QString& svg) { return QStringLiteral(":/zorva/icons/") + svg + QStringLiteral(".svg"); }

}  // namespace zorva::design
