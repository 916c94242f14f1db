/*
 * A flat list model that owns its rows as heap objects and identifies them by key. Whole-list and
 * section updates go through replaceRange, which keeps the rows whose keys match at either end and
 * reports only the middle as removed and inserted. Changes of look go through setRow, which stays
 * silent when nothing differs. Views thus keep their items and scroll position across most
 * rebuilds.
 */
#include "sidebar/SidebarRows.h"

#include <algorithm>

namespace zorva {

SidebarRowsModel::~SidebarRowsModel() { qDeleteAll(rows_); }

int SidebarRowsModel::rowCount(const QModelIndex& parent) const {
  // The list has no tree levels, so a valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SidebarRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const SidebarRow& r = *rows_.at(index.row());
  switch (role) {
    case KindRole: return QVariant::fromValue(static_cast<int>(r.kind));
    case KeyRole: return r.key;
    case IconRole: return r.icon;
    case Qt::DisplayRole:
    case TitleRole: return r.title;
    case SubtitleRole: return r.subtitle;
    case HasSubtitleRole: return r.hasSubtitle;
    case SelectedRole: return r.selected;
    case PinnedRole: return r.pinned;
    case CanTogglePinRole: return r.canTogglePin;
    case ExpandedRole: return r.expanded;
    case CanCloneRole: return r.canClone;
    case HeaderRole: return r.header;
    case MenuRole: return r.menu;
    default: return {};
  }
}

QHash<int, QByteArray> SidebarRowsModel::roleNames() const {
  return {{KindRole, "kind"},         {KeyRole, "key"},
          {IconRole, "icon"},         {TitleRole, "title"},
          {SubtitleRole, "subtitle"}, {HasSubtitleRole, "hasSubtitle"},
          {SelectedRole, "selected"}, {PinnedRole, "pinned"},
          {CanTogglePinRole, "canTogglePin"}, {ExpandedRole, "expanded"},
          {CanCloneRole, "canClone"}, {HeaderRole, "header"},
          {MenuRole, "menu"}};
}

QList<SidebarRow> SidebarRowsModel::rows() const {
  QList<SidebarRow> out;
  out.reserve(static_cast<qsizetype>(rows_.size()));
  for (const SidebarRow* r : rows_) out << *r;
  return out;
}

// A linear search that returns the first match. The pointer belongs to the model and dies when
// that row is removed; setRow overwrites the row in place.
const SidebarRow* SidebarRowsModel::find(const QString& key) const {
  for (const SidebarRow* r : rows_)
    if (r->key == key) return r;
  return nullptr;
}

void SidebarRowsModel::setRows(QList<SidebarRow> rows) { replaceRange(0, count(), rows); }

// Old keys a, b, c, d against new a, x, c, d give head 1 and tail 2, so b is removed and x
// inserted. The range must lie within the model; it is not checked here.
void SidebarRowsModel::replaceRange(int start, int oldCount, const QList<SidebarRow>& rows) {
  const int newCount = static_cast<int>(rows.size());
  const int before = count();
  // The rows that kept their key at both ends of the range stay; the middle is replaced.
  int head = 0;
  while (head < oldCount && head < newCount && rows_.at(start + head)->key == rows.at(head).key) ++head;
  int tail = 0;
  // Both bounds leave out the head, so no row is counted twice: a, a against a gives head 1, tail
  // 0 and one removal.
  while (tail < oldCount - head && tail < newCount - head &&
         rows_.at(start + oldCount - 1 - tail)->key == rows.at(newCount - 1 - tail).key)
    ++tail;

  const int removeCount = oldCount - head - tail;
  if (removeCount > 0) {
    beginRemoveRows({}, start + head, start + head + removeCount - 1);
    for (int i = 0; i < removeCount; ++i) delete rows_.at(start + head + i);
    rows_.remove(start + head, removeCount);
    endRemoveRows();
  }
  const int insertCount = newCount - head - tail;
  if (insertCount > 0) {
    beginInsertRows({}, start + head, start + head + insertCount - 1);
    QList<SidebarRow*> added;
    added.reserve(insertCount);
    for (int i = head; i < head + insertCount; ++i) added << new SidebarRow(rows.at(i));
    // Opens the gap in one step, shifting later rows once. The null pointers are filled before
    // endInsertRows lets views read them.
    rows_.insert(start + head, insertCount, nullptr);
    std::copy(added.cbegin(), added.cend(), rows_.begin() + start + head);
    endInsertRows();
  }
  // The kept rows may have changed their look.
  for (int i = 0; i < head; ++i) setRow(start + i, rows.at(i));
  // The tail has moved by now, so its positions are counted from the new size.
  for (int i = 0; i < tail; ++i) setRow(start + newCount - tail + i, rows.at(newCount - tail + i));
  if (before != count()) Q_EMIT countChanged();
}

void SidebarRowsModel::setRow(int row, const SidebarRow& value) {
  // An equal value emits nothing, which lets callers pass unchanged rows freely.
  if (row < 0 || row >= count() || *rows_.at(row) == value) return;
  *rows_[row] = value;
  Q_EMIT dataChanged(index(row), index(row));
}

void SidebarRowsModel::insertRow(int row, const SidebarRow& value) {
  // A position outside the list is moved to the nearest end, whereas removeRow ignores one.
  row = std::clamp(row, 0, count());
  beginInsertRows({}, row, row);
  rows_.insert(row, new SidebarRow(value));
  endInsertRows();
  Q_EMIT countChanged();
}

void SidebarRowsModel::removeRow(int row) {
  if (row < 0 || row >= count()) return;
  beginRemoveRows({}, row, row);
  delete rows_.takeAt(row);
  endRemoveRows();
  Q_EMIT countChanged();
}

}  // namespace zorva
