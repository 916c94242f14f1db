// Feeds arbitrary bytes through the cleaners, the block parser (whole and in
// chunks), the streaming cleaner with the parser behind it, and the inline
// stylers (whole and as the text grows). Fails on a crash, on a streamed
// clean, parse or styling that differs from the whole one, and on output much
// larger than the input. The agent's plan scanner reads the same answers: a
// text cut at a line break gives the plan the whole text gives.
#include "agentviewmodel/AgentPlan.h"
#include "content/Blocks.h"
#include "content/InlineMarkdown.h"
#include "content/StreamingCleaner.h"
#include "content/SyntaxHighlighter.h"
#include "content/TextCleaners.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

using namespace zorva::content;

namespace {

qsizetype blockSize(const Block& b) {
  qsizetype n = b.content.size() + b.code.size() + b.formula.size() + b.url.size() + b.link.size() +
                b.alt.value_or(QString()).size() +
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
    if (b.kind == Block::Kind::codeBlock) syntaxhighlighter::highlight(b.code, b.language.value_or(QString()));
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

  // The raw text streamed in chunks whose sizes the input chooses, cleaned
  // as it grows and parsed behind the cleaner as the block model does: equal
  // to the whole clean at sampled steps and at the end.
  StreamingTextCleaner cleaner;
  StreamingBlockParser behind;
  const qsizetype step = 1 + (size ? qsizetype(data[size - 1]) % 97 : 0);
  const qsizetype chunks = raw.size() / step + 1;
  qsizetype index = 0;
  for (qsizetype at = 0; at < raw.size(); ++index) {
    const qsizetype next = std::min(raw.size(), at + step + index % 5);
    cleaner.append(QStringView(raw).mid(at, next - at));
    at = next;
    behind.updateGrowing(cleaner.text(), cleaner.unchangedBefore());
    if (index % (chunks / 12 + 1) == 0) {
      const CleanedText sofar = cleanMessageText(raw.left(at));
      check(cleaner.text() == sofar.text && cleaner.citations() == sofar.citations);
      check(behind.blocks() == parseBlocks(sofar.text));
    }
  }
  check(cleaner.text() == cleaned.text && cleaner.citations() == cleaned.citations);
  check(behind.blocks() == blocks);

  // The raw text styled as it grows, in chunks of the same sizes: equal to a
  // whole styling at sampled steps, and once finished.
  GrowingInlineStyle style;
  index = 0;
  for (qsizetype at = 0; at < raw.size(); ++index) {
    at = std::min(raw.size(), at + step + index % 5);
    const QString sofar = raw.left(at);
    const QList<InlineRun>& runs = style.update(sofar, true);
    if (index % (chunks / 12 + 1) == 0) check(runs == parseInlineMarkdown(stripUnclosedMarkers(sofar)));
  }
  check(style.update(raw, true) == parseInlineMarkdown(stripUnclosedMarkers(raw)));
  check(style.update(raw, false) == parseInlineMarkdown(raw));

  zorva::AgentPlan whole;
  whole.parse(raw);
  zorva::AgentPlan pieces;
  const qsizetype cut = raw.indexOf(QLatin1Char('\n'), a);
  pieces.parse(cut < 0 ? raw : raw.left(cut));
  if (cut >= 0) pieces.parse(raw.mid(cut));
  check(pieces.items().size() == whole.items().size() && pieces.planSectionDetected() == whole.planSectionDetected());
  QSet<QString> seen;
  for (qsizetype i = 0; i < whole.items().size(); ++i) {
    const zorva::AgentPlanItem& item = whole.items().at(i);
    check(item.text == pieces.items().at(i).text && item.isCompleted == pieces.items().at(i).isCompleted);
    check(!seen.contains(item.text));
    seen.insert(item.text);
  }
  return 0;
}
