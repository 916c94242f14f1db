/*
 * Slices one text run or block into list rows. The block comes from the setter or, when a source
 * model is set, from the source row's block role; either way it is stored and update runs the
 * slicer, then passes the first changed slice on to the base class.
 */
#include "TextSlicesModel.h"

#include "content/Blocks.h"
#include "content/MessageContentModel.h"

namespace zorva::ui {

using namespace zorva::content;

void TextSlicesModel::setBlock(const QVariant& block) {
  if (source()->model()) return;  // the model's row is read instead
  block_ = block;
  Q_EMIT blockChanged();
  update();
}

void TextSlicesModel::setStreaming(bool streaming) {
  if (streaming == streaming_) return;
  streaming_ = streaming;
  Q_EMIT streamingChanged();
  update();
}

void TextSlicesModel::setWidth(double width) {
  if (width == width_) return;
  width_ = width;
  Q_EMIT widthChanged();
  update();
}

void TextSlicesModel::readSource() {
  if (const std::optional<QVariant> block = source()->value("block")) {
    block_ = *block;
    update();
  }
}

// At once: the text items exist as soon as the run is given.
void TextSlicesModel::update() {
  QList<Block> blocks;
  if (block_.canConvert<TextRun>())
    blocks = block_.value<TextRun>().blocks;
  else if (block_.canConvert<Block>())
    blocks.append(block_.value<Block>());
  // The slicer goes first because the row signals make views call data, which reads the new
  // slices. A value that is neither a run nor a block arrives here as an empty list.
  const qsizetype first = slicer_.update(blocks, streaming_, width_);
  showSlices(first, int(slicer_.slices().size()));
}

QVariant TextSlicesModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const TextSlice& slice = slicer_.slices().at(index.row());
  switch (role) {
    case SliceRole: return QVariant::fromValue(slice);
    case JoinBeforeRole: return slice.joinBefore;
    case GapAboveRole: return slice.gapAbove();
    default: return {};
  }
}

QHash<int, QByteArray> TextSlicesModel::roleNames() const { return {{SliceRole, "slice"}, {JoinBeforeRole, "joinBefore"}, {GapAboveRole, "gapAbove"}}; }

}  // namespace zorva::ui
