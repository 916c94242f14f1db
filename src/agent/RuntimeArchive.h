#pragma once

#include "agent/RuntimeInstallFailure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zorva {

// What the runtime bundle's archive may hold before tar unpacks it: learnt
// from GNU tar's own verbose listing, so the members judged are exactly the
// ones tar will write. Pure functions: callers run them off the UI thread
// (a listing may be tens of megabytes).
namespace runtimearchive {

// tar's arguments for a listing in a fixed, parseable form: one member a line,
// type from the mode letters, numeric owners, names and link targets in
// double quotes with C escapes. Run it with LC_ALL=C, so every byte outside
// printable ASCII comes as an octal escape.
QStringList listingArguments(const QString& archive);

// Why the archive whose listing is `listing` must not be unpacked, or nothing
// when every member is safe. Refused: a name that is absolute or climbs out
// ("..") or passes through a member that is a link (symbolic or hard); a
// link whose target, followed through the archive's own links, leaves the
// folder; a hard link to a name outside or through a link; a hard link to a
// symbolic link, judged as that symbolic link placed at the hard link's name
// (its text then reads from there); any member other than a file, a folder,
// a symbolic or a hard link (devices, fifos, ...); files adding up to more
// than `maxUnpackedBytes`; a line that does not read as a listing line.
struct Refusal {
  InstallFailure failure;
  QString message;  // for the log: the rule and the member as tar quoted it
};
std::optional<Refusal> refusal(const QByteArray& listing, qint64 maxUnpackedBytes);

}  // namespace runtimearchive
}  // namespace zorva
