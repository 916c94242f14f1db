#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// Small helpers the content views call.
class ContentTools : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  // Replaces the clipboard's content with the plain text.
  Q_INVOKABLE void copyText(const QString& text) const;
  // The pieces of a paragraph with inline formulas, in order: {isLatex,
  // content, and for a text piece `block`, a paragraph of its own to fill a
  // text item with}. Anything but a paragraph has none.
  Q_INVOKABLE QVariantList inlineParts(const QVariant& block) const;
};

}  // namespace zorva::ui
