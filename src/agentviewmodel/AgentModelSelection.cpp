/*
 * Keeps the chosen model id and thinking level in memory and signals when either of them, or the
 * set of offered models, changes. The start values come from the user's defaults; a notification
 * later makes it read them again, and a refresh can narrow the offered set and move the choice.
 * The plain setters store nothing: values are written back when a refresh moves the choice and
 * when settleForRun() fixes what a run will use.
 */
#include "agentviewmodel/AgentModelSelection.h"

#include "agent/AgentModelList.h"
#include "agent/AgentModelOptions.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace zorva {

AgentModelSelection::AgentModelSelection(UserDefaults* defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
  std::optional<QString> stored = defaults ? defaults->string(selectedModelKey) : std::nullopt;
  // The legacy key is read only when the first key holds no value, so the first wins when both are
  // set.
  if (!stored && defaults) stored = defaults->string(legacyModelKey);
  selectedModel_ = agentmodels::normalizedModel(stored);
  thinkingLevel_ = (defaults ? defaults->string(thinkingLevelKey) : std::nullopt).value_or(QStringLiteral("off"));
  // Until a refresh succeeds, every supported model counts as offered.
  availableModelIds_ = agentmodels::supportedModelIds();
  // The settings page stores a new choice: the composer's menus follow it.
  if (defaults)
    NotificationCenter::defaultCenter().observe(notifications::agentModelChoiceChanged, this,
                                                [this, defaults](const Notification&) {
                                                  std::optional<QString> model = defaults->string(selectedModelKey);
                                                  if (!model) model = defaults->string(legacyModelKey);
                                                  setSelectedModel(agentmodels::normalizedModel(model));
                                                  // With no stored level the current one stays, unlike
                                                  // at construction, where it falls back to "off".
                                                  if (const auto level = defaults->string(thinkingLevelKey))
                                                    setThinkingLevel(*level);
                                                });
}

void AgentModelSelection::setSelectedModel(const QString& id) {
  if (selectedModel_ == id) return;
  selectedModel_ = id;
  Q_EMIT changed();
}

void AgentModelSelection::setThinkingLevel(const QString& id) {
  if (thinkingLevel_ == id) return;
  thinkingLevel_ = id;
  Q_EMIT changed();
}

void AgentModelSelection::setAvailableModelIds(const QSet<QString>& ids) {
  if (ids.isEmpty() || ids == availableModelIds_) return;
  availableModelIds_ = ids;
  // The field is assigned directly because setSelectedModel() would emit changed() too; the single
  // emit below covers both the new set and the new choice.
  if (const auto next = agentmodellist::selectionAfterRefresh(ids, selectedModel_)) {
    selectedModel_ = *next;
    if (defaults_) {
      defaults_->set(selectedModelKey, selectedModel_);
      defaults_->set(legacyModelKey, selectedModel_);
    }
  }
  Q_EMIT changed();
}

QCoro::Task<void> AgentModelSelection::refresh(Refresh refresh) {
  QPointer<AgentModelSelection> self(this);
  std::optional<QSet<QString>> offered;
  try {
    offered = co_await refresh();
  } catch (...) {
    // Every failure is the refresh's own to log; the menu keeps the whole table.
  }
  // The object may have been destroyed during the await, so `self` is tested before any member is
  // touched.
  if (self && offered) setAvailableModelIds(*offered);
}

QString AgentModelSelection::settleForRun() {
  QString model = agentmodels::normalizedModel(selectedModel_);
  if (!availableModelIds_.contains(model)) model = agentmodels::defaultModelId;
  setSelectedModel(model);
  if (defaults_) {
    defaults_->set(selectedModelKey, selectedModel_);
    defaults_->set(legacyModelKey, selectedModel_);
    defaults_->set(thinkingLevelKey, thinkingLevel_);
  }
  return selectedModel_;
}

}  // namespace zorva
