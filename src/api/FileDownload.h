#pragma once

#include "api/HttpTransfer.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QString>

#include <qcoro/qcorotask.h>

namespace zorva {

struct FileDownload {
  enum class Outcome { saved, failed, tooLarge };
  Outcome outcome = Outcome::failed;
  int status = 0;  // the HTTP status, 0 when none came
};

// The bytes of the sibling a download is written to first ("<name>.part-"
// and a UUID): a target's name must leave room for them.
inline constexpr int partSuffixBytes = 6 + 36;

// Fetches `request` with GET into the file at `path` as the bytes arrive, so
// a large file never sits in memory; the writes run on a background thread,
// one after another. A reply announced or found to be larger than `maxBytes`
// is cut off (tooLarge). Only a 2xx reply that arrived whole replaces `path`
// (owner-only, in one step); anything else leaves no file behind. Limits as
// for every exchange: bytes must keep moving, and the whole has a deadline.
QCoro::Task<FileDownload> downloadToFile(QNetworkAccessManager& network, QNetworkRequest request, QString path,
                                        qint64 maxBytes, TransferLimits limits);

}  // namespace zorva
