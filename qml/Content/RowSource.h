#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <optional>

#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// One row of a model whose values a C++ object reads as the row changes
// (its owner's "source" group: model, row): a growing block then never
// passes through the script engine, where each beat's copy of it would stay
// until the engine's next collection.
class RowSource : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QAbstractItemModel* model READ model WRITE setModel NOTIFY moved)
  Q_PROPERTY(int row READ row WRITE setRow NOTIFY moved)
 public:
  using QObject::QObject;
  QAbstractItemModel* model() const { return model_; }
  void setModel(QAbstractItemModel* model);
  int row() const { return row_; }
  void setRow(int row);
  // The row's value of the role, when there is one.
  std::optional<QVariant> value(const char* role) const;

 Q_SIGNALS:
  void moved();
  // The row's values may differ: read them again.
  void changed();

 private:
  QPointer<QAbstractItemModel> model_;
  int row_ = -1;
};

}  // namespace zorva::ui
