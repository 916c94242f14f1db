#pragma once

// Finding the items of a loaded view by object name, for the view tests.
#include <QQuickItem>
#include <QString>

namespace zorva::test {

inline QQuickItem* findItem(QQuickItem* from, const QString& name) {
  if (from->objectName() == name) return from;
  for (QQuickItem* child : from->childItems())
    if (auto* found = findItem(child, name)) return found;
  return nullptr;
}

}  // namespace zorva::test
