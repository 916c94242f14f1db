/*
 * Presents the chat's extra models as a flat list of rows with an on/off state. The models are
 * read once at construction, while the states are compared again on each modelsChanged from the
 * chat. A toggle goes to the chat and reaches the rows through that signal, so the chat's set
 * stays the one source of truth.
 */
#include "settingsviewmodel/ModelsSettingsModel.h"

#include "chatviewmodel/ChatViewModel.h"
#include "settingsviewmodel/SettingsRules.h"

namespace zorva {

ModelsSettingsModel::ModelsSettingsModel(ChatViewModel& chat, QObject* parent)
    : QAbstractListModel(parent), chat_(&chat), models_(chat.extraModelsForSettings()) {
  // enabled_ runs parallel to models_: the same index means the same model in both.
  for (const auto& model : models_) enabled_.append(chat.isExtraModelEnabled(model.id));
  connect(&chat, &ChatViewModel::modelsChanged, this, &ModelsSettingsModel::enabledSetChanged);
}

void ModelsSettingsModel::toggle(const QString& id) {
  // enabled_ is not written here; enabledSetChanged does that once the chat reports the change.
  if (chat_) chat_->toggleExtraModel(id);
}

void ModelsSettingsModel::enabledSetChanged() {
  if (!chat_) return;
  for (qsizetype i = 0; i < models_.size(); ++i) {
    const bool on = chat_->isExtraModelEnabled(models_.at(i).id);
    // Only rows that differ are announced: going from on, off, on to on, on, on signals row 1
    // alone.
    if (on == enabled_.at(i)) continue;
    enabled_[i] = on;
    Q_EMIT dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)), {EnabledRole});
  }
}

int ModelsSettingsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(models_.size());
}

QVariant ModelsSettingsModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const ModelInfo& m = models_.at(index.row());
  switch (role) {
    case IdRole: return m.id;
    case Qt::DisplayRole:
    case NameRole: return m.name;
    case DescriptionRole: return m.description;
    case IconNameRole: return m.iconName;
    case IconDrawingRole: return settingsrules::modelIconDrawing(m.id);
    // The OpenAI and Grok marks take the text colour; the others keep their own.
    case IconTintedRole: {
      const QString drawing = settingsrules::modelIconDrawing(m.id);
      // An id without a known drawing gives an empty name, which is neither of these two, so it
      // counts as tinted.
      return drawing != QLatin1String("model-claude") && drawing != QLatin1String("model-gemini");
    }
    case EnabledRole: return enabled_.at(index.row());
    default: return {};
  }
}

QHash<int, QByteArray> ModelsSettingsModel::roleNames() const {
  return {{IdRole, "modelId"},         {NameRole, "name"},         {DescriptionRole, "description"},
          {IconNameRole, "iconName"},  {IconDrawingRole, "iconDrawing"}, {IconTintedRole, "iconTinted"},
          {EnabledRole, "isOn"}};
}

}  // namespace zorva
