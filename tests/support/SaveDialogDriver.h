#pragma once

// Driving the app's save dialog by keyboard alone, as the save paths' tests do.

#include "support/QuickTestSupport.h"

#include <optional>

namespace zorva::test {

// With the save dialog just opened over a folder holding one subfolder:
// waits for the name field to hold the keyboard, enters the subfolder by its
// row, goes back to the name, types `name` over it and presses Return.
// Returns the name the dialog proposed, or nothing when a step did not come.
inline std::optional<QString> saveIntoTheSubfolder(QQuickWindow* window, const QString& name) {
  QQuickItem* nameField = nullptr;
  if (!spinUntil([&] {
        nameField = findInWindow(window, QStringLiteral("fileNameTextField"));
        return nameField && window->activeFocusItem() == nameField;
      }))
    return std::nullopt;
  const QString proposed = nameField->property("text").toString();
  QQuickItem* files = findInWindow(window, QStringLiteral("saveDialogFiles"));
  if (!files || !spinUntil([&] { return files->property("count").toInt() == 1; })) return std::nullopt;
  QTest::keyClick(window, Qt::Key_Down);
  QTest::keyClick(window, Qt::Key_Return);
  if (!spinUntil([&] { return files->property("count").toInt() == 0; })) return std::nullopt;
  QTest::keyClick(window, Qt::Key_Tab);
  if (window->activeFocusItem() != nameField) return std::nullopt;
  QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
  typeText(window, name);
  QTest::keyClick(window, Qt::Key_Return);
  return proposed;
}

}  // namespace zorva::test
