#pragma once

#include "RowSource.h"
#include "content/TableModel.h"

#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// The rows of one table, as its view creates them; its block given, or the
// "block" role of the source row.
class TableModelItem : public zorva::content::TableModel {
  Q_OBJECT
  QML_NAMED_ELEMENT(MarkdownTableModel)
  Q_PROPERTY(zorva::ui::RowSource* source READ source CONSTANT)
 public:
  explicit TableModelItem(QObject* parent = nullptr);
  RowSource* source() const { return source_; }

 private:
  RowSource* source_;
};

}  // namespace zorva::ui
