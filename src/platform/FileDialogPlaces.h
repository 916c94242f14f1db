#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace zorva {

class UserDefaults;

// Where the app's file dialogs open and what a save dialog proposes. Qt's own
// dialogs open in the process's working folder, which for an app started from
// a menu is "/" or wherever the launcher ran; a person expects the folder they
// last chose from, or their home folder the first time. The folder is kept in
// the settings, so it outlives a restart.
class FileDialogPlaces : public QObject {
  Q_OBJECT
  // The folder a dialog opens in: the last folder a file was chosen or saved
  // in while it still exists, else the home folder.
  Q_PROPERTY(QUrl startFolder READ startFolder NOTIFY startFolderChanged)

 public:
  static FileDialogPlaces& shared();
  explicit FileDialogPlaces(UserDefaults& defaults, QObject* parent = nullptr);

  QUrl startFolder() const;

  // The start folder with `name` in it: the file a save dialog proposes.
  Q_INVOKABLE QUrl suggestedFile(const QString& name) const;

  // The name a save dialog proposes for what `link` points to: its last path
  // component, decoded and fitted to a file system's limit, or `fallback`
  // when the link names no file.
  Q_INVOKABLE static QString nameFromLink(const QUrl& link, const QString& fallback);

  // The local path to save to for what a save dialog returned: the chosen
  // filter's first extension is added when the name carries none of the
  // filter's (a name typed as "photo" under "PNG (*.png)" becomes
  // "photo.png"). `extensions` are the filter's, without dots ("png",
  // "jpg"); "*" or none leaves the name as typed. The folder is remembered.
  // Empty when `chosen` is not a local file.
  Q_INVOKABLE QString savePath(const QUrl& chosen, const QStringList& extensions);

  // Whether something is at `path` already: saving there would replace it.
  Q_INVOKABLE static bool fileExists(const QString& path);

  // Remembers the folder of a file (or the folder itself) chosen in an open dialog.
  Q_INVOKABLE void remember(const QUrl& chosen, bool isFolder = false);

 signals:
  void startFolderChanged();

 private:
  void rememberFolder(const QString& folder);

  UserDefaults& defaults_;
};

}  // namespace zorva
