#pragma once

#include "media/ImageStore.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace zorva {

// Saving the chat's pictures and videos as files. A name that comes from a
// link is cut down to a plain file name inside the chosen folder, a file that
// is there already is never replaced (a free name "photo (1).png" is taken),
// only a 2xx reply is written, and every write is atomic. Failures come back
// as a Russian text for the user.
struct SaveOutcome {
  QString path;   // the file written; empty on failure
  QString error;  // why nothing was written
  bool ok() const { return !path.isEmpty(); }
};

class ImageSaver {
 public:
  // The folder saves "to Downloads" go to: the user's Downloads folder, else
  // the temporary folder.
  static QString downloadsFolder();
  // `folder`/`base`.`extension`, or the first free "`base` (n).`extension`",
  // the base shortened so the whole name fits the file system.
  static QString uniquePath(const QString& folder, const QString& base, const QString& extension);
  // The PNG bytes of an image (empty when it cannot be encoded).
  static QByteArray pngData(const QImage& image);

  // A PNG copy of `image` in `folder`, named after the link's last path
  // component without its extension, plus ".png".
  static QCoro::Task<SaveOutcome> saveImageToFolder(QImage image, QUrl link, QString folder);
  // The picture as its own file when the store has its bytes and they are
  // PNG or JPEG, in `folder` under the link's last path component with their
  // extension ("png", "jpg"); else the PNG of its image, as above.
  static QCoro::Task<SaveOutcome> savePictureToFolder(ImageStore::Picture picture, QUrl link, QString folder);
  // The picture at the path the user picked in a save dialog (which asked
  // before replacing a file), in the kind its extension names: its own bytes
  // when they are of that kind, else its image encoded so (".jpg" or
  // ".jpeg" JPEG, ".png" PNG). Without an extension its own bytes when they
  // are PNG or JPEG; under any other extension the PNG of its image.
  static QCoro::Task<SaveOutcome> savePictureAs(ImageStore::Picture picture, QString path);
  // The file name extension of what `bytes` hold ("png", "jpg", "webp"…;
  // empty when they are no picture Qt can read).
  static QString pictureExtension(const QByteArray& bytes);
  // Downloads `link` (http or https; a local file only with
  // `allowLocalFile`) and writes its body, on a 2xx reply only. With
  // `chosenPath` empty the file goes into `folder` under the link's last path
  // component (a free name); else exactly to `chosenPath`.
  static QCoro::Task<SaveOutcome> saveRemoteFile(QUrl link, QString folder, QString chosenPath,
                                                 bool allowLocalFile = false);
};

}  // namespace zorva
