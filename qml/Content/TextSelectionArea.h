#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// A column of text items that selects as one text: a drag that starts in
// one of them and goes on into others selects the text between, across the
// items; selecting all and copying take in every item, joined as each
// item's "joinBefore" says.
class TextSelectionArea : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString selectedText READ selectedText)
 public:
  explicit TextSelectionArea(QQuickItem* parent = nullptr);
  QString selectedText() const;
  Q_INVOKABLE void selectAll();

 protected:
  bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;

 private:
  QList<QQuickItem*> pieces() const;
  void extendTo(const QPointF& scenePoint);

  QPointer<QQuickItem> anchor_;
};

}  // namespace zorva::ui
