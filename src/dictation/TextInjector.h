#pragma once

#include "platform/X11Clipboard.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <qcoro/qcorotask.h>

class QClipboard;

namespace zorva {

class Clock;
class PasteKeystroke;

// Puts recognised text into the application in front as a paste: the
// clipboard's content is saved, the text put on it (marked as a secret, so
// clipboard histories skip it), Ctrl+V sent, and the saved content put back.
// Another program's clipboard is read off the window's thread, each of its
// answers awaited for a bounded time, so an owner that never answers cannot
// stop the window. When the keystroke cannot be sent, the text stays on the
// clipboard for the user to paste, unmarked, so a clipboard manager keeps it
// past the app's end, and the saved content is not put back over it.
class TextInjector {
 public:
  // One saved clipboard: every format with data, in the clipboard's order;
  // `complete` false when some of it could not be read.
  struct SavedClipboard {
    QList<QPair<QString, QByteArray>> formats;
    bool complete = true;
  };

  TextInjector(Clock& clock, PasteKeystroke& keystroke, QClipboard& clipboard);
  virtual ~TextInjector() = default;

  // Waits 50 ms between putting the text on the clipboard and the keystroke,
  // and 250 ms after it before restoring, so the front application reads the
  // text and not the restored content. Whether the keystroke was sent; false
  // leaves the text on the clipboard.
  virtual QCoro::Task<bool> inject(QString text);

  // The recognised text without what would act on the target instead of
  // being typed into it: C0 controls other than tabs and line breaks (an ESC
  // starts a terminal's escape sequence, a BEL rings), DEL, C1 controls and
  // the bidirectional controls (marks, embeddings, overrides and isolates),
  // which make a text read otherwise than it is.
  static QString withoutControls(const QString& text);
  // The text as pasted: without controls, and one space appended unless it
  // already ends with one.
  static QString textToPaste(const QString& text);
  // User-perceived characters (graphemes).
  static qsizetype characterCount(const QString& text);

  QCoro::Task<SavedClipboard> saveClipboard() const;
  // How long another program's clipboard may take to answer.
  void setClipboardReadLimits(const ClipboardReadLimits& limits) { readLimits_ = limits; }
  void restoreClipboard(const SavedClipboard& saved);

 protected:
  TextInjector() = default;

 private:
  Clock* clock_ = nullptr;
  PasteKeystroke* keystroke_ = nullptr;
  QClipboard* clipboard_ = nullptr;
  ClipboardReadLimits readLimits_;
};

}  // namespace zorva
