/*
 * Turns model and reasoning-depth tables into id/name rows and labels for QML: free functions work
 * on plain lists, and two menu objects feed them from a view model. The menu objects cache no rows
 * or labels; getters compute them anew, and `changed` tells bindings to read again. A choice is
 * passed to the view model's setter and not kept here, so the menu follows once the view model
 * signals the change.
 */
#include "composercontrols/ComposerMenus.h"

#include "chatviewmodel/ChatViewModel.h"

#include <QVariantMap>

#include <cmath>

namespace zorva {

namespace composer {

// MenuItem has no meta-object, so QML could not read its fields; a map gives it `id` and `name` as
// properties.
QVariantList toVariantList(const QList<MenuItem>& items) {
  QVariantList list;
  for (const MenuItem& item : items)
    list << QVariantMap{{QStringLiteral("id"), item.id}, {QStringLiteral("name"), item.name}};
  return list;
}

QString multiplierText(double multiplier) {
  const double whole = std::round(multiplier);  // half away from zero
  // 7.96 rounds to 8 and lies 0.04 away, so it gives "8" where one decimal would print "8.0"; 7.94
  // lies 0.06 away and gives "7.9".
  if (std::abs(multiplier - whole) < 0.05) return QString::number(static_cast<qint64>(whole));
  return QString::asprintf("%.1f", multiplier);
}

QList<MenuItem> chatModelItems(const QList<ModelInfo>& models) {
  QList<MenuItem> items;
  for (const ModelInfo& model : models) items << MenuItem{model.id, model.name};
  return items;
}

QString chatModelName(const QList<ModelInfo>& models, const QString& selected) {
  for (const ModelInfo& model : models)
    if (model.id == selected) return model.name;
  return QStringLiteral("Модель");
}

QList<MenuItem> agentModelItems(const QList<AgentModelOption>& available) {
  QList<MenuItem> items;
  for (const AgentModelOption& option : available)
    items << MenuItem{option.id, option.name + QStringLiteral("   ×") + multiplierText(option.multiplier)};
  return items;
}

QString agentModelName(const QString& id, const QList<AgentModelOption>& available) {
  for (const AgentModelOption& option : available)
    if (option.id == id) return option.name;
  // Covers a selected model that is absent from the available rows, so the label still shows its
  // name and not the raw id.
  for (const AgentModelOption& option : agentmodels::modelOptions())
    if (option.id == id) return option.name;
  return id;
}

QList<MenuItem> thinkingItems() {
  QList<MenuItem> items;
  for (const ThinkingLevel& level : agentmodels::thinkingLevels()) items << MenuItem{level.id, level.name};
  return items;
}

QString thinkingLevelName(const QString& id) {
  for (const ThinkingLevel& level : agentmodels::thinkingLevels())
    if (level.id == id) return level.name;
  return QStringLiteral("Думать");
}

}  // namespace composer

ChatModelMenu::ChatModelMenu(QObject* parent) : ChatModelSource(parent) {
  // The base emits modelChoiceChanged for a new selection, a new catalogue and a swapped view
  // model, so this one link refreshes all three properties.
  connect(this, &ChatModelSource::modelChoiceChanged, this, &ChatModelMenu::changed);
}

QString ChatModelMenu::label() const {
  // Without a view model the empty list makes the lookup fall through to the placeholder title, so
  // the label is not blank.
  return composer::chatModelName(viewModel() ? viewModel()->allModelsForSelector() : QList<ModelInfo>{}, selected());
}

QVariantList ChatModelMenu::items() const {
  if (!viewModel()) return {};
  return composer::toVariantList(composer::chatModelItems(viewModel()->allModelsForSelector()));
}

QString ChatModelMenu::selected() const { return viewModel() ? viewModel()->selectedModel() : QString(); }

void ChatModelMenu::select(const QString& id) {
  if (ChatViewModel* vm = viewModel()) vm->setSelectedModel(id);
}

AgentModelMenus::AgentModelMenus(QObject* parent) : QObject(parent) {}

void AgentModelMenus::setAgent(AgentModelChoice* agent) {
  if (agent_ == agent) return;
  // Cuts every link from the old agent; otherwise it would go on refreshing these menus after
  // being replaced.
  if (agent_) disconnect(agent_, nullptr, this, nullptr);
  agent_ = agent;
  if (agent_) connect(agent_, &AgentModelChoice::modelChoiceChanged, this, &AgentModelMenus::changed);
  Q_EMIT agentChanged();
  // The labels, rows and ids are notified by `changed` alone, so agentChanged would not refresh
  // them.
  Q_EMIT changed();
}

QString AgentModelMenus::modelLabel() const {
  if (!agent_) return {};
  return composer::agentModelName(agent_->selectedModel(), agent_->availableModelOptions());
}

QVariantList AgentModelMenus::modelItems() const {
  if (!agent_) return {};
  return composer::toVariantList(composer::agentModelItems(agent_->availableModelOptions()));
}

QString AgentModelMenus::selectedModel() const { return agent_ ? agent_->selectedModel() : QString(); }

// Unlike modelLabel, this does not return early without an agent: the empty id goes through the
// same lookup and its fallback.
QString AgentModelMenus::thinkingLabel() const { return composer::thinkingLevelName(thinkingLevel()); }

// Needs no agent, since the rows come from the fixed table; that is why the property can be
// CONSTANT.
QVariantList AgentModelMenus::thinkingItems() const { return composer::toVariantList(composer::thinkingItems()); }

QString AgentModelMenus::thinkingLevel() const { return agent_ ? agent_->thinkingLevel() : QString(); }

void AgentModelMenus::selectModel(const QString& id) {
  if (agent_) agent_->setSelectedModel(id);
}

void AgentModelMenus::selectThinkingLevel(const QString& id) {
  if (agent_) agent_->setThinkingLevel(id);
}

}  // namespace zorva
