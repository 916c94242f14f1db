/*
 * Builds the model selector's rows as nested variant lists and carries out the choice made there.
 * The catalogue is grouped by provider, each model gets an icon by its id, and the controller
 * flattens both into maps together with the selection mark. Choosing or dismissing works through
 * the view model, which also holds the flag that shows the sheet.
 */
#include "composercontrols/ModelSelector.h"

#include "chatviewmodel/ChatViewModel.h"

#include <QVariantMap>

namespace zorva {

namespace modelpicker {

QList<ModelGroup> groupModels(const QList<ModelInfo>& catalogue) {
  QList<ModelGroup> groups;
  for (const ModelInfo& model : catalogue) {
    const ModelProvider provider = models::provider(model.id);
    bool known = false;
    // A provider's group is filled completely when its first model is met, so later ones are
    // skipped. With providers A, B, A, the first model opens group A with models 1 and 3, the
    // second opens B, and the third adds nothing.
    for (const ModelGroup& group : groups) known = known || group.provider == provider;
    if (known) continue;
    ModelGroup group{provider, {}};
    for (const ModelInfo& other : catalogue)
      if (models::provider(other.id) == provider) group.models << other;
    groups << group;
  }
  return groups;
}

ModelIcon modelIcon(const QString& id, const QString& iconName) {
  if (id == QLatin1String("aiplus")) return {QString(), QStringLiteral("sparkles"), true};
  if (id.startsWith(QLatin1String("gpt"))) return {QStringLiteral("model-openai"), QString(), true};
  if (id.startsWith(QLatin1String("claude"))) return {QStringLiteral("model-claude"), QString(), false};
  if (id.startsWith(QLatin1String("gemini"))) return {QStringLiteral("model-gemini"), QString(), false};
  // This test matches anywhere in the id, so its place after the prefixes matters: "gpt-grok"
  // would get the OpenAI drawing.
  if (id.contains(QLatin1String("grok"))) return {QStringLiteral("model-grok"), QString(), true};
  return {QString(), iconName, true};
}

}  // namespace modelpicker

ModelSelectorController::ModelSelectorController(QObject* parent) : ChatModelSource(parent) {
  // The selection mark is part of the rows, so a change of selection alone must also announce new
  // groups.
  connect(this, &ChatModelSource::modelChoiceChanged, this, &ModelSelectorController::groupsChanged);
}

QVariantList ModelSelectorController::groups() const {
  if (!viewModel()) return {};
  const QString selected = viewModel()->selectedModel();
  QVariantList list;
  for (const modelpicker::ModelGroup& group : modelpicker::groupModels(viewModel()->allModelsForSelector())) {
    QVariantList rows;
    for (const ModelInfo& model : group.models) {
      const modelpicker::ModelIcon icon = modelpicker::modelIcon(model.id, model.iconName);
      rows << QVariantMap{{QStringLiteral("id"), model.id},
                          {QStringLiteral("name"), model.name},
                          {QStringLiteral("iconName"), model.iconName},
                          {QStringLiteral("iconDrawing"), icon.drawing},
                          {QStringLiteral("iconSymbol"), icon.symbol},
                          {QStringLiteral("iconTinted"), icon.tinted},
                          {QStringLiteral("isSelected"), model.id == selected}};
    }
    // The automatic choice still carries a title but is flagged to show no header.
    list << QVariantMap{{QStringLiteral("title"), toJsonText(group.provider)},
                        {QStringLiteral("showsHeader"), group.provider != ModelProvider::autoChoice},
                        {QStringLiteral("models"), rows}};
  }
  return list;
}

void ModelSelectorController::choose(const QString& id) {
  ChatViewModel* vm = viewModel();
  if (!vm) return;
  // The comparison needs the old selection, so it comes before setSelectedModel. Choosing the
  // current model again keeps the open chat.
  if (vm->hasActiveChat() && id != vm->selectedModel()) vm->createChat();
  vm->setSelectedModel(id);
  dismiss();
}

void ModelSelectorController::dismiss() {
  if (ChatViewModel* vm = viewModel()) vm->setShowingModelSelector(false);
}

}  // namespace zorva
