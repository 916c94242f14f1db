#pragma once

// Driving the app's save dialog by keyboard alone, as the save paths' tests do.

#include "platform/FileDialogPlaces.h"
#include "support/QuickTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

// Lays out in `folder` the subfolder "Снимки" and the file `fileName` holding
// `bytes`, and makes it the folder the save dialog opens in; false when it
// could not be written.
inline bool prepareSaveFolder(const QTemporaryDir& folder, const QString& fileName, const QByteArray& bytes) {
  if (!folder.isValid() || !QDir(folder.path()).mkdir(QStringLiteral("Снимки"))) return false;
  QFile file(folder.filePath(fileName));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
  file.close();
  FileDialogPlaces::shared().remember(QUrl::fromLocalFile(folder.path()), true);
  return true;
}

// With the save dialog just opened over a folder holding one subfolder and
// one file: clicks the file's row (its name goes into the name field), then
// double-clicks the folder's row (the folder is entered). Returns the window
// point of the file's row, or nothing when a step did not come.
inline std::optional<QPoint> clickTheSaveDialogsRows(QQuickWindow* window, const QString& fileName) {
  QQuickItem* files = nullptr;
  if (!spinUntil([&] {
        files = findInWindow(window, QStringLiteral("saveDialogFiles"));
        return files && files->isVisible() && files->property("count").toInt() == 2;
      }))
    return std::nullopt;
  polishWindow(window);
  const qreal rowHeight = 32;  // folders first
  const QPoint fileRow = files->mapToScene(QPointF(files->width() / 2, rowHeight * 1.5)).toPoint();
  QTest::mouseClick(window, Qt::LeftButton, {}, fileRow);
  QQuickItem* nameField = findInWindow(window, QStringLiteral("fileNameTextField"));
  if (!nameField || nameField->property("text").toString() != fileName) return std::nullopt;
  QTest::mouseDClick(window, Qt::LeftButton, {}, files->mapToScene(QPointF(files->width() / 2, rowHeight / 2)).toPoint());
  if (!spinUntil([&] { return files->property("count").toInt() == 0; })) return std::nullopt;
  return fileRow;
}

}  // namespace zorva::test
