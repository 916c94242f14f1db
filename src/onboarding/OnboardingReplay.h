#pragma once

#include <QObject>
#include <QString>

namespace zorva {

class UserDefaults;

// A window that replays the tours on request (the settings' "Пройти обучение
// по приложению" and "…по агенту"): the tour counts as not seen again until
// it ends, and the window shows it while `shownKind` names it.
class OnboardingReplay : public QObject {
  Q_OBJECT
  // "app", "agent", or empty while no tour shows.
  Q_PROPERTY(QString shownKind READ shownKind NOTIFY shownKindChanged)

 public:
  // On the app's standard settings.
  explicit OnboardingReplay(QObject* parent = nullptr);
  explicit OnboardingReplay(UserDefaults& defaults, QObject* parent = nullptr);

  QString shownKind() const { return shownKind_; }

  // Stores the tour as not seen and shows it; an unknown kind does nothing.
  Q_INVOKABLE void replay(const QString& kind);
  // The shown tour ended (it stored itself as seen): the sheet goes.
  Q_INVOKABLE void tourFinished();

 Q_SIGNALS:
  void shownKindChanged();

 private:
  UserDefaults& defaults_;
  QString shownKind_;
};

}  // namespace zorva
