#pragma once

#include "chatviewmodel/ModelCatalogue.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace zorva {

class ChatViewModel;

// "Нейросети": the optional chat models, each with its icon and whether it is
// on. Flipping a row toggles the model in the chat view model's stored set;
// the rows follow that set, whoever changes it.
class ModelsSettingsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count CONSTANT)
 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, DescriptionRole, IconNameRole, IconDrawingRole, IconTintedRole, EnabledRole };

  explicit ModelsSettingsModel(ChatViewModel& chat, QObject* parent = nullptr);

  int count() const { return static_cast<int>(models_.size()); }
  Q_INVOKABLE void toggle(const QString& id);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  void enabledSetChanged();

  QPointer<ChatViewModel> chat_;
  QList<ModelInfo> models_;
  QList<bool> enabled_;
};

}  // namespace zorva
