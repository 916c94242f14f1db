/*
 * Turns modifier key changes into start and stop calls for dictation. The watcher's signals reach
 * the manager, which drops the app's own input and passes the rest to the handler; the handler
 * compares each change with the key states and press times it remembers and answers with an
 * outcome. A tap's callback is then queued on the event loop. The chosen options are kept as names
 * in the settings and as flag masks in the handler, and setActiveOptions updates both together.
 */
#include "dictation/GlobalHotkeyManager.h"

#include "platform/Log.h"
#include "platform/ModifierWatcher.h"
#include "platform/UserDefaults.h"
#include "platform/X11Keyboard.h"

#include <QCoreApplication>
#include <QTimer>

namespace zorva {

namespace hotkeyoption {

QList<HotkeyOption> allCases() {
  return {HotkeyOption::fn, HotkeyOption::control, HotkeyOption::option, HotkeyOption::command};
}

// These names are what the settings store, so changing one makes earlier stored choices unreadable
// to fromRawValue.
QString rawValue(HotkeyOption option) {
  switch (option) {
    case HotkeyOption::fn: return QStringLiteral("fn");
    case HotkeyOption::control: return QStringLiteral("control");
    case HotkeyOption::option: return QStringLiteral("option");
    case HotkeyOption::command: return QStringLiteral("command");
  }
  return {};
}

std::optional<HotkeyOption> fromRawValue(const QString& raw) {
  for (const HotkeyOption option : allCases()) {
    if (rawValue(option) == raw) return option;
  }
  return std::nullopt;
}

// The table is indexed by the enum's value, so its order must follow HotkeyOption's declaration:
// option is 2 and gives altFlag.
quint64 mask(HotkeyOption option) {
  static constexpr quint64 masks[] = {ModifierWatcher::shiftFlag, ModifierWatcher::controlFlag,
                                      ModifierWatcher::altFlag, ModifierWatcher::superFlag};
  return masks[static_cast<int>(option)];
}

QString label(HotkeyOption option) {
  switch (option) {
    case HotkeyOption::fn: return QStringLiteral("Shift");
    case HotkeyOption::control: return QStringLiteral("Ctrl");
    case HotkeyOption::option: return QStringLiteral("Alt");
    case HotkeyOption::command: return QStringLiteral("Super");
  }
  return {};
}

}  // namespace hotkeyoption

// Only the change from up to down counts as a press; a key that stays down is skipped. In
// lastDownTime, 0 means that no first tap is waiting.
HotkeyEventHandler::Outcome HotkeyEventHandler::handleFlagsChanged(quint64 flags, double now) {
  for (const quint64 mask : std::as_const(watchedFlags)) {
    const bool down = (flags & mask) == mask;
    const bool was = wasDown.value(mask, false);
    if (!down) {
      if (was) wasDown.insert(mask, false);
      continue;
    }
    if (was) continue;
    wasDown.insert(mask, true);
    // While recording, one press of any watched key stops it. Its time is cleared, so the stopping
    // press cannot also be the first half of a new double tap.
    if (isRecording) {
      isRecording = false;
      lastDownTime.insert(mask, 0);
      return Outcome::singleTap;
    }
    // With the 0.4 s interval, presses at 10.0 and 10.3 make a double tap. Presses at 10.0 and
    // 10.5 do not, and 10.5 becomes the new first tap. A time that runs backwards never matches.
    const double last = lastDownTime.value(mask, 0);
    if (last > 0 && now - last >= 0 && now - last < doubleTapInterval) {
      isRecording = true;
      lastDownTime.insert(mask, 0);
      return Outcome::doubleTap;
    }
    lastDownTime.insert(mask, now);
  }
  return Outcome::pass;
}

// Clears the first tap of held keys only; a modifier already released keeps its time.
void HotkeyEventHandler::otherKeyPressed() {
  for (auto it = wasDown.cbegin(); it != wasDown.cend(); ++it) {
    if (it.value()) lastDownTime.insert(it.key(), 0);
  }
}

GlobalHotkeyManager& GlobalHotkeyManager::shared() {
  // Never deleted, so no destructor runs during static teardown at exit.
  static auto* manager = new GlobalHotkeyManager(UserDefaults::standard(), X11Keyboard::shared());
  return *manager;
}

GlobalHotkeyManager::GlobalHotkeyManager(UserDefaults& defaults, ModifierWatcher& watcher, QObject* parent)
    : QObject(parent), defaults_(defaults), watcher_(&watcher) {
  const bool migrated = defaults_.boolean(migratedKey).value_or(false);
  const QStringList stored = defaults_.stringList(optionsKey).value_or(QStringList{});
  if (stored.isEmpty()) {
    setActiveOptions({HotkeyOption::control});
    defaults_.set(migratedKey, true);
  } else {
    QList<HotkeyOption> options;
    for (const QString& raw : stored) {
      if (const auto option = hotkeyoption::fromRawValue(raw)) options.append(*option);
    }
    // A stored choice of fn alone is replaced by control once; with the flag set, a later choice
    // of fn stays.
    if (!migrated && options == QList<HotkeyOption>{HotkeyOption::fn}) {
      setActiveOptions({HotkeyOption::control});
      defaults_.set(migratedKey, true);
    } else {
      setActiveOptions(options);
    }
  }
  connect(&watcher, &ModifierWatcher::modifiersChanged, this, &GlobalHotkeyManager::onModifiersChanged);
  connect(&watcher, &ModifierWatcher::otherKeyPressed, this, [this](bool ownInput) {
    if (!ownInput) handler.otherKeyPressed();
  });
}

// Also writes the list back to the settings, so names the constructor did not recognise disappear
// from the store.
void GlobalHotkeyManager::setActiveOptions(const QList<HotkeyOption>& options) {
  activeOptions_ = options;
  QStringList raw;
  handler.watchedFlags.clear();
  for (const HotkeyOption option : options) {
    raw.append(hotkeyoption::rawValue(option));
    handler.watchedFlags.append(hotkeyoption::mask(option));
  }
  defaults_.set(optionsKey, raw);
  Q_EMIT activeOptionsChanged();
}

bool GlobalHotkeyManager::isRunning() const { return watcher_ && watcher_->isRunning(); }

void GlobalHotkeyManager::start() {
  if (!watcher_ || watcher_->isRunning()) return;
  if (!watcher_->start()) {
    logLine(QStringLiteral("❌ [GlobalHotkey] Failed to create event tap — Accessibility permission required"));
    return;
  }
  logLine(u"✅ [GlobalHotkey] Event tap started, watching %1 flags", handler.watchedFlags.size());
}

void GlobalHotkeyManager::stop() {
  if (watcher_) watcher_->stop();
  logLine(QStringLiteral("🛑 [GlobalHotkey] Event tap stopped"));
}

void GlobalHotkeyManager::onModifiersChanged(quint64 flags, double seconds, bool ownInput) {
  // The app's own paste presses Ctrl too; it must never count as a tap.
  if (ownInput) return;
  switch (handler.handleFlagsChanged(flags, seconds)) {
    case HotkeyEventHandler::Outcome::pass:
      return;
    case HotkeyEventHandler::Outcome::doubleTap:
      logLine(QStringLiteral("🎤 [Hotkey] Start recording"));
      // Queued with a copy of the callback, so it runs after the watcher's signal has returned,
      // and not at all if the manager is destroyed first.
      if (auto callback = handler.onDoubleTap) QTimer::singleShot(0, this, std::move(callback));
      return;
    case HotkeyEventHandler::Outcome::singleTap:
      logLine(QStringLiteral("🎤 [Hotkey] Stop recording"));
      if (auto callback = handler.onSingleTap) QTimer::singleShot(0, this, std::move(callback));
      return;
  }
}

}  // namespace zorva
