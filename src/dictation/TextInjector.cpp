#include "dictation/TextInjector.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Background.h"
#include "platform/ModifierWatcher.h"
#include "platform/X11Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTextBoundaryFinder>

namespace zorva {

namespace {
// Formats larger than this are not kept (a huge image copied from an editor).
constexpr qsizetype maxSavedFormatBytes = 64 * 1024 * 1024;
}  // namespace

TextInjector::TextInjector(Clock& clock, PasteKeystroke& keystroke, QClipboard& clipboard)
    : clock_(&clock), keystroke_(&keystroke), clipboard_(&clipboard) {}

QString TextInjector::withoutControls(const QString& text) {
  auto isControl = [](char16_t c) {
    if (c == u'\t' || c == u'\n' || c == u'\r') return false;
    // The C0 and C1 controls and DEL; Unicode's bidirectional controls.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
  };
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (!isControl(c.unicode())) out.append(c);
  }
  return out;
}

QString TextInjector::textToPaste(const QString& text) {
  const QString clean = withoutControls(text);
  return clean.endsWith(QLatin1Char(' ')) ? clean : clean + QLatin1Char(' ');
}

qsizetype TextInjector::characterCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

QCoro::Task<TextInjector::SavedClipboard> TextInjector::saveClipboard() const {
  if (!clipboard_->ownsClipboard() && QGuiApplication::platformName() == QLatin1String("xcb")) {
    // Qt would wait for the owner on the window's thread, up to seconds per
    // format, and for ever with every dictation if it never answers.
    ClipboardReadLimits limits = readLimits_;
    limits.maxFormatBytes = std::min(limits.maxFormatBytes, maxSavedFormatBytes);
    auto read = [limits] { return readX11Clipboard(limits); };
    const ClipboardContent content = co_await runInBackground(std::move(read));
    co_return SavedClipboard{content.formats, content.complete};
  }
  // The app's own clipboard, or one in this process: no other program answers.
  SavedClipboard saved;
  const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
  if (!data) co_return saved;
  const QStringList formats = data->formats();
  for (const QString& format : formats) {
    const QByteArray bytes = data->data(format);
    if (bytes.isEmpty()) continue;
    if (bytes.size() > maxSavedFormatBytes) {
      saved.complete = false;
      continue;
    }
    saved.formats.append({format, bytes});
  }
  co_return saved;
}

void TextInjector::restoreClipboard(const SavedClipboard& saved) {
  if (saved.formats.isEmpty()) {
    clipboard_->clear(QClipboard::Clipboard);
    return;
  }
  auto* data = new QMimeData;
  for (const auto& [format, bytes] : saved.formats) data->setData(format, bytes);
  clipboard_->setMimeData(data, QClipboard::Clipboard);
}

QCoro::Task<bool> TextInjector::inject(QString text) {
  QPointer<QClipboard> alive(clipboard_);
  const SavedClipboard saved = co_await saveClipboard();
  if (!alive) co_return false;
  const QString pasted = textToPaste(text);
  auto* data = new QMimeData;
  data->setText(pasted);
  // Clipboard managers and histories leave such content out.
  data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
  clipboard_->setMimeData(data, QClipboard::Clipboard);

  co_await clock_->sleep(std::chrono::milliseconds(50), clipboard_);
  if (!alive) co_return false;
  if (!keystroke_->sendPaste()) {
    // The text is the user's clipboard now, to paste by hand: unmarked, so
    // a clipboard manager keeps it when the app ends.
    clipboard_->setText(pasted, QClipboard::Clipboard);
    logLine(u"❌ [TextInjector] Paste keystroke not sent (%1 chars), text left on the clipboard",
            characterCount(text));
    co_return false;
  }
  co_await clock_->sleep(std::chrono::milliseconds(250), clipboard_);
  if (!alive) co_return true;  // sent; the app is ending and its clipboard with it
  if (saved.complete) {
    restoreClipboard(saved);
    logLine(u"✅ [TextInjector] Text injected (%1 chars), clipboard restored", characterCount(text));
  } else if (!saved.formats.isEmpty()) {
    restoreClipboard(saved);
    logLine(u"✅ [TextInjector] Text injected (%1 chars); the clipboard was put back only in part, its owner did "
            u"not give all of it",
            characterCount(text));
  } else {
    // Nothing was read to put back: the text stays rather than an empty clipboard.
    logLine(u"✅ [TextInjector] Text injected (%1 chars); the clipboard's earlier content could not be read, it "
            u"holds the text now",
            characterCount(text));
  }
  co_return true;
}

}  // namespace zorva
