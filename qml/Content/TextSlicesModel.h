#pragma once

#include "SliceRows.h"
#include "content/TextRunSlicer.h"

#include <QVariant>

#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// The slices of a run of text (or of one text block) for the text items
// that show it, one row per slice ("slice", "joinBefore", "gapAbove").
// (The base is named in full: Qt 6.4's QML type registration finds a
// base class only by its qualified name.)
class TextSlicesModel : public zorva::ui::SliceRows {
  Q_OBJECT
  QML_NAMED_ELEMENT(TextSlices)
  Q_PROPERTY(QVariant block READ block WRITE setBlock NOTIFY blockChanged)
  Q_PROPERTY(bool streaming READ streaming WRITE setStreaming NOTIFY streamingChanged)
  // The width the text items lay their text out at: a long block is cut where its lines start.
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
 public:
  using SliceRows::SliceRows;
  QVariant block() const { return block_; }
  void setBlock(const QVariant& block);
  bool streaming() const { return streaming_; }
  void setStreaming(bool streaming);
  double width() const { return width_; }
  void setWidth(double width);
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void blockChanged();
  void streamingChanged();
  void widthChanged();

 private:
  void update();
  void readSource() override;  // its "block" role

  QVariant block_;
  bool streaming_ = false;
  double width_ = 0;
  zorva::content::TextRunSlicer slicer_;
};

}  // namespace zorva::ui
