/*
 * Both entry points end in set(), which keeps one entry per source in publication order, then has
 * update() recompute the winner and signal only a real change.
 */
#include "composercontrols/TooltipHub.h"

namespace zorva {

TooltipHub::TooltipHub(QObject* parent) : QObject(parent) {}

std::optional<TooltipInfo> TooltipHub::combine(const QList<std::optional<TooltipInfo>>& values) {
  std::optional<TooltipInfo> result;
  for (const auto& value : values)
    if (value) result = value;
  return result;
}

void TooltipHub::publish(QObject* source, const QString& text, const QString& shortcut, QPointF anchor) {
  set(source, TooltipInfo{text, shortcut.isEmpty() ? std::nullopt : std::optional<QString>(shortcut), anchor});
}

void TooltipHub::withdraw(QObject* source) { set(source, std::nullopt); }

void TooltipHub::set(QObject* source, std::optional<TooltipInfo> value) {
  if (!source) return;
  for (qsizetype i = 0; i < entries_.size(); ++i) {
    if (entries_[i].source != source) continue;
    // Dropping the old watch with the entry leaves one destroyed connection per source, however
    // often it publishes. The append below then moves a republishing source to the end.
    disconnect(entries_[i].watch);
    entries_.removeAt(i);
    break;
  }
  if (value) {
    // A newly hovered control's request comes last, so it wins.
    auto watch = connect(source, &QObject::destroyed, this, [this, source] { set(source, std::nullopt); });
    entries_.append({source, value, watch});
  }
  update();
}

void TooltipHub::update() {
  QList<std::optional<TooltipInfo>> values;
  for (const Entry& entry : entries_) values << entry.value;
  const std::optional<TooltipInfo> next = combine(values);
  // Compares text, shortcut and anchor, so repeating an identical request emits nothing. current_
  // is set before the signal, so handlers read the new value.
  if (next == current_) return;
  current_ = next;
  Q_EMIT currentChanged();
}

}  // namespace zorva
