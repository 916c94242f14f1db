/*
 * Keeps the last folder chosen in a file dialog and works out names and type filters for save
 * dialogs. The folder goes through the settings: remember() reduces a choice to a folder and
 * stores it, and startFolder() reads it back at each call. The naming helpers are static and use
 * no stored state.
 */
#include "FileDialogPlaces.h"

#include "platform/FileNames.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace zorva {

namespace {

const QString folderKey = QStringLiteral("fileDialogFolder");

}  // namespace

FileDialogPlaces& FileDialogPlaces::shared() {
  static FileDialogPlaces places(UserDefaults::standard());
  return places;
}

FileDialogPlaces::FileDialogPlaces(UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {}

QUrl FileDialogPlaces::startFolder() const {
  // One look at one folder, when a dialog opens: the dialog itself then
  // lists it.
  const QString kept = defaults_.string(folderKey).value_or(QString());
  // A kept folder that is gone, such as one on an unplugged drive, is passed over but not erased,
  // so it is used again once it is back.
  if (!kept.isEmpty() && QFileInfo(kept).isDir()) return QUrl::fromLocalFile(kept);
  return QUrl::fromLocalFile(QDir::homePath());
}

QString FileDialogPlaces::nameFromLink(const QUrl& link, const QString& fallback) {
  // fileName() decodes the percent-escapes ("%0A" is a line break by then);
  // a decoded "/" cannot be in it.
  return filenames::safeName(link.fileName(QUrl::FullyDecoded), fallback);
}

QStringList FileDialogPlaces::videoTypes(const QString& name) {
  static const QHash<QString, QString> known = {
      {QStringLiteral("mp4"), QStringLiteral("MPEG-4")},     {QStringLiteral("m4v"), QStringLiteral("MPEG-4")},
      {QStringLiteral("mov"), QStringLiteral("QuickTime")},  {QStringLiteral("webm"), QStringLiteral("WebM")},
      {QStringLiteral("mkv"), QStringLiteral("Matroska")},   {QStringLiteral("avi"), QStringLiteral("AVI")},
      {QStringLiteral("ogv"), QStringLiteral("Ogg")},        {QStringLiteral("3gp"), QStringLiteral("3GPP")},
      {QStringLiteral("wmv"), QStringLiteral("Windows Media")}, {QStringLiteral("flv"), QStringLiteral("Flash Video")},
      {QStringLiteral("mpg"), QStringLiteral("MPEG")},       {QStringLiteral("mpeg"), QStringLiteral("MPEG")},
      {QStringLiteral("ts"), QStringLiteral("MPEG-TS")}};
  const QString videos = QStringLiteral("Видео (*.mp4 *.mov *.m4v *.webm)");
  const qsizetype dot = name.lastIndexOf(u'.');
  // A dot in first place starts a hidden file's name, not an extension: ".mp4" yields none, and
  // neither does "clip.".
  const QString extension = dot > 0 ? name.mid(dot + 1).toLower() : QString();
  // What reads as a type: a few letters and digits, as an extension has.
  const bool plausible = !extension.isEmpty() && extension.size() <= 10 &&
                         std::all_of(extension.begin(), extension.end(), [](QChar c) {
                           // The ASCII test is needed because isLetterOrNumber() also accepts
                           // letters of other scripts, such as Cyrillic.
                           return c.unicode() < 0x80 && c.isLetterOrNumber();
                         });
  if (!plausible) return {QStringLiteral("MPEG-4 (*.mp4)"), videos};
  // An extension missing from the table serves as its own label: "clip.XYZ" gives "XYZ (*.xyz)".
  const QString label = known.value(extension, extension.toUpper());
  return {label + QStringLiteral(" (*.") + extension + u')', videos};
}

// Compares without regard to case: with "png" and "jpg", "photo.JPG" stays as it is, while
// "photo.gif" becomes "photo.gif.png". A name must be longer than the dot and extension together
// to count as carrying it.
QString FileDialogPlaces::withExtension(const QString& path, const QStringList& extensions) {
  const QString name = QFileInfo(path).fileName().toLower();
  if (name.isEmpty()) return path;
  QStringList own;
  for (const QString& extension : extensions) {
    const QString bare = extension.startsWith(u'.') ? extension.mid(1) : extension;
    // One wildcard or empty entry means that any name will do, so the whole list is dropped and
    // nothing is added.
    if (bare.isEmpty() || bare.contains(u'*') || bare.contains(u'?')) return path;
    own << bare.toLower();
  }
  if (own.isEmpty()) return path;
  for (const QString& extension : own)
    if (name.endsWith(u'.' + extension) && name.size() > extension.size() + 1) return path;
  return path + u'.' + own.first();
}

void FileDialogPlaces::remember(const QUrl& chosen, bool isFolder) {
  // A remote address has no folder on this machine to open next time.
  if (!chosen.isLocalFile()) return;
  const QFileInfo info(chosen.toLocalFile());
  // For a file, absolutePath() is its parent: "/data/a.png" is kept as "/data".
  rememberFolder(isFolder ? info.absoluteFilePath() : info.absolutePath());
}

void FileDialogPlaces::rememberFolder(const QString& folder) {
  // Choosing from the same folder again neither writes the settings nor emits the signal.
  if (folder.isEmpty() || defaults_.string(folderKey).value_or(QString()) == folder) return;
  defaults_.set(folderKey, folder);
  emit startFolderChanged();
}

}  // namespace zorva
