/*
 * Serves a tool's output as list rows, one per line, each with its text and its added, removed or
 * context class. Setting the output cuts and splits it once, while the class is worked out
 * whenever a view asks for it. The uncut output is kept beside the rows, so copying is not limited
 * by what is shown.
 */
#include "agentviewmodel/AgentDiffOutput.h"

#include "agentviewmodel/AgentTextFormat.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zorva {

namespace agentdiff {

namespace {

// The result points into the caller's string, so that string must outlive it. A line of blanks
// gives an empty view.
QStringView trimmedSpacesAndTabs(const QString& line) {
  qsizetype start = 0;
  qsizetype end = line.size();
  auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  while (start < end && blank(line.at(start))) ++start;
  while (end > start && blank(line.at(end - 1))) --end;
  return QStringView(line).mid(start, end - start);
}

}  // namespace

DiffLineClass classify(const QString& line) {
  const QStringView t = trimmedSpacesAndTabs(line);
  // Tested before the removed case, so "- done ✓" counts as added.
  if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1String("Added")) || t.contains(QChar(0x2713)))
    return DiffLineClass::added;
  if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1String("Removed"))) return DiffLineClass::removed;
  return DiffLineClass::context;
}

QString shortenPath(const QString& path) {
  const QStringList parts = path.split(QLatin1Char('/'));
  // "a/b/c" becomes "b/c". A leading "/" makes an empty first part that counts too: "/a/b" has
  // three parts and becomes "a/b", while "/a" has two and stays.
  if (parts.size() < 3) return path;
  return parts.at(parts.size() - 2) + QLatin1Char('/') + parts.last();
}

QStringList shownLines(const QString& output) {
  return agentformat::firstCharacters(output, agentformat::diffCut).split(QLatin1Char('\n'));
}

}  // namespace agentdiff

AgentDiffOutput::AgentDiffOutput(QObject* parent) : QAbstractListModel(parent) {}

void AgentDiffOutput::setOutput(const QString& output) {
  if (output_ == output) return;
  output_ = output;
  // The lines change between the begin and end calls, so views drop their old indexes before the
  // row count moves.
  beginResetModel();
  lines_ = agentdiff::shownLines(output_);
  endResetModel();
  Q_EMIT outputChanged();
}

void AgentDiffOutput::setFilePath(const QString& path) {
  if (filePath_ == path) return;
  filePath_ = path;
  Q_EMIT filePathChanged();
}

void AgentDiffOutput::copyOutput() const {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(output_);
}

int AgentDiffOutput::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant AgentDiffOutput::data(const QModelIndex& index, int role) const {
  // Also checks the row against rowCount(), which keeps the at() below in range.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const QString& line = lines_.at(index.row());
  switch (role) {
    case TextRole:
    case Qt::DisplayRole:
      return line;
    case KindRole:
      switch (agentdiff::classify(line)) {
        case DiffLineClass::added:
          return QStringLiteral("added");
        case DiffLineClass::removed:
          return QStringLiteral("removed");
        case DiffLineClass::context:
          return QStringLiteral("context");
      }
      return {};
    default:
      return {};
  }
}

QHash<int, QByteArray> AgentDiffOutput::roleNames() const {
  // DisplayRole is answered by data() but gets no name here, so QML reads the line as "text".
  return {{TextRole, QByteArrayLiteral("text")}, {KindRole, QByteArrayLiteral("kind")}};
}

}  // namespace zorva
