#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace zorva {

class ModifierWatcher;
class UserDefaults;

// The choosable hot-key modifiers, in the order the settings list them.
enum class HotkeyOption { fn, control, option, command };

namespace hotkeyoption {
QList<HotkeyOption> allCases();
QString rawValue(HotkeyOption option);
std::optional<HotkeyOption> fromRawValue(const QString& raw);
// The modifier flag watched for the option. "fn" watches the Shift keys: the
// keyboard reports no Fn key to the system, and the stored choice keeps its name.
quint64 mask(HotkeyOption option);
// The key as the user finds it on the keyboard.
QString label(HotkeyOption option);
}  // namespace hotkeyoption

// Recognises the hot key in the stream of modifier changes: a double tap of a
// watched modifier (two presses less than `doubleTapInterval` apart), and,
// while a recording runs, the next press of any watched modifier. A pure
// function of timestamped changes, so it is tested as a table.
class HotkeyEventHandler {
 public:
  enum class Outcome { pass, doubleTap, singleTap };

  double doubleTapInterval = 0.4;
  std::function<void()> onDoubleTap;
  std::function<void()> onSingleTap;
  bool isRecording = false;
  QList<quint64> watchedFlags{0x40000};
  QHash<quint64, bool> wasDown;
  QHash<quint64, double> lastDownTime;

  // The modifier flags after a change, at `now` seconds.
  Outcome handleFlagsChanged(quint64 flags, double now);
  // Another key went down: a modifier held meanwhile was used for a shortcut
  // (Ctrl+C), so its press does not begin a double tap.
  void otherKeyPressed();
};

// The global hot key: owns the watched-modifier setting and the system-wide
// watcher, and runs the dictation service's callbacks on the event loop.
class GlobalHotkeyManager : public QObject {
  Q_OBJECT
 public:
  static inline const QString optionsKey = QStringLiteral("dictationHotkeyOptions");
  static inline const QString migratedKey = QStringLiteral("dictationDefaultControlHotkeyMigrated");

  static GlobalHotkeyManager& shared();
  GlobalHotkeyManager(UserDefaults& defaults, ModifierWatcher& watcher, QObject* parent = nullptr);

  std::function<void()> onDoubleTap;
  std::function<void()> onSingleTap;
  bool isRecording = false;
  HotkeyEventHandler handler;

  QList<HotkeyOption> activeOptions() const { return activeOptions_; }
  void setActiveOptions(const QList<HotkeyOption>& options);

  void start();
  void stop();
  bool isRunning() const;

 Q_SIGNALS:
  void activeOptionsChanged();

 private:
  void onModifiersChanged(quint64 flags, double seconds, bool ownInput);

  UserDefaults& defaults_;
  QPointer<ModifierWatcher> watcher_;
  QList<HotkeyOption> activeOptions_;
};

}  // namespace zorva
