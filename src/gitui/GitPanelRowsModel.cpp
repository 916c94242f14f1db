/*
 * Serves one flat list of rows to a view and changes it a section at a time. setSection is where
 * rows are written: it finds the section's place from the sizes of those before it, matches old
 * and new rows by key from both ends, and reports only the removed, inserted and altered ones.
 * sizes_ holds one count per Section value, in enum order, and the counts must add up to the
 * length of rows_, or later sections would be cut at the wrong place.
 */
#include "gitui/GitPanelRowsModel.h"

namespace zorva {

int GitPanelRowsModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row, and rows of a flat list have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant GitPanelRowsModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const gitrows::Row& r = rows_.at(index.row());
  switch (role) {
    case KindRole: return static_cast<int>(r.kind);
    case KeyRole: return r.key;
    case Qt::DisplayRole:
    case TitleRole: return r.title;
    case DetailRole: return r.detail;
    case IconRole: return r.icon;
    case LetterRole: return r.letter;
    case ColorRole: return r.color;
    case AuthorRole: return r.author;
    case DateRole: return r.date;
    case BadgeRole: return r.badge;
    case HasBadgeRole: return r.hasBadge;
    case StagedRole: return r.staged;
    case CurrentRole: return r.current;
    case RemoteRole: return r.remote;
    case ExpandedRole: return r.expanded;
    case FirstRole: return r.first;
    case LastRole: return r.last;
    case HasWebLinkRole: return r.hasWebLink;
    case CountRole: return r.count;
    case DetailsRole: return r.details;
    default: return {};
  }
}

QHash<int, QByteArray> GitPanelRowsModel::roleNames() const {
  return {{KindRole, "kind"},       {KeyRole, "key"},           {TitleRole, "title"},
          {DetailRole, "detail"},   {IconRole, "icon"},         {LetterRole, "letter"},
          {ColorRole, "rowColor"},  {AuthorRole, "author"},     {DateRole, "date"},
          {BadgeRole, "badge"},     {HasBadgeRole, "hasBadge"}, {StagedRole, "staged"},
          {CurrentRole, "current"}, {RemoteRole, "remote"},     {ExpandedRole, "expanded"},
          {FirstRole, "first"},     {LastRole, "last"},         {HasWebLinkRole, "hasWebLink"},
          {CountRole, "count"},     {DetailsRole, "details"}};
}

// The pointer leads into rows_, so it must not be kept across a setSection call, which may move or
// remove the row.
const gitrows::Row* GitPanelRowsModel::find(const QString& key) const {
  for (const gitrows::Row& r : rows_)
    if (r.key == key) return &r;
  return nullptr;
}

int GitPanelRowsModel::indexOf(const QString& key) const {
  for (qsizetype i = 0; i < rows_.size(); ++i)
    if (rows_.at(i).key == key) return static_cast<int>(i);
  return -1;
}

void GitPanelRowsModel::setSection(Section section, const QList<gitrows::Row>& rows) {
  const int which = static_cast<int>(section);
  int start = 0;
  // With sizes 1, 4, 1, 6, 1 the graph section starts at 1 + 4 + 1 = 6.
  for (int i = 0; i < which; ++i) start += sizes_[i];
  const int oldCount = sizes_[which];
  const int newCount = static_cast<int>(rows.size());
  const int before = count();

  // The rows that kept their key at both ends stay; the middle is replaced.
  int head = 0;
  while (head < oldCount && head < newCount && rows_.at(start + head).key == rows.at(head).key) ++head;
  // Limited to what head left over, so no row is matched twice. Old keys A B C against new keys A
  // X C give head 1 and tail 1: B is removed and X inserted.
  int tail = 0;
  while (tail < oldCount - head && tail < newCount - head &&
         rows_.at(start + oldCount - 1 - tail).key == rows.at(newCount - 1 - tail).key)
    ++tail;

  const int removeCount = oldCount - head - tail;
  if (removeCount > 0) {
    beginRemoveRows({}, start + head, start + head + removeCount - 1);
    rows_.remove(start + head, removeCount);
    endRemoveRows();
  }
  const int insertCount = newCount - head - tail;
  if (insertCount > 0) {
    beginInsertRows({}, start + head, start + head + insertCount - 1);
    rows_.insert(start + head, insertCount, gitrows::Row{});
    // Filled before endInsertRows, since a view may read the new rows as soon as that call
    // announces them.
    for (int i = 0; i < insertCount; ++i) rows_[start + head + i] = rows.at(head + i);
    endInsertRows();
  }
  sizes_[which] = newCount;
  // Kept rows may show something else now: each changed one is told alone.
  auto update = [&](int at, const gitrows::Row& value) {
    if (rows_.at(at) == value) return;
    rows_[at] = value;
    Q_EMIT dataChanged(index(at), index(at));
  };
  for (int i = 0; i < head; ++i) update(start + i, rows.at(i));
  for (int i = 0; i < tail; ++i) update(start + newCount - tail + i, rows.at(newCount - tail + i));
  if (before != count()) Q_EMIT countChanged();
}

}  // namespace zorva
