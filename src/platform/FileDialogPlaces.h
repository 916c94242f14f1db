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

  // The name a save dialog proposes for what `link` points to: its last path
  // component, decoded and fitted to a file system's limit, or `fallback`
  // when the link names no file.
  Q_INVOKABLE static QString nameFromLink(const QUrl& link, const QString& fallback);

  // The types a save dialog offers for a video saved under `name`. Its bytes
  // are written as they came, so its own type comes first ("clip.avi":
  // "AVI (*.avi)", and the name keeps its extension), MPEG-4 for a name
  // without one; then the video types, to list a folder's videos.
  Q_INVOKABLE static QStringList videoTypes(const QString& name);

  // `path` with the first of `extensions` added when its name carries none
  // of them (a name typed as "photo" under "PNG (*.png)" becomes
  // "photo.png"). `extensions` are a filter's, without dots ("png", "jpg");
  // "*" or none leaves the path as it is.
  static QString withExtension(const QString& path, const QStringList& extensions);

  // Remembers the folder of a file (or the folder itself) chosen in an open dialog.
  Q_INVOKABLE void remember(const QUrl& chosen, bool isFolder = false);

 signals:
  void startFolderChanged();

 private:
  void rememberFolder(const QString& folder);

  UserDefaults& defaults_;
};

}  // namespace zorva
