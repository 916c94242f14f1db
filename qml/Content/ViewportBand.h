#pragma once

#include <QList>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <limits>

#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// The stretch of an item that the scrolling view around it shows, with a
// margin, in the item's own coordinates and in whole steps, so that it
// changes seldom while the view follows a growing answer. A long answer's
// blocks outside it are hidden: each frame then walks and draws only the
// blocks near the viewport. Without a scrolling view around the item, the
// band is endless.
class ViewportBand : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
  Q_PROPERTY(double top READ top NOTIFY bandChanged)
  Q_PROPERTY(double bottom READ bottom NOTIFY bandChanged)
  // The margin and the step in pixels: smaller where what is kept near the
  // view is costly to keep (a table's rows of text items).
  Q_PROPERTY(double step READ step WRITE setStep NOTIFY stepChanged)
 public:
  using QObject::QObject;
  QQuickItem* target() const { return target_; }
  void setTarget(QQuickItem* target);
  double step() const { return step_; }
  void setStep(double step);
  double top() const { return top_; }
  double bottom() const { return bottom_; }

 Q_SIGNALS:
  void targetChanged();
  void bandChanged();
  void stepChanged();

 private Q_SLOTS:
  void update();

 private:
  void findView();

  QPointer<QQuickItem> target_;
  QPointer<QQuickItem> view_;
  QMetaProperty viewDirection_;
  QList<QMetaObject::Connection> viewConnections_;
  double step_ = 1000;
  double top_ = -std::numeric_limits<double>::infinity();
  double bottom_ = std::numeric_limits<double>::infinity();
};

}  // namespace zorva::ui
