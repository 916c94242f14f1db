#include "dictation/TextInjector.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/ModifierWatcher.h"

#include <QClipboard>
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

TextInjector::SavedClipboard TextInjector::saveClipboard() const {
  SavedClipboard saved;
  const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
  if (!data) return saved;
  const QStringList formats = data->formats();
  for (const QString& format : formats) {
    const QByteArray bytes = data->data(format);
    if (bytes.isEmpty() || bytes.size() > maxSavedFormatBytes) continue;
    saved.append({format, bytes});
  }
  return saved;
}

void TextInjector::restoreClipboard(const SavedClipboard& saved) {
  if (saved.isEmpty()) {
    clipboard_->clear(QClipboard::Clipboard);
    return;
  }
  auto* data = new QMimeData;
  for (const auto& [format, bytes] : saved) data->setData(format, bytes);
  clipboard_->setMimeData(data, QClipboard::Clipboard);
}

QCoro::Task<bool> TextInjector::inject(QString text) {
  const SavedClipboard saved = saveClipboard();
  auto* data = new QMimeData;
  data->setText(textToPaste(text));
  // Clipboard managers and histories leave such content out.
  data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
  clipboard_->setMimeData(data, QClipboard::Clipboard);

  QPointer<QClipboard> alive(clipboard_);
  co_await clock_->sleep(std::chrono::milliseconds(50), clipboard_);
  if (!alive) co_return false;
  if (!keystroke_->sendPaste()) {
    logLine(u"❌ [TextInjector] Paste keystroke not sent (%1 chars), text left on the clipboard",
            characterCount(text));
    co_return false;
  }
  co_await clock_->sleep(std::chrono::milliseconds(250), clipboard_);
  if (!alive) co_return true;  // sent; the app is ending and its clipboard with it
  restoreClipboard(saved);
  logLine(u"✅ [TextInjector] Text injected (%1 chars), clipboard restored", characterCount(text));
  co_return true;
}

}  // namespace zorva
