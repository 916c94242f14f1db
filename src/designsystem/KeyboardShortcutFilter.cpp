#include "designsystem/KeyboardShortcutFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace zorva::design {

namespace {

constexpr Qt::KeyboardModifiers kComparedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// XKB keycodes (evdev code + 8) of the letter keys, a to z, on a US keyboard.
constexpr quint32 kLetterKeyCodes[26] = {
    38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45, 46, 58,  // a b c d e f g h i j k l m
    57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52,  // n o p q r s t u v w x y z
};

// The punctuation keys a shortcut may name ("Ctrl+," opens the settings):
// their XKB keycodes and Qt keys on a US keyboard.
struct PunctuationKey {
  char name;
  quint32 keyCode;
  int qtKey;
};
constexpr PunctuationKey kPunctuationKeys[] = {
    {',', 59, Qt::Key_Comma},     {'.', 60, Qt::Key_Period},      {'/', 61, Qt::Key_Slash},
    {';', 47, Qt::Key_Semicolon}, {'[', 34, Qt::Key_BracketLeft}, {']', 35, Qt::Key_BracketRight},
};

std::optional<int> letterIndex(const QString& key) {
  const QString lower = key.toLower();
  if (lower.size() != 1) return std::nullopt;
  const QChar c = lower.at(0);
  if (c < QLatin1Char('a') || c > QLatin1Char('z')) return std::nullopt;
  return c.unicode() - 'a';
}

const PunctuationKey* punctuationKey(const QString& key) {
  if (key.size() != 1) return nullptr;
  for (const PunctuationKey& p : kPunctuationKeys)
    if (key.at(0) == QLatin1Char(p.name)) return &p;
  return nullptr;
}

}  // namespace

KeyboardShortcutFilter::KeyboardShortcutFilter(QObject* parent) : QObject(parent) {}

KeyboardShortcutFilter::~KeyboardShortcutFilter() { uninstall(); }

std::optional<quint32> KeyboardShortcutFilter::physicalKeyCode(const QString& key) {
  if (auto index = letterIndex(key)) return kLetterKeyCodes[*index];
  if (const auto* p = punctuationKey(key)) return p->keyCode;
  return std::nullopt;
}

int KeyboardShortcutFilter::usKeyAt(quint32 keyCode) {
  for (int i = 0; i < 26; ++i)
    if (kLetterKeyCodes[i] == keyCode) return Qt::Key_A + i;
  for (const PunctuationKey& p : kPunctuationKeys)
    if (p.keyCode == keyCode) return p.qtKey;
  return 0;
}

Qt::KeyboardModifiers KeyboardShortcutFilter::modifiersFromNames(const QStringList& names) {
  Qt::KeyboardModifiers flags;
  for (const QString& name : names) {
    const QString n = name.toLower();
    if (n == QLatin1String("command")) flags |= Qt::ControlModifier;
    else if (n == QLatin1String("shift")) flags |= Qt::ShiftModifier;
    else if (n == QLatin1String("option")) flags |= Qt::AltModifier;
    else if (n == QLatin1String("control")) flags |= Qt::MetaModifier;
  }
  return flags;
}

void KeyboardShortcutFilter::install(Action action, const QString& key, Qt::KeyboardModifiers modifiers,
                                     QObject* target) {
  uninstall();
  action_ = std::move(action);
  targetKeyCode_ = physicalKeyCode(key);
  auto index = letterIndex(key);
  const auto* punctuation = punctuationKey(key);
  targetQtKey_ = index ? Qt::Key_A + *index : punctuation ? punctuation->qtKey : 0;
  requiredFlags_ = modifiers & kComparedModifiers;
  target_ = target ? target : QCoreApplication::instance();
  if (target_) target_->installEventFilter(this);
}

void KeyboardShortcutFilter::uninstall() {
  if (target_) target_->removeEventFilter(this);
  target_.clear();
}

bool KeyboardShortcutFilter::matches(const QKeyEvent& event) const {
  if (!targetKeyCode_) return false;
  if ((event.modifiers() & kComparedModifiers) != requiredFlags_) return false;
  // Events from a real keyboard carry the scan code; only synthesized ones
  // without it fall back to the layout's key.
  if (event.nativeScanCode() != 0) return event.nativeScanCode() == *targetKeyCode_;
  return event.key() == targetQtKey_;
}

bool KeyboardShortcutFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && matches(*static_cast<QKeyEvent*>(event))) {
    // Run a copy: the action may replace or destroy this filter.
    Action action = action_;
    if (action) action();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zorva::design
