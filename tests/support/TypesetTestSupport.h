#pragma once

// Waiting for the formulas and diagrams of a window, typeset on its web page.

#include <QQuickItem>

#include "Typesetter.h"
#include "webpages/Typesetting.h"

namespace zorva::test {

// Whether every formula and diagram below `item` shows the picture of what it
// is asked to show now: typeset (or given up, showing its source), and not
// waiting for a picture at a width it has since taken.
inline bool typesetPicturesCurrent(QQuickItem* item) {
  if (auto* image = qobject_cast<TypesetImage*>(item)) {
    if (!image->typeset() && !image->failed()) return false;
    if (image->typeset() && !webpages::PictureStore::shared().find(image->job().key())) return false;
  }
  for (QQuickItem* child : item->childItems())
    if (!typesetPicturesCurrent(child)) return false;
  return true;
}

}  // namespace zorva::test
