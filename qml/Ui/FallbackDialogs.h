#pragma once

#include <QObject>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// Qt's own file and folder dialogs, drawn inside the window where the desktop
// offers none of its own, as the app needs them: Qt 6.4 opens them as
// popups that are not modal (the dialog's modality is not handed on), so a
// click beside one closed it and went on to what lay beneath.
class FallbackDialogs : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;

  // Makes Qt's file or folder dialog open in `window` now modal, closed by
  // Escape or its buttons only: the window beneath takes no click while it
  // is open. Nothing where the desktop's own dialog is shown instead (that
  // one is a window of its own, which Qt keeps modal itself).
  Q_INVOKABLE void holdWindow(QWindow* window) const;
};

}  // namespace zorva::ui
