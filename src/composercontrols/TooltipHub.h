#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <optional>

namespace zorva {

// A control's request for the composer's one tooltip: its text, an optional
// ready-made shortcut label, and the top centre of the control in the bar's
// coordinates.
struct TooltipInfo {
  QString text;
  std::optional<QString> shortcut;
  QPointF anchor;
  bool operator==(const TooltipInfo&) const = default;
};

// Where the bar's controls publish their tooltip requests and the bar reads
// the one to show. Requests combine in publication order: a later present
// request replaces what came before, an absent one leaves it unchanged; so
// the bar shows the hovered control's request, and nothing when none is hovered.
class TooltipHub : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool visible READ visible NOTIFY currentChanged)
  Q_PROPERTY(QString text READ text NOTIFY currentChanged)
  Q_PROPERTY(QString shortcut READ shortcut NOTIFY currentChanged)
  Q_PROPERTY(QPointF anchor READ anchor NOTIFY currentChanged)
  // The item whose coordinates the anchors are given in (the bar's container).
  Q_PROPERTY(QObject* space READ space WRITE setSpace NOTIFY spaceChanged)
 public:
  explicit TooltipHub(QObject* parent = nullptr);

  // The rule of combining: the last present value wins.
  static std::optional<TooltipInfo> combine(const QList<std::optional<TooltipInfo>>& values);

  // `source`'s request: present while it is hovered, absent otherwise. A
  // destroyed source withdraws its request. An empty `shortcut` means none.
  Q_INVOKABLE void publish(QObject* source, const QString& text, const QString& shortcut, QPointF anchor);
  Q_INVOKABLE void withdraw(QObject* source);

  std::optional<TooltipInfo> current() const { return current_; }
  bool visible() const { return current_.has_value(); }
  QString text() const { return current_ ? current_->text : QString(); }
  QString shortcut() const { return current_ ? current_->shortcut.value_or(QString()) : QString(); }
  QPointF anchor() const { return current_ ? current_->anchor : QPointF(); }
  QObject* space() const { return space_; }
  void setSpace(QObject* space) {
    if (space_ == space) return;
    space_ = space;
    Q_EMIT spaceChanged();
  }

 Q_SIGNALS:
  void currentChanged();
  void spaceChanged();

 private:
  struct Entry {
    QObject* source;
    std::optional<TooltipInfo> value;
    QMetaObject::Connection watch;
  };
  void set(QObject* source, std::optional<TooltipInfo> value);
  void update();

  QList<Entry> entries_;
  std::optional<TooltipInfo> current_;
  QPointer<QObject> space_;
};

}  // namespace zorva
