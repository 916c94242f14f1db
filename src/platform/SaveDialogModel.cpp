/*
 * Holds the state behind a save dialog: the folder shown, the name filters and the one picked, and
 * whether a typed name is being looked up. choose() passes a name to look(), which resolves it in
 * the background and then enters a folder, asks through replaceAsked about a taken path, or goes
 * on to replace(), which remembers the path and emits chosen. The model writes no file itself, and
 * busy_ keeps lookups started by choose() to one at a time.
 */
#include "platform/SaveDialogModel.h"

#include "platform/Background.h"
#include "platform/FileDialogPlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace zorva {

namespace {

// The patterns of a filter: inside its last brackets, or the whole text.
QStringList patternsOf(const QString& nameFilter) {
  QString inside = nameFilter;
  // "Photos (raw) (*.png *.jpg)" gives "*.png" and "*.jpg"; a text without brackets, such as
  // "*.txt", is taken whole.
  const qsizetype open = nameFilter.lastIndexOf(u'(');
  const qsizetype close = nameFilter.lastIndexOf(u')');
  if (open >= 0 && close > open) inside = nameFilter.mid(open + 1, close - open - 1);
  return inside.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

enum class Found { Nothing, Folder, Taken, Free };

struct Look {
  Found found = Found::Nothing;
  QString path;
};

}  // namespace

SaveDialogModel::SaveDialogModel(QObject* parent) : SaveDialogModel(FileDialogPlaces::shared(), parent) {}

SaveDialogModel::SaveDialogModel(FileDialogPlaces& places, QObject* parent) : QObject(parent), places_(places) {}

void SaveDialogModel::setFolder(const QUrl& folder) {
  if (!folder.isLocalFile() || folder == folder_) return;
  folder_ = QUrl::fromLocalFile(QDir::cleanPath(folder.toLocalFile()));
  emit folderChanged();
}

bool SaveDialogModel::canGoUp() const {
  const QString path = folderPath();
  return !path.isEmpty() && path != QLatin1String("/");
}

void SaveDialogModel::setNameFilters(const QStringList& filters) {
  if (filters == nameFilters_) return;
  nameFilters_ = filters;
  emit nameFiltersChanged();
  // The index starts over because it counted in the old list; filterChanged goes out even if it
  // was 0 already, as the patterns behind it are new.
  filterIndex_ = 0;
  emit filterChanged();
}

void SaveDialogModel::setFilterIndex(int index) {
  if (index == filterIndex_ || index < 0 || index >= nameFilters_.size()) return;
  filterIndex_ = index;
  emit filterChanged();
}

QStringList SaveDialogModel::globs() const {
  // True with no filters, and also while nameFiltersChanged is handled if the old index lies past
  // the end of a shorter list.
  if (filterIndex_ >= nameFilters_.size()) return {};
  const QStringList patterns = patternsOf(nameFilters_.at(filterIndex_));
  return patterns.contains(QStringLiteral("*")) ? QStringList() : patterns;
}

QStringList SaveDialogModel::extensionsOf(const QString& nameFilter) {
  QStringList extensions;
  for (const QString& pattern : patternsOf(nameFilter)) {
    // One pattern of another form, such as "README*", voids the whole list; "*.tar.gz" gives
    // "tar.gz".
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.size() < 3) return {};
    extensions << pattern.mid(2);
  }
  return extensions;
}

QString SaveDialogModel::sizeText(qint64 bytes) {
  // Binary steps under the units Russian readers know ("КБ", not "КиБ").
  static const std::array<QString, 5> units{QStringLiteral("Б"), QStringLiteral("КБ"), QStringLiteral("МБ"),
                                            QStringLiteral("ГБ"), QStringLiteral("ТБ")};
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  if (bytes < 1024) return QString::number(qMax<qint64>(bytes, 0)) + u' ' + units[0];
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  // 1536 bytes become 1.5 after one step and read "1,50 КБ"; from 1024 ТБ on the number just
  // grows, as no larger unit follows.
  while (value >= 1024 && unit + 1 < units.size()) {
    value /= 1024;
    ++unit;
  }
  return russian.toString(value, 'f', 2) + u' ' + units[unit];
}

void SaveDialogModel::start() {
  setFolder(places_.startFolder());
  setFilterIndex(0);
}

void SaveDialogModel::goUp() {
  if (canGoUp()) setFolder(QUrl::fromLocalFile(QDir::cleanPath(folderPath() + QStringLiteral("/.."))));
}

void SaveDialogModel::goHome() { setFolder(QUrl::fromLocalFile(QDir::homePath())); }

void SaveDialogModel::choose(const QString& name) {
  const QString typed = name.trimmed();
  // look() sets busy_ before its first suspension, so a second call made during a lookup is
  // dropped here.
  if (typed.isEmpty() || busy_ || folder_.isEmpty()) return;
  look(typed);
}

void SaveDialogModel::replace(const QString& path) {
  if (path.isEmpty()) return;
  places_.remember(QUrl::fromLocalFile(path));
  emit chosen(path);
}

QCoro::Task<void> SaveDialogModel::look(QString name) {
  // The model may be destroyed during the wait; after it no member is touched until this has been
  // checked.
  QPointer<SaveDialogModel> self(this);
  setBusy(true);
  const QString folder = folderPath();
  const QStringList extensions =
      filterIndex_ < nameFilters_.size() ? extensionsOf(nameFilters_.at(filterIndex_)) : QStringList();
  // A name typed with the extension of another type offered keeps it.
  QStringList offered;
  for (const QString& filter : nameFilters_) offered << extensionsOf(filter);
  // One look at one or two names: a network folder may take its time, the
  // window does not wait for it.
  auto work = [folder, name, extensions, offered]() -> Look {
    QString typed = name;
    // With home "/home/u", "~/a.txt" becomes "/home/u/a.txt"; "~x/a.txt" is left as an ordinary
    // relative name.
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/"))) typed = QDir::homePath() + typed.mid(1);
    const QString path = QDir::cleanPath(QDir::isAbsolutePath(typed) ? typed : QDir(folder).filePath(typed));
    if (QFileInfo(path).isDir()) return {Found::Folder, path};
    const QString lower = QFileInfo(path).fileName().toLower();
    const bool hasOffered = std::any_of(offered.begin(), offered.end(), [&](const QString& extension) {
      // "photo.PNG" matches "png"; a bare ".png" does not, since 4 is not more than 3 + 1, so
      // something must stand before the dot.
      return lower.size() > extension.size() + 1 && lower.endsWith(u'.' + extension.toLower());
    });
    const QString file = hasOffered ? path : FileDialogPlaces::withExtension(path, extensions);
    // A dangling link counts: writing through it would create its target.
    const QFileInfo info(file);
    return {info.exists() || info.isSymLink() ? Found::Taken : Found::Free, file};
  };
  const Look outcome = co_await runInBackground(std::move(work));
  if (!self) co_return;
  // Cleared before the signals below, so a handler may call choose() again at once.
  setBusy(false);
  switch (outcome.found) {
    case Found::Folder:
      setFolder(QUrl::fromLocalFile(outcome.path));
      emit folderEntered();
      break;
    case Found::Taken:
      emit replaceAsked(outcome.path);
      break;
    case Found::Free:
      replace(outcome.path);
      break;
    case Found::Nothing:
      break;
  }
}

void SaveDialogModel::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit busyChanged();
}

}  // namespace zorva
