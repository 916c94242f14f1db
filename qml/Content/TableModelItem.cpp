/*
 * Feeds a table model from the source row's block, leaving the block alone when there is no value.
 */
#include "TableModelItem.h"

namespace zorva::ui {

TableModelItem::TableModelItem(QObject* parent) : TableModel(parent), source_(new RowSource(this)) {
  connect(source_, &RowSource::changed, this, [this] {
    if (const std::optional<QVariant> block = source_->value("block")) setBlock(*block);
  });
}

}  // namespace zorva::ui
