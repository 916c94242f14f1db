#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace zorva {

class FileDialogPlaces;

// What the app's save dialog shows and decides: the folder it lists, the
// file types it offers, and what a typed name becomes. A name is read
// against the folder shown when it is given, never against a selection
// kept from before, so entering another folder and typing a name saves
// there. A name that names a folder (".." too) enters it; a name without
// one of the chosen type's extensions gets its first. Looking at the disk
// happens off the window's thread; the answer comes back as one signal.
class SaveDialogModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QUrl folder READ folder WRITE setFolder NOTIFY folderChanged)
  Q_PROPERTY(QString folderPath READ folderPath NOTIFY folderChanged)
  Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
  // The file types offered, as "PNG (*.png)" or "Видео (*.mp4 *.mov)".
  Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
  Q_PROPERTY(int filterIndex READ filterIndex WRITE setFilterIndex NOTIFY filterChanged)
  // The chosen type's patterns for the listing ("*.png"); empty lists every file.
  Q_PROPERTY(QStringList globs READ globs NOTIFY filterChanged)
  // A name is being looked at: a second Return waits for it.
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  explicit SaveDialogModel(QObject* parent = nullptr);
  SaveDialogModel(FileDialogPlaces& places, QObject* parent);

  QUrl folder() const { return folder_; }
  void setFolder(const QUrl& folder);
  QString folderPath() const { return folder_.toLocalFile(); }
  bool canGoUp() const;
  QStringList nameFilters() const { return nameFilters_; }
  void setNameFilters(const QStringList& filters);
  int filterIndex() const { return filterIndex_; }
  void setFilterIndex(int index);
  QStringList globs() const;
  bool busy() const { return busy_; }

  // The extensions of a filter ("PNG (*.png)" → "png"); none for "*" or no pattern.
  static QStringList extensionsOf(const QString& nameFilter);
  // A file's size as the dialog lists it: "300 Б", "4,00 КБ", "1,50 МБ".
  Q_INVOKABLE static QString sizeText(qint64 bytes);

  // Starts afresh in the folder last used (or the home folder), under the first type.
  Q_INVOKABLE void start();
  Q_INVOKABLE void goUp();
  Q_INVOKABLE void goHome();
  // `name` as typed, or the name of a file shown: ends in folderEntered,
  // replaceAsked or chosen, or nothing for an empty name.
  Q_INVOKABLE void choose(const QString& name);
  // The user agreed to replace `path`.
  Q_INVOKABLE void replace(const QString& path);

 Q_SIGNALS:
  void folderChanged();
  void nameFiltersChanged();
  void filterChanged();
  void busyChanged();
  // The name named a folder, which is now the one shown.
  void folderEntered();
  // Something is at `path` already: saving replaces it.
  void replaceAsked(const QString& path);
  // Write to `path`.
  void chosen(const QString& path);

 private:
  QCoro::Task<void> look(QString name);
  void setBusy(bool busy);

  FileDialogPlaces& places_;
  QUrl folder_;
  QStringList nameFilters_;
  int filterIndex_ = 0;
  bool busy_ = false;
};

}  // namespace zorva
