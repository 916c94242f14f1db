#pragma once

// What reaches the screen beneath an overlay, for the tests that a sheet,
// viewer, menu or card takes the pointer over its whole area: a counting item
// put beneath it, and the pointer's moves, clicks and wheel turns at points of
// that area. The item counts through a MouseArea and through pointer handlers
// above it (tap, hover, wheel), since a handler is reached where a MouseArea
// is not: a handler that only watches (a TapHandler's passive grab) lets the
// press go on to what lies below.

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace zorva::test {

class PointerProbe {
 public:
  struct Counts {
    int presses = 0;
    int releases = 0;
    int taps = 0;
    int wheels = 0;
    int hovers = 0;
    // Each kind of event reached it (the positive control).
    bool everyKind() const { return presses + taps > 0 && releases + taps > 0 && wheels > 0 && hovers > 0; }
    bool none() const { return presses + releases + taps + wheels + hovers == 0; }
    QString text() const {
      return QStringLiteral("presses %1, releases %2, taps %3, wheels %4, hovers %5")
          .arg(presses)
          .arg(releases)
          .arg(taps)
          .arg(wheels)
          .arg(hovers);
    }
  };

  // Just below `overlay` among its siblings, over its area: for an overlay
  // that is an item of the screen (the image viewer, a card).
  static std::unique_ptr<PointerProbe> beneath(QQuickItem* overlay) {
    if (!overlay || !overlay->parentItem()) return nullptr;
    auto probe = make(overlay->parentItem(), overlay->window());
    if (!probe) return nullptr;
    probe->item_->setZ(overlay->z());
    probe->item_->stackBefore(overlay);
    probe->cover(overlay);
    return probe;
  }
  // On top of the window's content, just under the layer popups open in
  // (the parent of `popupItem`), over `area` (the popup's item by default):
  // for a sheet, menu or pop-up.
  static std::unique_ptr<PointerProbe> underPopup(QQuickItem* popupItem, QQuickItem* area = nullptr) {
    QQuickItem* layer = popupItem ? popupItem->parentItem() : nullptr;
    if (!layer || !layer->parentItem()) return nullptr;
    auto probe = make(layer->parentItem(), layer->window());
    if (!probe) return nullptr;
    probe->item_->setZ(layer->z());
    probe->item_->stackBefore(layer);
    probe->cover(area ? area : popupItem);
    return probe;
  }

  ~PointerProbe() { delete item_.data(); }

  Counts counts() const {
    Counts c;
    if (!item_) return c;
    c.presses = item_->property("presses").toInt();
    c.releases = item_->property("releases").toInt();
    c.taps = item_->property("taps").toInt();
    c.wheels = item_->property("wheels").toInt();
    c.hovers = item_->property("hovers").toInt();
    return c;
  }
  void reset() {
    for (const char* name : {"presses", "releases", "taps", "wheels", "hovers"}) item_->setProperty(name, 0);
  }

 private:
  static std::unique_ptr<PointerProbe> make(QQuickItem* parent, QQuickWindow* window) {
    QQmlEngine* engine = qmlEngine(parent);
    if (!engine) engine = qmlEngine(window);
    if (!engine) return nullptr;
    QQmlComponent component(engine);
    component.setData(R"(
import QtQuick
Item {
    id: probe
    property int presses: 0
    property int releases: 0
    property int taps: 0
    property int wheels: 0
    property int hovers: 0
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onPressed: probe.presses++
        onReleased: probe.releases++
        onWheel: (wheel) => probe.wheels++
        onPositionChanged: probe.hovers++
        // Holds the press, so what lies beneath the probe (a grid cell that
        // would open the viewer again) stays out of the count's way.
        TapHandler {
            acceptedButtons: Qt.AllButtons
            gesturePolicy: TapHandler.WithinBounds
            grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        }
    }
    Item {
        anchors.fill: parent
        TapHandler { acceptedButtons: Qt.AllButtons; onTapped: probe.taps++ }
        HoverHandler { onPointChanged: if (hovered) probe.hovers++ }
    }
}
)",
                      QUrl(QStringLiteral("qrc:/PointerProbe.qml")));
    auto* item = qobject_cast<QQuickItem*>(component.create(qmlContext(parent) ? qmlContext(parent) : engine->rootContext()));
    if (!item) {
      qWarning() << component.errorString();
      return nullptr;
    }
    std::unique_ptr<PointerProbe> probe(new PointerProbe);
    probe->item_ = item;
    item->setParentItem(parent);
    return probe;
  }
  void cover(QQuickItem* overlay) {
    const QRectF scene = overlay->mapRectToScene(QRectF(0, 0, overlay->width(), overlay->height()));
    const QRectF local = item_->parentItem()->mapRectFromScene(scene);
    item_->setPosition(local.topLeft());
    item_->setSize(local.size());
  }
  PointerProbe() = default;
  QPointer<QQuickItem> item_;
};

// Points of `item`'s area: its middle and a point `inset` in from each corner.
inline QList<QPointF> pointsOf(QQuickItem* item, qreal inset = 6) {
  const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  return {r.center(), r.topLeft() + QPointF(inset, inset), r.topRight() + QPointF(-inset, inset),
          r.bottomLeft() + QPointF(inset, -inset), r.bottomRight() + QPointF(-inset, -inset)};
}

// The pointer comes to each point, moves on it, clicks with the left button
// (unless `click` is false: a point over the overlay's own rows, which a
// click would choose) and turns the wheel a notch each way.
inline void pointAt(QQuickWindow* window, const QList<QPointF>& points, bool click = true) {
  for (const QPointF& p : points) {
    const QPoint at = p.toPoint();
    QTest::mouseMove(window, at - QPoint(1, 1));
    QTest::mouseMove(window, at);
    if (click) QTest::mouseClick(window, Qt::LeftButton, {}, at);
    for (int notch : {-120, 120}) {
      QWheelEvent wheel(p, window->mapToGlobal(p), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QGuiApplication::sendEvent(window, &wheel);
    }
  }
}

}  // namespace zorva::test
