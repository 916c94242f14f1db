#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>

namespace zorva {

// What another program holds on the X11 clipboard, by MIME type, in the
// order its owner offers them (its text as "text/plain" in UTF-8).
struct ClipboardContent {
  QList<QPair<QString, QByteArray>> formats;
  // Whether everything offered was read: false when the owner did not answer
  // in time, went away, offered a format past the size bound, or no display
  // could be reached.
  bool complete = true;
};

struct ClipboardReadLimits {
  std::chrono::milliseconds answer{1000};  // for each answer of the owner
  std::chrono::milliseconds whole{3000};   // for everything
  qsizetype maxFormatBytes = 64 * 1024 * 1024;
  qsizetype maxTotalBytes = 128 * 1024 * 1024;  // an owner may offer many big formats
};

// Reads the clipboard (the CLIPBOARD selection) on an X11 connection of its
// own, every answer of its owner awaited for a bounded time: the owner is
// another program, which may be slow, stopped or never answer. Blocking, so
// it runs off the window's thread; the app's own clipboard is read through
// Qt instead, whose event loop answers for it.
ClipboardContent readX11Clipboard(const ClipboardReadLimits& limits = {});

}  // namespace zorva
