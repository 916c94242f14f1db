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
  if (id.contains(QLatin1String("grok"))) return {QStringLiteral("model-grok"), QString(), true};
  return {QString(), iconName, true};
}

}  // namespace modelpicker

ModelSelectorController::ModelSelectorController(QObject* parent) : QObject(parent) {}

QObject* ModelSelectorController::viewModelObject() const { return viewModel_.data(); }

void ModelSelectorController::setViewModelObject(QObject* object) { setViewModel(qobject_cast<ChatViewModel*>(object)); }

void ModelSelectorController::setViewModel(ChatViewModel* viewModel) {
  if (viewModel_ == viewModel) return;
  if (viewModel_) disconnect(viewModel_, nullptr, this, nullptr);
  viewModel_ = viewModel;
  if (viewModel_) {
    connect(viewModel_, &ChatViewModel::selectedModelChanged, this, &ModelSelectorController::groupsChanged);
    connect(viewModel_, &ChatViewModel::modelsChanged, this, &ModelSelectorController::groupsChanged);
  }
  Q_EMIT viewModelChanged();
  Q_EMIT groupsChanged();
}

QVariantList ModelSelectorController::groups() const {
  if (!viewModel_) return {};
  const QString selected = viewModel_->selectedModel();
  QVariantList list;
  for (const modelpicker::ModelGroup& group : modelpicker::groupModels(viewModel_->allModelsForSelector())) {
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
    list << QVariantMap{{QStringLiteral("title"), toJsonText(group.provider)},
                        {QStringLiteral("showsHeader"), group.provider != ModelProvider::autoChoice},
                        {QStringLiteral("models"), rows}};
  }
  return list;
}

void ModelSelectorController::choose(const QString& id) {
  if (!viewModel_) return;
  if (viewModel_->hasActiveChat() && id != viewModel_->selectedModel()) viewModel_->createChat();
  viewModel_->setSelectedModel(id);
  dismiss();
}

void ModelSelectorController::dismiss() {
  if (viewModel_) viewModel_->setShowingModelSelector(false);
}

}  // namespace zorva
