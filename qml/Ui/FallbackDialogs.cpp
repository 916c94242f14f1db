#include "FallbackDialogs.h"

#include <QMetaProperty>

namespace zorva::ui {

void FallbackDialogs::holdWindow(QWindow* window) const {
  if (!window) return;
  // Qt parents its drawn dialog to the window it opens in; found by its
  // class, as Qt offers no handle on it. Popups the app declares in a window
  // are children of it too, and are left as they are.
  for (QObject* child : window->children()) {
    if (!child->inherits("QQuickFileDialogImpl") && !child->inherits("QQuickFolderDialogImpl")) continue;
    child->setProperty("modal", true);
    const QMetaProperty policy = child->metaObject()->property(child->metaObject()->indexOfProperty("closePolicy"));
    policy.write(child, policy.enumerator().keysToValue("CloseOnEscape"));
  }
}

}  // namespace zorva::ui
