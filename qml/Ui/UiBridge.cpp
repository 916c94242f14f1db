/*
 * Gives QML access to the process-wide C++ services and design tables. Icons take two steps:
 * DesignTables builds an image address, and IconImageProvider later parses that address and
 * renders the drawing, so both must agree on its format. MenuTracking and AppearanceBridge forward
 * signals of shared objects, while LinkFailureNotice turns notifications into a text and a window.
 * ChangeObserver and KeyboardShortcut act on their properties only once QML has finished creating
 * them.
 */
#include "UiBridge.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QQmlEngine>
#include <QQuickImageProvider>

#include "designsystem/IconNames.h"
#include "designsystem/IconRenderer.h"
#include "designsystem/NamedAssets.h"
#include "designsystem/Palette.h"
#include "designsystem/TextGraphemes.h"
#include "platform/LinkOpener.h"
#include "platform/NotificationCenter.h"

namespace zorva::ui {

namespace {

const QString kIconProvider = QStringLiteral("zorvaicon");

// Serves "image://zorvaicon/<svg>/<style 0 outline|1 filled|2 knockout>/<aarrggbb>" at the requested size.
class IconImageProvider : public QQuickImageProvider {
 public:
  IconImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

  // Reads what sourceFor() writes: "arrow/1/ff0000ff" is the drawing "arrow", filled, in opaque
  // blue. An id that does not parse gives a null image.
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override {
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 3) return {};
    bool ok = false;
    const QRgb argb = parts[2].toUInt(&ok, 16);
    if (!ok) return {};
    // Without a usable requested size, the icon is rendered at 24 x 24.
    const QSize target = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(24, 24);
    const int style = parts[1].toInt();
    // The range is checked before the number is cast to the enum below.
    if (style < 0 || style > int(design::IconStyle::knockout)) return {};
    QImage image = design::renderIcon({parts[0], design::IconStyle(style)}, target, QColor::fromRgba(argb));
    if (size) *size = image.size();
    return image;
  }
};

// The colour is padded to eight hex digits, because a fully transparent 00112233 would otherwise
// be written as "112233". Passing the four texts to one arg() call keeps a "%1" inside a name from
// being replaced.
QString sourceFor(const design::IconDrawing& drawing, const QColor& color) {
  return QStringLiteral("image://%1/%2/%3/%4")
      .arg(kIconProvider, drawing.svg, QString::number(int(drawing.style)),
           QString::number(color.rgba(), 16).rightJustified(8, QLatin1Char('0')));
}

// Keeps a missing value (null or undefined in QML) apart from a text that is present but empty.
std::optional<QString> optionalText(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return std::nullopt;
  return value.toString();
}

}  // namespace

DesignTables* DesignTables::create(QQmlEngine* engine, QJSEngine*) { return new DesignTables(engine); }

DesignTables::DesignTables(QQmlEngine* engine) {
  // The engine takes ownership of the provider. The check keeps a second DesignTables on the same
  // engine from replacing it.
  if (engine && !engine->imageProvider(kIconProvider)) engine->addImageProvider(kIconProvider, new IconImageProvider);
}

// A name the palette does not know shows as magenta.
QColor DesignTables::paletteColor(const QString& name, bool dark) const {
  return design::resolvePaletteColor(name, dark).value_or(QColor(Qt::magenta));
}

QString DesignTables::shortcutText(const QVariant& shortcut) const {
  if (!shortcut.isValid() || shortcut.isNull()) return {};
  QKeySequence sequence;
  // The order of the cases matters. A QString also converts to int, so texts are kept out of the
  // standard key case; otherwise "Ctrl+N" would be read as number 0 instead of being parsed.
  if (shortcut.metaType() == QMetaType::fromType<QKeySequence>()) sequence = shortcut.value<QKeySequence>();
  else if (shortcut.canConvert<int>() && shortcut.metaType() != QMetaType::fromType<QString>())
    sequence = QKeySequence(QKeySequence::StandardKey(shortcut.toInt()));
  else sequence = QKeySequence::fromString(shortcut.toString(), QKeySequence::PortableText);
  return sequence.toString(QKeySequence::NativeText);
}

QColor DesignTables::systemBlue(bool dark) const { return design::systemBlue(dark); }

QColor DesignTables::systemIndigo(bool dark) const { return design::systemIndigo(dark); }

QString DesignTables::iconSourceForSymbol(const QString& systemName, const QColor& color) const {
  auto drawing = design::drawingForSymbol(systemName);
  return drawing ? sourceFor(*drawing, color) : QString();
}

QString DesignTables::iconSourceForName(const QString& rawValue, const QColor& color) const {
  // Members of the icon set come first, so a name found in both places gives the member's drawing.
  if (auto member = design::iconNameFromRawValue(rawValue)) return sourceFor(design::drawingFor(*member), color);
  // Images the views name directly; those with colours of their own are not tinted.
  if (auto asset = design::namedAsset(rawValue)) return sourceFor(asset->drawing, asset->tinted ? color : QColor(Qt::black));
  return {};
}

QString DesignTables::iconSourceForDrawing(const QString& svg, const QColor& color) const {
  const design::IconDrawing drawing{svg, design::IconStyle::outline};
  return design::hasBundledSvg(drawing) ? sourceFor(drawing, color) : QString();
}

// The tracker is shared by the whole process, so a menu opened under one engine is reported to the
// views of the others too.
MenuTracking::MenuTracking(QObject* parent) : QObject(parent) {
  auto& tracker = zorva::MenuTracker::shared();
  connect(&tracker, &zorva::MenuTracker::anyOpenChanged, this, &MenuTracking::anyOpenChanged);
  connect(&tracker, &zorva::MenuTracker::menuBegan, this, &MenuTracking::menuBegan);
  connect(&tracker, &zorva::MenuTracker::menuEnded, this, &MenuTracking::menuEnded);
}

bool DesignTables::isMemberSymbol(const QString& systemName) const {
  return design::iconNameFromSFSymbol(systemName).has_value();
}

QString DesignTables::initials(const QVariant& name, const QVariant& email) const {
  return design::avatarInitials(optionalText(name), optionalText(email));
}

QStringList DesignTables::graphemes(const QString& text) const { return design::graphemes(text); }

QString DesignTables::truncateGraphemes(const QString& text, int count) const {
  return design::truncateGraphemes(text, count);
}

bool DesignTables::openLink(const QUrl& url) const { return LinkOpener::open(url); }

// Either kind of success clears the notice, whichever kind of failure set it: a link that opens
// also removes the text of a failed update check.
LinkFailureNotice::LinkFailureNotice(QObject* parent) : QObject(parent) {
  NotificationCenter::defaultCenter().observe(notifications::linkOpenFinished, this, [this](const Notification& n) {
    if (n.userInfo.value(QStringLiteral("opened")).toBool()) {
      dismiss();
      return;
    }
    const QString text = n.userInfo.value(QStringLiteral("text")).toString();
    // A failure that comes without a text gets this general message.
    show(text.isEmpty() ? QStringLiteral("Не удалось открыть ссылку: не найден браузер или другая программа, которая её откроет")
                        : text);
  });
  NotificationCenter::defaultCenter().observe(notifications::updateCheckFinished, this, [this](const Notification& n) {
    if (n.userInfo.value(QStringLiteral("ok")).toBool()) dismiss();
    else show(n.userInfo.value(QStringLiteral("text")).toString());
  });
}

// Signals even when the text is the same, because a repeated failure may belong to another window.
// The window is null when none of the app's windows has the focus.
void LinkFailureNotice::show(const QString& text) {
  text_ = text;
  window_ = QGuiApplication::focusWindow();
  Q_EMIT changed();
}

void LinkFailureNotice::dismiss() {
  // An empty text means that no notice is showing, so dismissing twice signals once.
  if (text_.isEmpty()) return;
  text_.clear();
  window_.clear();
  Q_EMIT changed();
}

// Keeps no copy of the state: the getters read the shared Appearance, and these connections only
// tell QML when to read again.
AppearanceBridge::AppearanceBridge(QObject* parent) : QObject(parent) {
  auto& appearance = zorva::Appearance::shared();
  connect(&appearance, &zorva::Appearance::darkChanged, this, &AppearanceBridge::darkChanged);
  connect(&appearance, &zorva::Appearance::systemDarkChanged, this, &AppearanceBridge::systemDarkChanged);
  connect(&appearance, &zorva::Appearance::forcedSchemeChanged, this, &AppearanceBridge::forcedSchemeChanged);
}

void AppearanceBridge::setForcedScheme(int scheme) {
  // Numbers outside 0 to 2 are ignored. The cast below relies on both Scheme enums using the same
  // numbers.
  if (scheme < System || scheme > Dark) return;
  zorva::Appearance::shared().setForcedScheme(static_cast<zorva::Appearance::Scheme>(scheme));
}

// Starting with "a", nothing is performed while the object is being created. Later, "a" again is
// ignored and "b" calls perform("b"). The value is stored before the signals, so handlers read the
// new one.
void ChangeObserver::setValue(const QVariant& value) {
  if (complete_ && value_ == value) return;
  value_ = value;
  Q_EMIT valueChanged();
  if (complete_) Q_EMIT perform(value_);
}

KeyboardShortcut::KeyboardShortcut(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents, false);
  filter_.setAction([this] { Q_EMIT activated(); });
}

// After the first installation a new key changes only the property; the filter goes on using the
// captured one.
void KeyboardShortcut::setKey(const QString& key) {
  if (key_ == key) return;
  key_ = key;
  Q_EMIT keyChanged();
}

void KeyboardShortcut::setModifiers(const QStringList& modifiers) {
  if (modifiers_ == modifiers) return;
  modifiers_ = modifiers;
  Q_EMIT modifiersChanged();
}

void KeyboardShortcut::componentComplete() {
  // The base class marks the item complete, which updateInstallation() checks, so it must run
  // first. By then QML has assigned the initial key and modifiers.
  QQuickItem::componentComplete();
  updateInstallation();
}

void KeyboardShortcut::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  // These are the three changes that can alter the conditions tested in updateInstallation().
  if (change == ItemVisibleHasChanged || change == ItemSceneChange || change == ItemEnabledHasChanged)
    updateInstallation();
}

// Brings the filter in line with the item's state and may be called at any time: when nothing has
// to change, it neither installs nor signals.
void KeyboardShortcut::updateInstallation() {
  if (!isComponentComplete()) return;
  // A disabled screen (one under a modal sheet) takes no keys.
  const bool wanted = window() != nullptr && isVisible() && isEnabled();
  const bool was = filter_.isInstalled();
  if (wanted && !was) {
    // Key and modifiers are taken the first time the shortcut is shown.
    if (!captured_) {
      // Hiding and showing the item again installs this same captured combination.
      captured_ = true;
      capturedKey_ = key_;
      capturedModifiers_ = design::KeyboardShortcutFilter::modifiersFromNames(modifiers_);
    }
    filter_.install([this] { Q_EMIT activated(); }, capturedKey_, capturedModifiers_);
  } else if (!wanted && was) {
    filter_.uninstall();
  }
  // Compares with the filter itself, so active reports what was really installed.
  if (was != filter_.isInstalled()) Q_EMIT activeChanged();
}

}  // namespace zorva::ui
