/*
 * Keeps session and answer counters in the user defaults and records the date and version of a
 * prompt once the counters make one due. A finished answer is counted before the check, so the
 * check sees the new total. The recorded date and version are what canPrompt later reads to hold
 * back further prompts.
 */
#include "app/ReviewManager.h"

#include "platform/Clock.h"
#include "platform/AppInfo.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

namespace zorva {

ReviewManager& ReviewManager::shared() {
  static ReviewManager* manager = new ReviewManager(
      UserDefaults::standard(), AppInfo::main().text(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")),
      Clock::system());
  return *manager;
}

ReviewManager::ReviewManager(UserDefaults& defaults, QString currentVersion, Clock& clock, QObject* parent)
    : QObject(parent), defaults_(defaults), currentVersion_(std::move(currentVersion)), clock_(clock) {}

qint64 ReviewManager::counter(const QString& key) const { return defaults_.integer(key).value_or(0); }

void ReviewManager::recordMessage() { defaults_.set(messageCountKey, counter(messageCountKey) + 1); }

void ReviewManager::recordSession() { defaults_.set(sessionCountKey, counter(sessionCountKey) + 1); }

std::optional<QDateTime> ReviewManager::lastPromptDate() const {
  const QVariant v = defaults_.value(lastPromptDateKey);
  // A missing, mistyped or invalid date reads as no earlier prompt, so the waiting period does not
  // apply.
  if (v.typeId() != QMetaType::QDateTime || !v.toDateTime().isValid()) return std::nullopt;
  return v.toDateTime();
}

bool ReviewManager::canPrompt() const {
  if (const auto version = defaults_.string(lastPromptVersionKey); version && *version == currentVersion_) return false;
  const auto last = lastPromptDate();
  if (!last) return true;
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(clock_.now() * 1000.0), Qt::UTC);
  const qint64 seconds = last->secsTo(now);
  if (seconds < 0) return false;  // a date in the future counts as too recent
  // Whole days, rounded down: 29 days 23 hours gives 29 and is refused, 30 full days passes.
  return seconds / 86400 >= minDaysBetweenPrompts;
}

void ReviewManager::answerFinished() {
  recordMessage();
  requestReviewIfAppropriate();
}

void ReviewManager::requestReviewIfAppropriate() {
  if (!canPrompt()) return;
  const qint64 sessions = counter(sessionCountKey);
  const qint64 messages = counter(messageCountKey);
  bool due = false;
  // An exact match: at 4 sessions the check is due whatever the message count, at 3 or 5 the
  // messages alone decide. They are due at 10, 60, 110 and so on.
  if (sessions == firstSessionThreshold) due = true;
  else if (messages == firstMessageThreshold) due = true;
  else if (messages < firstMessageThreshold + 1) return;
  else due = (messages - firstMessageThreshold) % recurringMessageInterval == 0;
  if (!due) return;
  // The clock is read again inside the callback, so the stored date is the moment of recording,
  // not of the check.
  clock_.schedule(std::chrono::seconds(2), this, [this] {
    defaults_.set(lastPromptDateKey, QDateTime::fromMSecsSinceEpoch(qint64(clock_.now() * 1000.0), Qt::UTC));
    defaults_.set(lastPromptVersionKey, currentVersion_);
  });
}

}  // namespace zorva
