#pragma once

#include <QAbstractListModel>
#include <QString>

namespace zorva {

// A list model over lists kept per agent session, showing one session's list
// at a time: changes to another session's list move no row on screen, and
// showing another session is one reset.
class PerSessionListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shownRowCount(); }
  int count() const { return rowCount(); }

  void showSession(const QString& sessionId);
  // A deleted session's list goes with it.
  void forgetSession(const QString& sessionId);
  const QString& shownSession() const { return shownSession_; }

 Q_SIGNALS:
  void countChanged();

 protected:
  virtual int shownRowCount() const = 0;
  virtual bool holdsSession(const QString& sessionId) const = 0;
  virtual void removeSession(const QString& sessionId) = 0;

  QString shownSession_;
};

}  // namespace zorva
