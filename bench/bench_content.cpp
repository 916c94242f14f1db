// Message content benchmarks, each beside its reference in the same run:
//  - cleaning and parsing a 1 MB answer (blocks and inline spans) next to
//    cmark-gfm parsing the same text with its table extension (goal: ≤ 2×);
//  - the CPU per KB of streaming a 10 KB and a 200 KB answer through the
//    parser and the block model in 24-character chunks (goal: within 1.5×),
//    and the same with the cleaners in front, as the renderer runs them;
//  - 5,000 and 20,000 citation markers cleaned and streamed (goal: within 8×).
//  - the KB per CPU second of parsing text made to trap an image scan that
//    starts over at every "![", at 4,000 and 16,000 repeats of each trap
//    (goal: the larger's within 2× of the smaller's; the tests count the
//    scan's reads instead, which no load on the machine can change);
//  - the KB per CPU second of cleaning text made to trap the cleaners' scans
//    (markers, links and video tags that never close), at 8,000 and 32,000
//    repeats of each trap (goal: the larger's within 2× of the smaller's);
//  - the KB per CPU second of the streaming cleaner alone on a 10 KB and a
//    200 KB answer, and on one line of 500 and 4,000 sentences without a
//    break, in 24-character chunks (goal: each larger's within 2× of its
//    smaller's; the tests count the characters it goes over instead).
#include "content/Blocks.h"
#include "content/InlineMarkdown.h"
#include "content/MessageContentModel.h"
#include "content/StreamingCleaner.h"
#include "content/TextCleaners.h"

#include "BenchRun.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

using namespace zorva::content;

namespace {

// An answer of about `kilobytes` KB made of the things answers hold.
QString answerOf(int kilobytes) {
  static const QStringList pieces{
      QStringLiteral("## Раздел %1\n\n"),
      QStringLiteral("Обычный абзац с **жирным** словом, *курсивом* и `кодом`, который продолжается\n"
                     "на следующей строке и ссылается на источник [%1](https://www.example%1.com/page). 🙂\n\n"),
      QStringLiteral("- первый пункт списка с `функцией()`\n- второй пункт **важный**\n- третий пункт\n\n"),
      QStringLiteral("1. шаг один\n2. шаг два с *пояснением*\n3. шаг три\n\n"),
      QStringLiteral("```python\ndef f(x):\n    \"\"\"Docstring.\"\"\"\n    return x * %1  # comment\n\nprint(f(2))\n```\n\n"),
      QStringLiteral("| Имя | Значение | Заметка |\n|:--|:-:|--:|\n| a | **1** | `x` |\n| b | 2 | $y$ |\n| c | 3 | текст |\n\n"),
      QStringLiteral("Ещё один абзац, довольно длинный, чтобы строки были похожи на настоящий ответ модели, "
                     "с числами 3.14 и 42 и знаками препинания.\n\n"),
  };
  QString text;
  for (int i = 0; text.size() * 2 < kilobytes * 1024; ++i) {
    const QString& p = pieces.at(i % pieces.size());
    text += p.contains(QStringLiteral("%1")) ? p.arg(i) : p;
  }
  return text;
}

void parseInlines(const QList<Block>& blocks, benchmark::State&) {
  for (const Block& b : blocks) {
    if (b.isText()) benchmark::DoNotOptimize(parseInlineMarkdown(b.content));
    for (const QString& h : b.headers) benchmark::DoNotOptimize(parseInlineMarkdown(h));
    for (const QStringList& row : b.rows)
      for (const QString& c : row) benchmark::DoNotOptimize(parseInlineMarkdown(c));
  }
}

void BM_CleanAndParse1MB(benchmark::State& state) {
  const QString text = answerOf(zorva::bench::sized(1024, 64));
  for (auto _ : state) {
    clearEmojiCache();
    const CleanedText cleaned = cleanMessageText(text);
    const QList<Block> blocks = parseBlocks(cleaned.text);
    parseInlines(blocks, state);
    benchmark::DoNotOptimize(blocks.size());
  }
  state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_CleanAndParse1MB)->Unit(benchmark::kMillisecond)->Apply(zorva::bench::oneRoundInSmokeRun);

void BM_CmarkGfm1MB(benchmark::State& state) {
  const QByteArray utf8 = answerOf(zorva::bench::sized(1024, 64)).toUtf8();
  cmark_gfm_core_extensions_ensure_registered();
  for (auto _ : state) {
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char* name : {"table", "strikethrough", "autolink"})
      if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name)) cmark_parser_attach_syntax_extension(parser, ext);
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node* doc = cmark_parser_finish(parser);
    benchmark::DoNotOptimize(doc);
    cmark_node_free(doc);
    cmark_parser_free(parser);
  }
  state.SetBytesProcessed(state.iterations() * utf8.size());
}
BENCHMARK(BM_CmarkGfm1MB)->Unit(benchmark::kMillisecond)->Apply(zorva::bench::oneRoundInSmokeRun);

// Streams the answer in 24-character chunks; reports CPU time per KB.
template <bool withCleaners>
void streamAnswer(benchmark::State& state) {
  const QString answer = answerOf(int(state.range(0)));
  for (auto _ : state) {
    MessageContentModel model;
    model.setStreaming(true);
    QString sofar;
    for (qsizetype at = 0; at < answer.size();) {
      const qsizetype next = std::min(answer.size(), at + 24);
      sofar.append(QStringView(answer).mid(at, next - at));
      at = next;
      if constexpr (withCleaners)
        model.setText(sofar);
      else
        model.setCleanedText({sofar, std::nullopt});
    }
    benchmark::DoNotOptimize(model.rowCount());
  }
  const double kb = answer.toUtf8().size() / 1024.0;
  // KB streamed per CPU second: the inverse of the CPU per KB.
  state.counters["KB_per_s"] = benchmark::Counter(kb, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StreamParserAndModel(benchmark::State& state) { streamAnswer<false>(state); }
BENCHMARK(BM_StreamParserAndModel)
    ->Arg(10)
    ->Arg(zorva::bench::sized(200, 20))
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorva::bench::oneRoundInSmokeRun);

void BM_StreamWithCleaners(benchmark::State& state) { streamAnswer<true>(state); }
BENCHMARK(BM_StreamWithCleaners)
    ->Arg(10)
    ->Arg(zorva::bench::sized(200, 20))
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorva::bench::oneRoundInSmokeRun);

// Every marker citing a site of its own, numbered downwards, so a new source
// goes before most of the others: cleaned whole, then streamed in 16 pieces
// through the block model. Goal: 20,000 markers within 8× the time of 5,000.
void BM_ManyCitations(benchmark::State& state) {
  const int markers = int(state.range(0));
  QString text;
  for (int i = markers; i > 0; --i) text += QStringLiteral("факт [%1](https://site%2.ru/p).\n\n").arg(i % 99 + 1).arg(i);
  for (auto _ : state) {
    const CleanedText cleaned = cleanMessageText(text);
    MessageContentModel model;
    model.setStreaming(true);
    QString sofar;
    const qsizetype piece = text.size() / 16 + 1;
    for (qsizetype at = 0; at < text.size(); at += piece) {
      sofar += QStringView(text).mid(at, piece);
      model.setText(sofar);
    }
    model.setStreaming(false);
    if (!cleaned.citations || cleaned.citations->size() != markers || model.citationSources() != cleaned.citations)
      state.SkipWithError("the citations were lost");
  }
  state.SetComplexityN(markers);
}
BENCHMARK(BM_ManyCitations)
    ->Arg(zorva::bench::sized(5000, 50))
    ->Arg(zorva::bench::sized(20000, 200))
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorva::bench::oneRoundInSmokeRun);
// Alt texts that a code span runs through, titles that never close, links
// that never close, image syntax in code spans: each `repeat` times.
QString imageTrapsOf(int repeat) {
  return QStringLiteral("![a`b ").repeated(repeat) + QStringLiteral("![a](u 'x) ").repeated(repeat) +
         QStringLiteral("[![a](u \"t)](l ").repeated(repeat) + QStringLiteral("`![a](u)` ![b](v (w").repeated(repeat);
}

void BM_ImageScanTraps(benchmark::State& state) {
  const QString text = imageTrapsOf(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(parseBlocks(text).size());
  const double kb = text.toUtf8().size() / 1024.0;
  state.counters["KB_per_s"] = benchmark::Counter(kb, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImageScanTraps)
    ->Arg(zorva::bench::sized(4000, 40))
    ->Arg(zorva::bench::sized(16000, 160))
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorva::bench::oneRoundInSmokeRun);

QString cleanerTrapsOf(int repeat) {
  return QStringLiteral("[1](https://a.ru ").repeated(repeat) + QStringLiteral("[x](https://zorva ").repeated(repeat) +
         QStringLiteral("<video><source src=\"a\">").repeated(repeat) + QStringLiteral("**a *b `c ").repeated(repeat);
}

void BM_ScanTraps(benchmark::State& state) {
  const QString text = cleanerTrapsOf(int(state.range(0)));
  for (auto _ : state) {
    clearEmojiCache();
    if (cleanMessageText(text).text != text) state.SkipWithError("the traps did not come out whole");
  }
  const double kb = text.toUtf8().size() / 1024.0;
  state.counters["KB_per_s"] = benchmark::Counter(kb, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScanTraps)
    ->Arg(zorva::bench::sized(8000, 80))
    ->Arg(zorva::bench::sized(32000, 320))
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorva::bench::oneRoundInSmokeRun);

void streamCleaner(benchmark::State& state, const QString& text) {
  const QString whole = cleanMessageText(text).text;
  for (auto _ : state) {
    StreamingTextCleaner cleaner;
    for (qsizetype at = 0; at < text.size(); at += 24) cleaner.append(QStringView(text).mid(at, 24));
    if (cleaner.text() != whole) state.SkipWithError("the streamed clean differs from the whole one");
  }
  const double kb = text.toUtf8().size() / 1024.0;
  state.counters["KB_per_s"] = benchmark::Counter(kb, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StreamCleaner(benchmark::State& state) { streamCleaner(state, answerOf(int(state.range(0)))); }
BENCHMARK(BM_StreamCleaner)
    ->Arg(10)
    ->Arg(zorva::bench::sized(200, 20))
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorva::bench::oneRoundInSmokeRun);

// A line that is no status line from its first words goes out as it comes,
// not held back whole until its break.
void BM_StreamCleanerOneLine(benchmark::State& state) {
  streamCleaner(state, QStringLiteral("Слово **жирное** и `код` в одной длинной строке. ").repeated(state.range(0)));
}
BENCHMARK(BM_StreamCleanerOneLine)
    ->Arg(zorva::bench::sized(500, 50))
    ->Arg(zorva::bench::sized(4000, 400))
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorva::bench::oneRoundInSmokeRun);

// A video element opened at the start and never closed holds the answer
// back; the same answer without it is the reference, and the two stay close
// per character as the answer grows.
void BM_StreamCleanerVideoLeftOpen(benchmark::State& state) {
  const QString unit = QStringLiteral("Слово **жирное** и `код`.\n");
  const bool open = state.range(1) != 0;
  streamCleaner(state, (open ? QStringLiteral("<video><source src=\"a\">") : QString()) + unit.repeated(state.range(0)));
}
BENCHMARK(BM_StreamCleanerVideoLeftOpen)
    ->Args({zorva::bench::sized(1000, 50), 0})
    ->Args({zorva::bench::sized(1000, 50), 1})
    ->Args({zorva::bench::sized(8000, 400), 0})
    ->Args({zorva::bench::sized(8000, 400), 1})
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorva::bench::oneRoundInSmokeRun);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return zorva::bench::runBenchmarks(&argc, argv);
}
