#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace zorva::shaderdiskcache {

// The GL driver (Mesa) keeps compiled shaders on disk, behind an index it
// maps into memory over a sparse file: on a disk without room, its first
// write into that index is a SIGBUS on the render thread, which ends the app
// about two seconds into its start. On such a disk the cache is turned off
// for the run (shaders are compiled afresh, a little slower); anywhere else,
// and wherever the user has said what it should do, it is left as it is.

// Free room on the file system that holds a path, for this user.
struct Room {
  qint64 bytes = 0;
  qint64 files = 0;  // inodes that may still be made
};

// Below this the disk counts as full: the index alone takes more than a megabyte.
inline constexpr qint64 minimumBytes = 32 * 1024 * 1024;

// The folder the driver keeps its cache in, as it finds it: its own
// variables first, then the user's cache folder (XDG_CACHE_HOME, else
// `home` + "/.cache", the home of the user's account entry).
QString folder(const std::function<QString(const char*)>& environment, const QString& home);

// Whether the cache is to be turned off: nobody turned it off or on
// already, and the nearest folder that exists on the way to the cache's has
// less than minimumBytes or no file left (`roomAt` says, none when it cannot).
bool needsTurningOff(const std::function<QString(const char*)>& environment, const QString& home,
                     const std::function<std::optional<Room>(const QString&)>& roomAt);

// For this process, before any GL is loaded: turns the cache off when the
// disk it would use has no room, and says so in the log.
void turnOffWithoutRoom();

}  // namespace zorva::shaderdiskcache
