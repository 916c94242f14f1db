/*
 * Walks the user through one tour and feeds the list model behind its step rail. Buttons, arrow
 * keys and rail clicks all reach moveTo, which checks the index, stores it, tells the rail and
 * then signals; pointer moves take a similar path through setHovered. The rail holds its own copy
 * of the steps, the current row and the hovered row, so each change of these in the guide is
 * passed on to it. An ended tour refuses further moves until setKind loads another kind.
 */
#include "onboarding/OnboardingGuide.h"

#include "platform/UserDefaults.h"

#include <QVariantList>

namespace zorva {

// ---- rail ----------------------------------------------------------------------------

QString OnboardingRailModel::fillOf(int row, int current, int hovered) {
  if (row == current) return QStringLiteral("current");
  if (row == hovered) return QStringLiteral("hovered");
  return QStringLiteral("clear");
}

int OnboardingRailModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(steps_.size());
}

QVariant OnboardingRailModel::data(const QModelIndex& index, int role) const {
  // Past this check the row lies within steps_, so at() needs no test of its own.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const ZorvaOnboardingStep& s = steps_.at(index.row());
  switch (role) {
    case IconRole: return s.icon;
    case EyebrowRole: return s.eyebrow;
    case TitleRole: return s.title;
    case IsCurrentRole: return index.row() == current_;
    case FillRole: return fillOf(index.row(), current_, hovered_);
    default: return {};
  }
}

QHash<int, QByteArray> OnboardingRailModel::roleNames() const {
  return {{IconRole, "symbol"}, {EyebrowRole, "eyebrow"}, {TitleRole, "title"}, {IsCurrentRole, "isCurrent"},
          {FillRole, "fill"}};
}

void OnboardingRailModel::reset(const QList<ZorvaOnboardingStep>& steps, int current, int hovered) {
  beginResetModel();
  steps_ = steps;
  current_ = current;
  hovered_ = hovered;
  endResetModel();
}

void OnboardingRailModel::markMoved(int current, int hovered) {
  // The old rows are taken before the fields are overwritten. With current 0 and hover 1, a move
  // to step 1 gives {0, 1, 1, 1}: rows 0 and 1 are announced once each and the repeats are
  // skipped.
  const int rows[] = {current_, hovered_, current, hovered};
  current_ = current;
  hovered_ = hovered;
  for (int i = 0; i < 4; ++i) {
    bool seen = false;
    for (int j = 0; j < i; ++j) seen = seen || rows[j] == rows[i];
    if (!seen) announce(rows[i]);
  }
}

void OnboardingRailModel::announce(int row) {
  // A hover of -1 means no row and ends here, so markMoved can pass it on unchecked.
  if (row < 0 || row >= rowCount()) return;
  const QModelIndex at = index(row);
  Q_EMIT dataChanged(at, at, {IsCurrentRole, FillRole});
}

// ---- guide ---------------------------------------------------------------------------

OnboardingGuide::OnboardingGuide(QObject* parent) : OnboardingGuide(UserDefaults::standard(), parent) {}

// steps_ is built from kind_, which works because the header declares kind_ first; a new guide
// therefore starts on the application tour. The defaults are held by reference and must outlive
// the guide.
OnboardingGuide::OnboardingGuide(UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), steps_(onboarding::steps(kind_)), rail_(new OnboardingRailModel(this)) {
  rail_->reset(steps_, stepIndex_, hovered_);
}

void OnboardingGuide::setKind(const QString& name) {
  // No tour named (the presenter lowered its flags) changes nothing; another
  // tour, even after this one ended, starts afresh.
  const auto kind = onboarding::kindFromName(name);
  if (!kind || *kind == kind_) return;
  kind_ = *kind;
  ended_ = false;
  steps_ = onboarding::steps(kind_);
  // Rewind before any signal goes out: index 4 of the five application steps would lie past the
  // agent's three when a handler reads step().
  stepIndex_ = 0;
  hovered_ = -1;
  rail_->reset(steps_, stepIndex_, hovered_);
  Q_EMIT kindChanged();
  Q_EMIT stepChanged();
  Q_EMIT hoverChanged();
}

QString OnboardingGuide::tourName() const {
  return kind_ == ZorvaOnboardingKind::agent ? QStringLiteral("Zorva Agent") : QStringLiteral("Zorva AI");
}

QString OnboardingGuide::counterText() const {
  return QString::number(stepIndex_ + 1) + QStringLiteral(" из ") + QString::number(stepCount());
}

QString OnboardingGuide::primaryTitle() const {
  if (!isLastStep()) return QStringLiteral("Далее");
  return kind_ == ZorvaOnboardingKind::agent ? QStringLiteral("Понятно") : QStringLiteral("Начать чат");
}

QString OnboardingGuide::primaryIcon() const {
  return isLastStep() ? QStringLiteral("checkmark") : QStringLiteral("arrow.right");
}

QVariantMap OnboardingGuide::step() const {
  const ZorvaOnboardingStep& s = steps_.at(stepIndex_);
  QVariantList bullets;
  for (const ZorvaOnboardingStep::Bullet& b : s.bullets)
    bullets.append(QVariantMap{{QStringLiteral("icon"), b.icon},
                               {QStringLiteral("title"), b.title},
                               {QStringLiteral("text"), b.text}});
  return {{QStringLiteral("eyebrow"), s.eyebrow},
          {QStringLiteral("eyebrowCaps"), s.eyebrow.toUpper()},
          {QStringLiteral("title"), s.title},
          {QStringLiteral("body"), s.body},
          {QStringLiteral("icon"), s.icon},
          {QStringLiteral("visual"), onboarding::visualName(s.visual)},
          {QStringLiteral("accentLight"), s.accent.resolved(false)},
          {QStringLiteral("accentDark"), s.accent.resolved(true)},
          {QStringLiteral("bullets"), bullets}};
}

void OnboardingGuide::primary() {
  if (isLastStep()) finish(true);
  else next();
}

void OnboardingGuide::next() { moveTo(stepIndex_ + 1); }
void OnboardingGuide::back() { moveTo(stepIndex_ - 1); }
void OnboardingGuide::select(int index) { moveTo(index); }
void OnboardingGuide::close() { finish(false); }

void OnboardingGuide::moveTo(int index) {
  // On the last of five steps next() asks for 5 and is turned away here, as is the -1 from back()
  // on the first; asking for the current step emits no signal.
  if (ended_ || index < 0 || index >= stepCount() || index == stepIndex_) return;
  stepIndex_ = index;
  rail_->markMoved(stepIndex_, hovered_);
  Q_EMIT stepChanged();
}

void OnboardingGuide::finish(bool runPrimaryAction) {
  // A second press while the sheet closes ends nothing twice.
  if (ended_) return;
  // Set ahead of the signal, so a handler that calls finish() again returns at once; the seen flag
  // is also stored by the time it runs.
  ended_ = true;
  defaults_.set(onboarding::seenKey(kind_), true);
  Q_EMIT finished(runPrimaryAction);
}

void OnboardingGuide::hoverEntered(int index) {
  if (index < 0 || index >= stepCount()) return;
  setHovered(index);
}

void OnboardingGuide::hoverExited(int index) {
  // The pointer may enter the next row before it leaves this one.
  if (hovered_ == index) setHovered(-1);
}

void OnboardingGuide::setHovered(int index) {
  if (index == hovered_) return;
  hovered_ = index;
  rail_->markMoved(stepIndex_, hovered_);
  Q_EMIT hoverChanged();
}

}  // namespace zorva
