#pragma once

#include "RowSource.h"

#include <QAbstractListModel>

#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// Rows of the slices of a text for the text items that show it: after a
// change, the rows from the first slice that changed are told so, and rows
// are appended or removed at the end.
// What they slice may be a role of the source row.
class SliceRows : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(zorva::ui::RowSource* source READ source CONSTANT)
 public:
  // A code slice has no space above it.
  enum Role { SliceRole = Qt::UserRole + 1, JoinBeforeRole, GapAboveRole };
  explicit SliceRows(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }
  RowSource* source() const { return source_; }

 protected:
  void showSlices(qsizetype firstChanged, int count);
  // The source row changed.
  virtual void readSource() = 0;

 private:
  int count_ = 0;
  RowSource* source_;
};

}  // namespace zorva::ui
