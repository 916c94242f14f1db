#pragma once

#include <QString>

namespace zorva {

// Names of files the app saves for the user (pictures, videos, exports,
// downloaded attachments). A file system limits a name to 255 bytes of its
// own encoding, not to a number of characters: 120 CJK characters are 360
// bytes. An atomic write also needs a temporary sibling named
// "." + name + ".XXXXXX", so every name built here leaves room for that.
namespace filenames {

// The longest name, in bytes of the file system's encoding, a saved file gets.
inline constexpr int maxNameBytes = 255 - 8;

// The bytes `name` takes on the file system.
int encodedSize(const QString& name);

// The longest beginning of `text` that takes at most `maxBytes` bytes on the
// file system, cut between user-perceived characters, never inside one.
QString truncatedToBytes(const QString& text, int maxBytes);

// `name` ("stem.extension") shortened to at most `maxBytes` bytes: the end of
// the stem goes first, the extension stays (the type is read from it) unless
// it is too long to be a real one.
QString fittedName(const QString& name, int maxBytes);

// "base.extension" for n = 0, else "base (n).extension" (no dot without an
// extension), with the base shortened as needed so the whole name fits in
// maxNameBytes. The parts are joined as written: a "%2F" in a name stays.
QString numberedName(const QString& base, const QString& extension, int n);

// The first numbered name (0, 1, 2 …) not taken in `folder`, as a path.
// Blocking (it asks the file system): never on the UI thread.
QString firstFreePath(const QString& folder, const QString& base, const QString& extension);

}  // namespace filenames
}  // namespace zorva
