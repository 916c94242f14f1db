// Feeds arbitrary bytes through the cleaners, the block parser (whole and in
// chunks) and the inline stylers. Fails on a crash, on a streamed parse that
// differs from the whole one, and on output much larger than the input.
#include "content/Blocks.h"
#include "content/InlineMarkdown.h"
#include "content/SyntaxHighlighter.h"
#include "content/TextCleaners.h"

#include <cstdint>
#include <cstdlib>

using namespace zorva::content;

namespace {

qsizetype blockSize(const Block& b) {
  qsizetype n = b.content.size() + b.code.size() + b.formula.size() + b.url.size() + b.alt.value_or(QString()).size() +
                b.language.value_or(QString()).size();
  for (const QString& h : b.headers) n += h.size();
  for (const QStringList& row : b.rows)
    for (const QString& c : row) n += c.size();
  return n;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const QString raw = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const CleanedText cleaned = cleanMessageText(raw);
  // Cleaning only removes, except the link that stands for a video element.
  check(cleaned.text.size() <= 2 * raw.size() + 16);

  const QList<Block> blocks = parseBlocks(cleaned.text);
  qsizetype total = 0;
  for (const Block& b : blocks) {
    total += blockSize(b);
    for (const InlineRun& r : parseInlineMarkdown(stripUnclosedMarkers(b.content))) check(r.text.size() <= b.content.size());
    for (const TextPart& p : parseInlineLatex(b.content)) check(p.content.size() <= b.content.size() + 1);
    if (b.kind == Block::Kind::codeBlock) SyntaxHighlighter::highlight(b.code, b.language.value_or(QString()));
    for (const QString& h : b.headers) check(cleanTableCellLatex(h).size() <= h.size());
  }
  check(total <= 2 * cleaned.text.size() + 16);

  // The same text streamed in three uneven chunks ends in the same blocks.
  StreamingBlockParser parser;
  const qsizetype a = size ? qsizetype(data[0]) % (cleaned.text.size() + 1) : 0;
  const qsizetype b = (a + cleaned.text.size()) / 2;
  parser.update(cleaned.text.left(a));
  parser.update(cleaned.text.left(b));
  check(parser.update(cleaned.text) == blocks);
  return 0;
}
