#include "sidebar/SidebarRows.h"

namespace zorva {

int SidebarRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SidebarRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
  const SidebarRow& r = rows_.at(index.row());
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

const SidebarRow* SidebarRowsModel::find(const QString& key) const {
  for (const SidebarRow& r : rows_)
    if (r.key == key) return &r;
  return nullptr;
}

void SidebarRowsModel::setRows(QList<SidebarRow> rows) {
  if (rows == rows_) return;
  const int oldCount = static_cast<int>(rows_.size());
  // The rows that kept their key at both ends stay; the middle is replaced.
  int head = 0;
  while (head < oldCount && head < rows.size() && rows_.at(head).key == rows.at(head).key) ++head;
  int tail = 0;
  while (tail < oldCount - head && tail < rows.size() - head &&
         rows_.at(oldCount - 1 - tail).key == rows.at(rows.size() - 1 - tail).key)
    ++tail;

  const int removeLast = oldCount - tail - 1;
  if (removeLast >= head) {
    beginRemoveRows({}, head, removeLast);
    rows_.remove(head, removeLast - head + 1);
    endRemoveRows();
  }
  const int insertLast = static_cast<int>(rows.size()) - tail - 1;
  if (insertLast >= head) {
    beginInsertRows({}, head, insertLast);
    for (int i = head; i <= insertLast; ++i) rows_.insert(i, rows.at(i));
    endInsertRows();
  }
  // The kept rows may have changed their look.
  for (int i = 0; i < rows_.size(); ++i) {
    if (rows_.at(i) == rows.at(i)) continue;
    rows_[i] = rows.at(i);
    Q_EMIT dataChanged(index(i), index(i));
  }
  if (oldCount != rows_.size()) Q_EMIT countChanged();
}

}  // namespace zorva
