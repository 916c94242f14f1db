#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace zorva {

// How a line of a file-changing tool's result is tinted.
enum class DiffLineClass { context, added, removed };

namespace agentdiff {

// The class of one line, judged on the line trimmed of spaces and tabs:
// added when it starts with "+" or "Added" or holds "✓" anywhere; else
// removed when it starts with "-" or "Removed"; else context. Case matters.
DiffLineClass classify(const QString& line);
// The header's path: the last two parts of a path of three or more parts
// split at "/", any other path as it is.
QString shortenPath(const QString& path);
// The lines shown: the first 3000 user-perceived characters of the output,
// split at every "\n" (a trailing "\n" gives an empty last line; "\r" stays).
QStringList shownLines(const QString& output);

}  // namespace agentdiff

// The lines of a diff-styled card: the text and the class of each, for the
// card's rows. Made from the output at once; the output is bounded, so
// setting a new one rebuilds the few rows it has.
class AgentDiffOutput : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(QString output READ output WRITE setOutput NOTIFY outputChanged)
  Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY filePathChanged)
  Q_PROPERTY(QString shortPath READ shortPath NOTIFY filePathChanged)
 public:
  enum Role { TextRole = Qt::UserRole + 1, KindRole };
  Q_ENUM(Role)

  explicit AgentDiffOutput(QObject* parent = nullptr);

  const QString& output() const { return output_; }
  void setOutput(const QString& output);
  const QString& filePath() const { return filePath_; }
  void setFilePath(const QString& path);
  QString shortPath() const { return agentdiff::shortenPath(filePath_); }

  // The whole output, not only the part shown, on the clipboard.
  Q_INVOKABLE void copyOutput() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void outputChanged();
  void filePathChanged();

 private:
  QString output_;
  QString filePath_;
  QStringList lines_{QString()};
};

}  // namespace zorva
