#pragma once

#include "platform/CodedError.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <string>

#include <qcoro/qcorotask.h>

namespace zorva {

class APIClient;

// A failed transcription: `code` is the HTTP status of an unsuccessful reply
// (0 when the reply was not HTTP), the transport's code (−1009 offline,
// −1004 host unreachable, −1001 time-out) or a file or decoding failure's own.
class TranscriptionError : public CodedError {
 public:
  // Codes of the failures that are neither HTTP nor transport.
  static constexpr int unreadableFile = 260;
  // A recording of a header and no samples: nothing to recognise, never sent.
  static constexpr int emptyRecording = 261;
  static constexpr int undecodableReply = 4864;
  static constexpr int unsafeAddress = -1000;

  using CodedError::CodedError;
};

// The multipart body of one upload: the recording as the one part "file".
QByteArray transcriptionBody(const QByteArray& boundary, const QByteArray& wav);

// Sends the recording at `path` to the service's transcription endpoint and
// returns the text exactly as recognised. The file is only read. The bearer
// token goes along when one is stored, and only to an https base (or a
// loopback one). Throws TranscriptionError.
QCoro::Task<QString> transcribeWithoutDeletion(APIClient& api, QString path,
                                               std::function<QByteArray()> makeBoundary = {});

}  // namespace zorva
