#pragma once

#include <QString>

#include <exception>

namespace zorva {

// Why an installation or an update of the agent runtime failed, as far as the
// user is concerned; the log keeps the exact cause.
enum class InstallFailure {
  other,
  badAddress,         // the service named no usable address
  versionUnavailable, // the service's bundle description could not be fetched
  badVersionReply,    // ... or read
  busy,               // another installation runs
  download,           // curl failed; the detail is its exit status
  digestMismatch,
  unreadableArchive,  // tar could not list it (not gzip, cut short)
  memberOutside,      // a name absolute or climbing out
  linkOutside,        // a link (or a member written through one) leading out
  refusedKind,        // a device, a fifo, ...
  archiveTooLarge,    // the detail is the limit in bytes
  tooManyMembers,     // the listing went over its limit
  noSpace,
  unpackFailed,
  incompleteBundle,   // unpacked, but the runtime's files are missing
  filesNotWritten,    // putting the new runtime in place failed
};

namespace runtimeinstall {

// The reason in Russian, for the end of "Не удалось обновить агента: …".
// `detail` is curl's exit status for a download, the limit for a size.
QString reasonText(InstallFailure failure, qint64 detail = 0);

// The whole line the user is shown: "Не удалось установить агента: …" for
// the first installation, "Не удалось обновить агента: …" for an update.
QString failureText(bool firstInstall, InstallFailure failure, qint64 detail = 0);

// The same for whatever an installation threw.
QString failureText(bool firstInstall, std::exception_ptr failure);

}  // namespace runtimeinstall
}  // namespace zorva
