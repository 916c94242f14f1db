#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

namespace zorva {

// One line of the sidebar as the view draws it.
struct SidebarRow {
  Q_GADGET
 public:
  enum class Kind {
    Nav,     // a navigation row: icon and title
    Header,  // a section header; `header` tells which buttons it carries
    Chat,    // a one-line row with the date on the right
    Item,    // a row with the pin control in front
    Folder,  // a folder header with hover buttons
    Empty,   // the text of an expanded folder without items
  };
  Q_ENUM(Kind)

  Kind kind = Kind::Chat;
  QString key;  // unique in the list; the actions name a row by it
  QString icon;
  QString title;
  QString subtitle;
  // The moment `subtitle` tells relative to now, for rows whose text moves
  // with time (an agent session's); invalid for the others.
  QDateTime date;
  bool hasSubtitle = false;
  bool selected = false;
  bool pinned = false;
  bool canTogglePin = false;
  bool expanded = false;
  bool canClone = false;
  QString header;  // "favorites", "projects", "chats" or "folders"
  // The context menu, in order: {text, icon, action, destructive} or {divider: true}.
  QVariantList menu;

  bool operator==(const SidebarRow&) const = default;
};

// The sidebar's lines, top to bottom. A whole new list replaces the old one
// by its changed middle only, so the view keeps its scroll position and the
// rows that stayed keep their hover state; the controller changes single
// rows and ranges in place, so a click, a pin or a new chat costs what its
// rows cost, not what the list costs. Rows are held by pointer: inserting at
// the top of a long list moves pointers, not rows.
class SidebarRowsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role {
    KindRole = Qt::UserRole + 1,
    KeyRole,
    IconRole,
    TitleRole,
    SubtitleRole,
    HasSubtitleRole,
    SelectedRole,
    PinnedRole,
    CanTogglePinRole,
    ExpandedRole,
    CanCloneRole,
    HeaderRole,
    MenuRole,
  };

  using QAbstractListModel::QAbstractListModel;
  ~SidebarRowsModel() override;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(rows_.size()); }
  const SidebarRow& at(int row) const { return *rows_.at(row); }
  // A copy of every line, for checks.
  QList<SidebarRow> rows() const;
  const SidebarRow* find(const QString& key) const;
  void setRows(QList<SidebarRow> rows);
  // Replaces `oldCount` rows from `start` with `rows`, keeping the rows that
  // kept their key at both ends of the range.
  void replaceRange(int start, int oldCount, const QList<SidebarRow>& rows);
  // One row's new look; nothing is announced when it did not change.
  void setRow(int row, const SidebarRow& value);
  void insertRow(int row, const SidebarRow& value);
  void removeRow(int row);

 Q_SIGNALS:
  void countChanged();

 private:
  QList<SidebarRow*> rows_;  // owned
};

}  // namespace zorva
