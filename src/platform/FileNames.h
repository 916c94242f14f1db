#pragma once

#include <QString>

namespace zorva {

// Names of files the app saves for the user (pictures, videos, exports,
// downloaded attachments). A file system limits a name to 255 bytes of its
// own encoding, not to a number of characters: 120 CJK characters are 360
// bytes.
namespace filenames {

// The longest name, in bytes of the file system's encoding, a saved file gets.
inline constexpr int maxNameBytes = 255;

// The one way a name from outside (the service, a link, a process's path)
// becomes a file name: only what follows its last "/" or "\", without
// control characters (C0, DEL, C1) and without the bidi controls that would
// show it in another order (U+202A–U+202E, U+2066–U+2069), without leading
// dots or spaces (no hidden file, no "." or ".."), without trailing spaces,
// and fitted to maxNameBytes with its extension kept. `fallback` when
// nothing is left.
QString safeName(const QString& outside, const QString& fallback);

// The mkstemp pattern of the temporary sibling an atomic write of `name`
// makes first: "." + name + ".XXXXXX", the name's part cut (between
// characters) so the whole fits `nameMax` bytes: any name the file system
// takes can be written that way.
QByteArray temporarySiblingPattern(const QString& name, int nameMax = maxNameBytes);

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
