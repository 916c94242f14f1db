#pragma once

#include <QObject>

namespace zorva {

class UserDefaults;

// The app-wide dictation service, as far as start-up needs it: the launch
// task calls setup(), which reports whether dictation is on and follows the
// accessibility notification. The global hot key, recording and transcription
// come with the dictation feature itself; until then nothing is started.
class DictationService : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
 public:
  static inline const QString enabledKey = QStringLiteral("dictationEnabled");

  static DictationService& shared();
  explicit DictationService(UserDefaults& defaults, QObject* parent = nullptr);

  // The stored choice; on when nothing is stored.
  bool isEnabled() const;
  void setup();
  int observerCount() const { return observing_ ? 1 : 0; }

 Q_SIGNALS:
  void isEnabledChanged();

 private:
  void startHotKeyIfEnabled();

  UserDefaults& defaults_;
  bool observing_ = false;
};

}  // namespace zorva
