#pragma once

#include "onboarding/OnboardingSteps.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace zorva {

class UserDefaults;

// The step rail of a tour: one row per step (symbol, eyebrow as stored,
// title) and how its row is filled: the current step wins over the hover.
class OnboardingRailModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { IconRole = Qt::UserRole + 1, EyebrowRole, TitleRole, IsCurrentRole, FillRole };
  Q_ENUM(Role)

  // How a row is filled: "current", "hovered" or "clear".
  static QString fillOf(int row, int current, int hovered);

  explicit OnboardingRailModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void reset(const QList<ZorvaOnboardingStep>& steps, int current, int hovered);
  // The current or the hovered row moved: only the rows whose look changes are announced.
  void markMoved(int current, int hovered);

 private:
  void announce(int row);

  QList<ZorvaOnboardingStep> steps_;
  int current_ = 0;
  int hovered_ = -1;
};

// The guided tour one sheet walks: which step shows, how the rail, the
// buttons and the keys move between steps, and how the tour ends. Every end
// (the close button, "Пропустить", the last step's own button) stores that
// the tour was seen and announces `finished` once; only the last step's
// button asks for the presenter's primary action. The presenter closes the
// sheet and runs that action once the sheet has gone.
class OnboardingGuide : public QObject {
  Q_OBJECT
  // "app" or "agent"; another kind starts that tour at its first step, an
  // unknown or empty one changes nothing.
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
  Q_PROPERTY(QString tourName READ tourName NOTIFY kindChanged)
  Q_PROPERTY(int stepCount READ stepCount NOTIFY kindChanged)
  Q_PROPERTY(int stepIndex READ stepIndex NOTIFY stepChanged)
  // "2 из 5".
  Q_PROPERTY(QString counterText READ counterText NOTIFY stepChanged)
  Q_PROPERTY(bool showsBack READ showsBack NOTIFY stepChanged)
  Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY stepChanged)
  Q_PROPERTY(QString primaryIcon READ primaryIcon NOTIFY stepChanged)
  // The current step: eyebrow (as stored), eyebrowCaps, title, body, icon,
  // visual, accentLight, accentDark and bullets (icon, title, text each).
  Q_PROPERTY(QVariantMap step READ step NOTIFY stepChanged)
  Q_PROPERTY(zorva::OnboardingRailModel* rail READ rail CONSTANT)
  Q_PROPERTY(bool ended READ ended NOTIFY finished)

 public:
  // On the app's standard settings.
  explicit OnboardingGuide(QObject* parent = nullptr);
  explicit OnboardingGuide(UserDefaults& defaults, QObject* parent = nullptr);

  QString kind() const { return onboarding::kindName(kind_); }
  void setKind(const QString& name);
  ZorvaOnboardingKind kindValue() const { return kind_; }
  QString tourName() const;
  int stepCount() const { return static_cast<int>(steps_.size()); }
  int stepIndex() const { return stepIndex_; }
  QString counterText() const;
  bool showsBack() const { return stepIndex_ >= 1; }
  bool isLastStep() const { return stepIndex_ == stepCount() - 1; }
  QString primaryTitle() const;
  QString primaryIcon() const;
  QVariantMap step() const;
  OnboardingRailModel* rail() const { return rail_; }
  bool ended() const { return ended_; }

  // The primary button (and Return): the next step, or on the last one the
  // end with the presenter's primary action.
  Q_INVOKABLE void primary();
  // The next and the previous step (the arrow keys); nothing past either end.
  Q_INVOKABLE void next();
  Q_INVOKABLE void back();
  // A click on the rail's row of step `index`, the current one included.
  Q_INVOKABLE void select(int index);
  // The close button, "Пропустить" and Escape: the end without the primary action.
  Q_INVOKABLE void close();
  Q_INVOKABLE void finish(bool runPrimaryAction);
  // The pointer entered or left the rail's row of step `index`.
  Q_INVOKABLE void hoverEntered(int index);
  Q_INVOKABLE void hoverExited(int index);

 Q_SIGNALS:
  void kindChanged();
  void stepChanged();
  void hoverChanged();
  // The tour ended, its seen flag stored: the presenter lowers its flag,
  // closes the sheet and, when asked, runs its primary action after it.
  void finished(bool runPrimaryAction);

 private:
  void moveTo(int index);
  void setHovered(int index);

  UserDefaults& defaults_;
  ZorvaOnboardingKind kind_ = ZorvaOnboardingKind::app;
  QList<ZorvaOnboardingStep> steps_;
  int stepIndex_ = 0;
  int hovered_ = -1;
  bool ended_ = false;
  OnboardingRailModel* rail_;
};

}  // namespace zorva
