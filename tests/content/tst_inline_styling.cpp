// Inline styling read back per character from the filled documents, the
// dangling markers of streamed text, styling and filling a block as it
// grows, inline formulas, the chat font size,
// the syntax highlighter's token ranges and the table's cell widths.
#include "content/Blocks.h"
#include "content/InlineMarkdown.h"
#include "content/CodeFiller.h"
#include "content/CodeSlicer.h"
#include "content/CodeStyle.h"
#include "content/StyledDocument.h"
#include "content/TableCells.h"
#include "content/TextBlockFiller.h"
#include "content/TextRunSlicer.h"
#include "content/SyntaxHighlighter.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "ContentTestSupport.h"

#include <QDebug>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <map>
#include <memory>

using namespace zorva;
using namespace zorva::content;
using zorva::test::describe;
using Token = syntaxhighlighter::Token;

namespace {

const ContentColors colors = ContentColors::forAppearance(QColor(Qt::black), false);

// One letter per character of the document: p plain, b bold, i italic,
// c code, m marker.
QString styleMap(const QTextDocument& doc) {
  QString map;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QTextCharFormat cf = f.charFormat();
      QChar letter = u'p';
      if (cf.fontFamilies().toStringList().value(0) == monoFontFamily())
        letter = u'c';
      else if (cf.fontItalic())
        letter = u'i';
      else if (cf.fontWeight() >= 700)
        letter = u'b';
      else if (cf.foreground().color().alphaF() < 0.9)
        letter = u'm';
      map += QString(f.length(), letter);
    }
  return map;
}

QString describeRuns(const QList<InlineRun>& runs) {
  static const char* const names[] = {"p", "b", "i", "c", "m", "n", "f"};
  QStringList out;
  for (const InlineRun& run : runs) out << QString::fromLatin1(names[int(run.style)]) + u':' + run.text;
  return out.join(u'|');
}

// Every paragraph's format, then the text of each stretch of one character
// format with all of that format's properties.
QString formatDump(const QTextDocument& doc) {
  QString dump;
  QDebug out(&dump);
  out.nospace();
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    out << "¶" << block.blockFormat().properties() << block.charFormat().properties();
    QString text;
    QTextCharFormat format;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!text.isEmpty() && f.charFormat() != format) {
        out << "[" << text << "]" << format.properties();
        text.clear();
      }
      text += f.text();
      format = f.charFormat();
    }
    if (!text.isEmpty()) out << "[" << text << "]" << format.properties();
  }
  return dump;
}

}  // namespace

class InlineStylingTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { resetChatFontSizeForTests(); }
  void readBack_data();
  void readBack();
  void unclosedMarkers_data();
  void unclosedMarkers();
  void inlineLatex();
  void fragments();
  void fontSizeSetting();
  void highlighter_data();
  void highlighter();
  void highlighterRuleSets();
  void tableCells();
  void tableGeometry();
  void fillIsOneChange();
  void growingStyleEqualsWhole();
  void streamedFillEqualsWholeFill();
  void streamedRunEqualsWholeRun();
  void streamEndsAsSetWhole();
  void longParagraphsAreCutAtLines();
  void streamedSlicesEqualWholeSlices();
  void streamedCodeSlicesEqualWholeCode();
  void windowsLineEndsInCode();
  void streamedCodeEqualsWholeCode();
};

void InlineStylingTest::readBack_data() {
  QTest::addColumn<QString>("content");
  QTest::addColumn<bool>("streaming");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("styles");
  QTest::newRow("spans") << QStringLiteral("**bold** and *it* and `x`") << false << QStringLiteral("bold and it and x")
                         << QStringLiteral("bbbbpppppiipppppc");
  QTest::newRow("no nesting") << QStringLiteral("**a *b* c**") << false << QStringLiteral("a *b* c")
                              << QStringLiteral("bbbbbbb");
  QTest::newRow("triple star") << QStringLiteral("***x***") << false << QStringLiteral("*x*") << QStringLiteral("bbp");
  QTest::newRow("links stay") << QStringLiteral("[Видео](a.mp4)") << false << QStringLiteral("[Видео](a.mp4)")
                              << QStringLiteral("pppppppppppppp");
  QTest::newRow("streaming bold") << QStringLiteral("Here is **bol") << true << QStringLiteral("Here is bol")
                                  << QStringLiteral("ppppppppppp");
  QTest::newRow("streaming code") << QStringLiteral("use `cod") << true << QStringLiteral("use cod") << QStringLiteral("ppppppp");
  QTest::newRow("streaming star") << QStringLiteral("*a **b**") << true << QStringLiteral("a b") << QStringLiteral("ppb");
  // A finished answer keeps every character.
  QTest::newRow("finished keeps star") << QStringLiteral("2 * 3") << false << QStringLiteral("2 * 3") << QStringLiteral("ppppp");
  QTest::newRow("finished keeps bold") << QStringLiteral("Here is **bol") << false << QStringLiteral("Here is **bol")
                                       << QStringLiteral("ppppppppppppp");
}

void InlineStylingTest::readBack() {
  QFETCH(QString, content);
  QFETCH(bool, streaming);
  QFETCH(QString, text);
  QFETCH(QString, styles);
  QTextDocument doc;
  fillTextBlock(doc, Block::paragraph(content), streaming, colors);
  QCOMPARE(doc.toPlainText(), text);
  QCOMPARE(styleMap(doc), styles);
}

void InlineStylingTest::unclosedMarkers_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("stripped");
  QTest::newRow("odd doubles") << QStringLiteral("**a** **b") << QStringLiteral("**a** b");
  QTest::newRow("odd ticks") << QStringLiteral("`a` `b") << QStringLiteral("`a` b");
  QTest::newRow("lone star") << QStringLiteral("2 * 3") << QStringLiteral("2  3");
  QTest::newRow("balanced") << QStringLiteral("**a** *b* `c`") << QStringLiteral("**a** *b* `c`");
  QTest::newRow("triple") << QStringLiteral("***") << QStringLiteral("");
}

void InlineStylingTest::unclosedMarkers() {
  QFETCH(QString, text);
  QFETCH(QString, stripped);
  QCOMPARE(stripUnclosedMarkers(text), stripped);
}

void InlineStylingTest::inlineLatex() {
  const auto parts = parseInlineLatex(u"from $5 to $10");
  QCOMPARE(parts, (QList<TextPart>{{QStringLiteral("from "), false}, {QStringLiteral("5 to "), true}, {QStringLiteral("10"), false}}));
  QCOMPARE(parseInlineLatex(u"cost $$5"), (QList<TextPart>{{QStringLiteral("cost $$5"), false}}));
  QCOMPARE(parseInlineLatex(u"a $$ b $x"), (QList<TextPart>{{QStringLiteral("a $$ b "), false}, {QStringLiteral("$x"), false}}));
  QVERIFY(isSpecialBlock(Block::paragraph(QStringLiteral("area $\\pi r^2$"))));
  QVERIFY(!isSpecialBlock(Block::paragraph(QStringLiteral("cost $$5"))));
  // Until formulas are typeset, a paragraph shows them as written.
  QTextDocument doc;
  fillTextBlock(doc, Block::paragraph(QStringLiteral("area $\\pi$ **m**")), false, colors);
  QCOMPARE(doc.toPlainText(), QStringLiteral("area $\\pi$ m"));
  QCOMPARE(styleMap(doc), QStringLiteral("pppppcccccpb"));
}

void InlineStylingTest::fragments() {
  const TextFragment h5 = buildFragment(Block::header(5, QStringLiteral("T")), false);
  QCOMPARE(h5.fontSize, 14.0);
  QCOMPARE(h5.fontWeight, 500);
  QCOMPARE(h5.spacingBefore, 6.0);
  QCOMPARE(h5.spacingAfter, 2.0);
  const TextFragment bullet = buildFragment(Block::listItem(QStringLiteral("✅ done")), false);
  QCOMPARE(bullet.runs.first().text, QStringLiteral("  "));
  QCOMPARE(bullet.headIndent, 6.0);
  const TextFragment plain = buildFragment(Block::listItem(QStringLiteral("x")), false);
  QCOMPARE(plain.runs.first().text, QStringLiteral("  •  "));
  QCOMPARE(plain.headIndent, 28.0);
  const TextFragment numbered = buildFragment(Block::numberedListItem(3, QStringLiteral("x")), false);
  QCOMPARE(numbered.runs.first(), (InlineRun{QStringLiteral(" 3. "), RunStyle::numberMarker}));
  QTextDocument doc;
  fillTextBlock(doc, Block::listItem(QStringLiteral("x")), false, colors);
  QCOMPARE(styleMap(doc), QStringLiteral("mmmmmp"));
  QCOMPARE(doc.begin().blockFormat().leftMargin(), 28.0);
  QCOMPARE(doc.begin().blockFormat().textIndent(), -22.0);
  // Running text keeps the paragraph spacing between its blocks.
  const Block para = Block::paragraph(QStringLiteral("p")), header = Block::header(2, QStringLiteral("h"));
  const Block code = Block::codeBlock(std::nullopt, QStringLiteral("c"));
  QCOMPARE(gapBefore(nullptr, para), 0.0);
  QCOMPARE(gapBefore(&para, header), 22.0);
  QCOMPARE(gapBefore(&header, para), 4.0);
  QCOMPARE(gapBefore(&para, code), 0.0);
  QCOMPARE(gapBefore(&code, para), 0.0);
}

void InlineStylingTest::fontSizeSetting() {
  resetChatFontSizeForTests();
  UserDefaults::standard().set(QStringLiteral("chatFontSize"), 16.0);
  QCOMPARE(chatFontSize(), 16.0);
  UserDefaults::standard().set(QStringLiteral("chatFontSize"), 20.0);
  QCOMPARE(chatFontSize(), 16.0);  // read once per process
  QTextDocument doc;
  fillTextBlock(doc, Block::paragraph(QStringLiteral("a `b`")), false, colors);
  QTextCursor c(&doc);
  c.setPosition(1);
  QCOMPARE(c.charFormat().font().pixelSize(), 16);
  c.setPosition(3);
  QCOMPARE(c.charFormat().font().pixelSize(), 15);
  QCOMPARE(buildFragment(Block::header(1, QStringLiteral("h")), false).fontSize, 20.0);
  UserDefaults::standard().set(QStringLiteral("chatFontSize"), -1.0);
  resetChatFontSizeForTests();
  QCOMPARE(chatFontSize(), 13.0);
}

void InlineStylingTest::highlighter_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<QString>("code");
  // One letter per character: . unpainted, k keyword, s string, n number, c comment, t type.
  QTest::addColumn<QString>("tokens");
  QTest::newRow("swift let") << "swift" << "let x = 42" << "kkk.....nn";
  QTest::newRow("swift comment") << "Swift" << "// return 5" << "ccckkkkkkcn";
  QTest::newRow("python string") << "py" << "print(\"if 1\")" << "kkkkk.skksns.";
  QTest::newRow("python triple") << "python" << "\"\"\"a\nif\"\"\"" << "ssssskksss";
  QTest::newRow("html") << "html" << "<div class=\"a\">" << "kkkk.ttttt.sss.";
  QTest::newRow("html comment") << "xml" << "<!-- id -->" << "cccccttcccc";
  QTest::newRow("fallback hash") << "rust" << "x # y\n# T" << "..ccc.ccc";
  QTest::newRow("word boundary") << "" << "abc123 3.14" << ".......nnnn";
  QTest::newRow("js") << "tsx" << "const a = 'x'; console" << "kkkkk.....sss..ttttttt";
}

void InlineStylingTest::highlighter() {
  QFETCH(QString, language);
  QFETCH(QString, code);
  QFETCH(QString, tokens);
  QString map(code.size(), u'.');
  const QString letters = QStringLiteral("ksnct");
  for (const auto& span : syntaxhighlighter::highlight(code, language))
    for (qsizetype i = span.start; i < span.start + span.length; ++i) map[i] = letters[int(span.token)];
  QCOMPARE(map, tokens);
}

void InlineStylingTest::highlighterRuleSets() {
  QCOMPARE(syntaxhighlighter::ruleSetName(QStringLiteral("Python")), QStringLiteral("python"));
  QCOMPARE(syntaxhighlighter::ruleSetName(QStringLiteral("JSX")), QStringLiteral("javascript"));
  QCOMPARE(syntaxhighlighter::ruleSetName(QString()), QStringLiteral("fallback"));
  // Keywords are bold; the rest keeps the 14-pixel monospaced base.
  QTextDocument doc;
  fillCode(doc, QStringLiteral("let x = 42"), QStringLiteral("swift"), colors);
  QTextCursor c(&doc);
  c.setPosition(1);
  QCOMPARE(c.charFormat().fontWeight(), 700);
  QCOMPARE(c.charFormat().foreground().color(), tokenColor(int(Token::keyword)));
  c.setPosition(5);
  QCOMPARE(c.charFormat().fontWeight(), 400);
  QCOMPARE(c.charFormat().foreground().color(), colors.label);
  QCOMPARE(c.charFormat().font().pixelSize(), 14);
  // Indentation keeps the monospaced width.
  QTextDocument indented;
  fillCode(indented, QStringLiteral("x\n    return 1"), QStringLiteral("python"), colors);
  QTextCursor space(&indented);
  space.setPosition(4);
  QCOMPARE(space.charFormat().fontFamilies().toStringList().value(0), monoFontFamily());
}

void InlineStylingTest::tableCells() {
  const auto cleaned = [](const char* s) { return cleanTableCellLatex(QString::fromUtf8(s)); };
  QCOMPARE(cleaned("$$E = mc^2$$"), QStringLiteral("E = mc^2"));
  QCOMPARE(cleaned("costs $x^2$ here"), QStringLiteral("costs x^2 here"));
  QCOMPARE(cleaned("$5 and $6"), QStringLiteral("$5 and $6"));
  QCOMPARE(cleaned("price $10"), QStringLiteral("price $10"));
  QCOMPARE(cleaned("\\text{m}\\,\\text{s}"), QStringLiteral("m s"));
  QCOMPARE(cleaned("a  b   c"), QStringLiteral("a b c"));
  QCOMPARE(cleaned("   "), QString());
  QCOMPARE(cleaned("50\\% \\& \\_x \\$"), QStringLiteral("50% & _x $"));
  QTextDocument header, body;
  fillTableCell(header, QStringLiteral("a *i* `c`"), true, colors);
  QCOMPARE(styleMap(header), QStringLiteral("bbibc"));
  fillTableCell(body, QStringLiteral("**b** x **open"), false, colors);
  QCOMPARE(body.toPlainText(), QStringLiteral("b x **open"));
  QCOMPARE(styleMap(body), QStringLiteral("bpppppppppp").left(10));
  QTextCursor c(&body);
  c.setPosition(3);
  QCOMPARE(c.charFormat().foreground().color(), colors.secondaryText);
  QCOMPARE(c.charFormat().font().pixelSize(), 12);
}

void InlineStylingTest::tableGeometry() {
  // Narrow cells take the 140 minimum; a wide cell widens the grid; every
  // row shares the grid's width evenly.
  const TableGeometry g = content::tableGeometry({{10, 20}, {300, 10}, {5}});
  QCOMPARE(g.width, 332.0 + 140.0);
  QCOMPARE(g.cellWidth, (QList<double>{236, 236, 472}));
  QCOMPARE(content::tableGeometry({}).width, 0.0);
  QVERIFY(tableCellTextWidth(QStringLiteral("**wide header text**"), true) > tableCellTextWidth(QStringLiteral("x"), false));
}

// A text item lays its document out again on every change it is told of: a
// fill with many runs or tokens reaches it as a few changes, not one per run.
void InlineStylingTest::fillIsOneChange() {
  QTextDocument doc;
  doc.documentLayout();  // as under a text item: changes are told only to a laid-out document
  int changes = 0;
  QObject::connect(&doc, &QTextDocument::contentsChange, &doc, [&](int, int, int) { ++changes; });
  // Clearing the document and setting its margin are changes of their own.
  constexpr int fewChanges = 4;
  const QString runs = QStringLiteral("plain **bold** *it* `code` ").repeated(40);
  fillTextBlock(doc, Block::paragraph(runs), true, colors);
  QVERIFY2(changes <= fewChanges, qPrintable(QString::number(changes)));
  changes = 0;
  fillCode(doc, QStringLiteral("if (x) { return 1; }\n").repeated(40), QStringLiteral("cpp"), colors);
  QVERIFY2(changes <= fewChanges, qPrintable(QString::number(changes)));
  changes = 0;
  fillTableCell(doc, runs, false, colors);
  QVERIFY2(changes <= fewChanges, qPrintable(QString::number(changes)));
  fillTextBlock(doc, Block::paragraph(runs), true, colors);
  QVERIFY(doc.toPlainText().startsWith(QStringLiteral("plain bold it code plain")));
}

// Contents streamed in random chunks: after every chunk the growing styler's
// runs equal a whole parse of the text so far (dangling markers dropped),
// and once the answer is finished, a whole parse of every character; a long
// content is styled on from its last span, not from its start.
void InlineStylingTest::growingStyleEqualsWhole() {
  const QStringList contents{
      QStringLiteral("plain **bold** *it* `code` ").repeated(6),
      QStringLiteral("2 * 3 = 6, **a *b* c**, ***x***, `a` `b, **open and *lone"),
      QStringLiteral("``double`` tick, *star **inside* and ** spaced **, *it*** after, end*"),
      QStringLiteral("line one **bold\nnext** line *it\nstill* `code\nspans` lines ****"),
  };
  QRandomGenerator rng(15);
  for (const QString& content : contents) {
    for (int round = 0; round < 30; ++round) {
      GrowingInlineStyle style;
      qsizetype at = 0;
      while (at < content.size()) {
        at = std::min(content.size(), at + 1 + qsizetype(rng.bounded(round % 2 ? 3 : 12)));
        const QString sofar = content.left(at);
        QCOMPARE(describeRuns(style.update(sofar, true)), describeRuns(parseInlineMarkdown(stripUnclosedMarkers(sofar))));
      }
      QCOMPARE(describeRuns(style.update(content, false)), describeRuns(parseInlineMarkdown(content)));
    }
  }
  // Found by the fuzz target: grown one to five characters at a time, as it
  // grows them, the last step ends styled as the whole.
  {
    const QString found = QStringLiteral("**`*****`**") + QChar(0);
    GrowingInlineStyle grown;
    qsizetype at = 0;
    for (int index = 0; at < found.size(); ++index) {
      at = std::min(found.size(), at + 1 + index % 5);
      const QString sofar = found.left(at);
      QCOMPARE(describeRuns(grown.update(sofar, true)), describeRuns(parseInlineMarkdown(stripUnclosedMarkers(sofar))));
    }
    QCOMPARE(describeRuns(grown.update(found, false)), describeRuns(parseInlineMarkdown(found)));
    // Every way of cutting it in two.
    for (qsizetype cut = 1; cut < found.size(); ++cut) {
      GrowingInlineStyle two;
      two.update(found.left(cut), true);
      QCOMPARE(describeRuns(two.update(found, true)), describeRuns(parseInlineMarkdown(stripUnclosedMarkers(found))));
    }
  }
  GrowingInlineStyle style;
  QString text = QStringLiteral("plain **bold** *it* `code` ").repeated(200);
  style.update(text, true);
  const qsizetype before = style.runs().size();
  text += QStringLiteral("more **bo");
  style.update(text, true);
  QVERIFY2(style.keptRuns() >= before - 2, qPrintable(QStringLiteral("%1 of %2").arg(style.keptRuns()).arg(before)));
}

// A text item's document filled again on every chunk of its growing block
// reads back as one filled whole (text, block and character formats), and
// each fill rewrites it only from where the text changed.
void InlineStylingTest::streamedFillEqualsWholeFill() {
  const QString clean = QStringLiteral("Слово **жирное** и *курсив*, `код` и текст. ").repeated(12);
  const QList<Block> blocks{
      Block::paragraph(clean),
      Block::paragraph(QStringLiteral("2 * 3 и **a *b* c** с `незакрытым кодом, ***x*** и *lone")),
      Block::header(2, QStringLiteral("Заголовок с **жирным** и `кодом`")),
      Block::listItem(QStringLiteral("пункт с *курсивом* и **жирным** текстом")),
      Block::numberedListItem(3, QStringLiteral("шаг с `флагом` и *курсивом*")),
  };
  QRandomGenerator rng(16);
  for (const Block& whole : blocks) {
    for (int round = 0; round < 6; ++round) {
      QTextDocument doc;
      doc.documentLayout();
      TextBlockFiller filler;
      qsizetype at = 0, written = 0;
      while (at < whole.content.size()) {
        at = std::min(whole.content.size(), at + 1 + qsizetype(rng.bounded(round % 2 ? 4 : 24)));
        Block part = whole;
        part.content = whole.content.left(at);
        const qsizetype before = doc.characterCount() - 1;
        filler.fill(doc, part, true, colors);
        written += filler.lastEditWritten();
        QTextDocument reference;
        fillTextBlock(reference, part, true, colors);
        QCOMPARE(formatDump(doc), formatDump(reference));
        // Only the last span still arriving may change behind the end.
        if (whole.content == clean && before > 0) QVERIFY(filler.lastEditStart() >= before - 20);
      }
      if (whole.content == clean) QVERIFY2(written < 2 * clean.size(), qPrintable(QString::number(written)));
      filler.fill(doc, whole, false, colors);
      QTextDocument reference;
      fillTextBlock(reference, whole, false, colors);
      QCOMPARE(formatDump(doc), formatDump(reference));
    }
  }
  // Another block in the same document is filled whole.
  QTextDocument doc;
  TextBlockFiller filler;
  filler.fill(doc, Block::paragraph(QStringLiteral("один **два**")), true, colors);
  filler.fill(doc, Block::header(1, QStringLiteral("один **два** три")), true, colors);
  QCOMPARE(filler.lastEditStart(), 0);
  QTextDocument reference;
  fillTextBlock(reference, Block::header(1, QStringLiteral("один **два** три")), true, colors);
  QCOMPARE(formatDump(doc), formatDump(reference));
}

// A run of text blocks is one document, one paragraph per block with its
// own metrics and the space above it that the block before asks for. Text
// streamed in random chunks through the parser: after every chunk each run
// still growing, filled again into its document, reads back as one filled
// whole; a fill rewrites only the last paragraph (or what follows it), and
// all fills together write little more than the run holds.
void InlineStylingTest::streamedRunEqualsWholeRun() {
  QTextDocument doc;
  fillTextRun(doc, {Block::header(2, QStringLiteral("Раздел")), Block::paragraph(QStringLiteral("Текст **жирный**")),
                    Block::listItem(QStringLiteral("пункт")), Block::header(1, QStringLiteral("Глава"))},
              false, colors);
  QCOMPARE(doc.blockCount(), 4);
  QCOMPARE(doc.toPlainText(), QStringLiteral("Раздел\nТекст жирный\n  •  пункт\nГлава"));
  QCOMPARE(styleMap(doc), QStringLiteral("pppppp") + QStringLiteral("ppppppbbbbbb") + QStringLiteral("mmmmmppppp") + QStringLiteral("bbbbb"));
  const QList<double> tops{0, 4, 12, 8 + 12};
  for (int i = 0; i < 4; ++i) QCOMPARE(doc.findBlockByNumber(i).blockFormat().topMargin(), tops.at(i));
  QCOMPARE(doc.findBlockByNumber(2).blockFormat().leftMargin(), 28.0);
  QCOMPARE(doc.findBlockByNumber(1).charFormat().fontWeight(), 400);
  QCOMPARE(doc.findBlockByNumber(0).begin().fragment().charFormat().font().pixelSize(), 17);

  const QString answer =
      QStringLiteral("## Раздел с **жирным**\n\nАбзац с *курсивом*, `кодом` и 2 * 3 текстом.\n\n- пункт **один**\n- пункт два\n\n"
                     "1. шаг `первый`\n2. шаг\n\nЦена $5 и **конец")
          .repeated(6) +
      QStringLiteral("\n\n```\nкод\n```\n\nПосле кода **жирное** слово.");
  QRandomGenerator rng(17);
  for (int round = 0; round < 4; ++round) {
    std::map<qsizetype, std::pair<std::unique_ptr<QTextDocument>, std::unique_ptr<TextBlockFiller>>> runs;
    qsizetype at = 0, written = 0;
    while (at < answer.size()) {
      at = std::min(answer.size(), at + 1 + qsizetype(rng.bounded(round % 2 ? 5 : 30)));
      const QList<Block> blocks = parseBlocks(answer.left(at));
      const QList<Segment> segments = groupSegments(blocks);
      for (qsizetype s = std::max(qsizetype(0), segments.size() - 2); s < segments.size(); ++s) {
        if (!segments.at(s).text) continue;
        auto& [runDoc, filler] = runs[segments.at(s).first];
        if (!runDoc) {
          runDoc = std::make_unique<QTextDocument>();
          runDoc->documentLayout();
          filler = std::make_unique<TextBlockFiller>();
        }
        const QList<Block> run = blocks.mid(segments.at(s).first, segments.at(s).count);
        const qsizetype lastParagraph = runDoc->lastBlock().position();
        filler->fill(*runDoc, run, true, colors);
        written += filler->lastEditWritten();
        QTextDocument reference;
        fillTextRun(reference, run, true, colors);
        QCOMPARE(formatDump(*runDoc), formatDump(reference));
        QCOMPARE(runDoc->blockCount(), run.size());
        QVERIFY2(filler->lastEditStart() >= lastParagraph - 1, qPrintable(QStringLiteral("%1 < %2").arg(filler->lastEditStart()).arg(lastParagraph)));
      }
    }
    const QList<Block> blocks = parseBlocks(answer);
    const Segment first = groupSegments(blocks).first();
    auto& [runDoc, filler] = runs[0];
    QVERIFY2(written < 3 * answer.size(), qPrintable(QString::number(written)));
    // The end of the stream keeps every character.
    filler->fill(*runDoc, blocks.mid(first.first, first.count), false, colors);
    QTextDocument reference;
    fillTextRun(reference, blocks.mid(first.first, first.count), false, colors);
    QCOMPARE(formatDump(*runDoc), formatDump(reference));
    QVERIFY(runDoc->toPlainText().contains(QStringLiteral("2 * 3")));
  }
}

// An answer streamed in random chunks and then ended reads back exactly as
// the same text set whole, paragraph formats included: a paragraph that
// showed empty while streaming (a "***" rule, a lone "*") gets its own
// indent and space above at the end, not those of the block that followed.
void InlineStylingTest::streamEndsAsSetWhole() {
  const QStringList answers{
      QStringLiteral("Вступление\n\n***\n\n- пункт после черты\n- ещё пункт\n\n*\n\n## Заголовок\n\n1. шаг\n\n**\n\nконец"),
      QStringLiteral("- пункт\n***\n1. шаг\n*\n### Раздел\n`\n- список"),
      QStringLiteral("абзац с *курсивом\n\n**\n\n- пункт `код\n\n*"),
  };
  // Each run of text as the view fills it: its own document and filler.
  struct Run {
    std::unique_ptr<QTextDocument> doc = std::make_unique<QTextDocument>();
    TextBlockFiller filler;
  };
  QRandomGenerator rng(27);
  for (const QString& answer : answers) {
    qsizetype end = 0;
    while (end < answer.size()) {
      end = std::min(answer.size(), end + 1 + qsizetype(rng.bounded(6)));
      const QString text = answer.left(end);
      std::map<qsizetype, Run> runs;
      qsizetype at = 0;
      while (at < end) {
        at = std::min(end, at + 1 + qsizetype(rng.bounded(5)));
        const QList<Block> blocks = parseBlocks(text.left(at));
        for (const Segment& s : groupSegments(blocks)) {
          if (!s.text) continue;
          Run& run = runs[s.first];
          run.filler.fill(*run.doc, blocks.mid(s.first, s.count), true, colors);
        }
      }
      // The stream ends: every run is filled with its settled blocks.
      const QList<Block> blocks = parseBlocks(text);
      for (const Segment& s : groupSegments(blocks)) {
        if (!s.text) continue;
        Run& run = runs[s.first];
        run.filler.fill(*run.doc, blocks.mid(s.first, s.count), false, colors);
        QTextDocument whole;
        fillTextRun(whole, blocks.mid(s.first, s.count), false, colors);
        QVERIFY2(formatDump(*run.doc) == formatDump(whole), qPrintable(describe(blocks)));
      }
    }
  }
}

namespace {

// Every line as drawn: where it stands and what it holds.
QStringList drawnLines(QTextDocument& doc) {
  QStringList out;
  QAbstractTextDocumentLayout* layout = doc.documentLayout();
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const QRectF box = layout->blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    for (int i = 0; i < lines->lineCount(); ++i) {
      const QTextLine line = lines->lineAt(i);
      out << QStringLiteral("%1,%2:%3")
                 .arg(box.x() + line.x())
                 .arg(box.y() + line.y())
                 .arg(block.text().mid(line.textStart(), line.textLength()));
    }
  }
  return out;
}

}  // namespace

// A long paragraph streamed into a document laid out at a width is held as
// several paragraphs cut where its lines start: every line is drawn where
// and as the paragraph whole draws it (indents and spacing included), the
// pieces stay short, copying reads the text whole, and a new width cuts
// again where the lines now start.
void InlineStylingTest::longParagraphsAreCutAtLines() {
  const QString words = QStringLiteral("Слово **жирное** и *курсив*, `код` и текст потока. ").repeated(60);
  const QString answer = QStringLiteral("## Заголовок\n\n") + words + QStringLiteral("\n\n- ") + words.left(2500) +
                         QStringLiteral("\n3. ") + words.left(1800) + QStringLiteral("\n\nКонец.");
  QRandomGenerator rng(29);
  QTextDocument doc;
  doc.setTextWidth(320);
  TextBlockFiller filler;
  qsizetype at = 0;
  while (at < answer.size()) {
    at = std::min(answer.size(), at + 40 + qsizetype(rng.bounded(400)));
    const QList<Block> run = parseBlocks(answer.left(at));
    filler.fill(doc, run, true, colors);
    QTextDocument whole;
    whole.setTextWidth(320);
    fillTextRun(whole, run, true, colors);
    QCOMPARE(drawnLines(doc), drawnLines(whole));
    QCOMPARE(TextBlockFiller::plainText(doc, 0, doc.characterCount() - 1), whole.toPlainText());
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) QVERIFY(block.length() < 1024 + 320);
  }
  QVERIFY2(filler.cuts().size() >= 5, qPrintable(QString::number(filler.cuts().size())));
  const QList<Block> run = parseBlocks(answer);
  filler.fill(doc, run, false, colors);
  {
    QTextDocument whole;
    whole.setTextWidth(320);
    fillTextRun(whole, run, false, colors);
    QCOMPARE(drawnLines(doc), drawnLines(whole));
  }
  for (const double width : {200.0, 520.0}) {
    doc.setTextWidth(width);
    filler.relayout(doc);
    QTextDocument whole;
    whole.setTextWidth(width);
    fillTextRun(whole, run, false, colors);
    QCOMPARE(drawnLines(doc), drawnLines(whole));
  }
  // A selection across a cut copies as the paragraph reads.
  const int cut = int(filler.cuts().first());
  QCOMPARE(TextBlockFiller::plainText(doc, cut - 30, cut + 31), doc.toPlainText().remove(cut, 1).mid(cut - 30, 60));
}

// "\r\n" ends a code line as "\n" does: each token is coloured where it
// stands, not one character further per line.
void InlineStylingTest::windowsLineEndsInCode() {
  const QString unix = QStringLiteral("x = 1\nif y:\n    return \"s\"  # c\n\n42");
  QString windows = unix;
  windows.replace(u'\n', QStringLiteral("\r\n"));
  QTextDocument crlf, lf;
  fillCode(crlf, windows, QStringLiteral("python"), colors);
  fillCode(lf, unix, QStringLiteral("python"), colors);
  QCOMPARE(crlf.toPlainText(), unix);
  QCOMPARE(formatDump(crlf), formatDump(lf));
  QTextCursor c(&crlf);
  c.setPosition(int(unix.indexOf(QStringLiteral("return"))) + 1);
  QCOMPARE(c.charFormat().fontWeight(), 700);
  c.setPosition(int(unix.indexOf(QStringLiteral("42"))) + 1);
  QCOMPARE(c.charFormat().foreground().color(), tokenColor(int(Token::number)));
}

// Code streamed in random chunks into one card's document: after every
// chunk it reads back as the same code filled whole (text, colours, line
// formats), though tokens that span lines or chunks (strings, comments,
// numbers, "\r" then "\n") change colour behind the end; each fill writes
// from the last line on, not the whole code.
void InlineStylingTest::streamedCodeEqualsWholeCode() {
  const QList<std::pair<QString, QString>> codes{
      {QStringLiteral("python"),
       QStringLiteral("def f(x):\n    \"\"\"doc\n    if 1 \"\"\"\n    s = 'it\\'s' + \"a\\\"b\"  # don't\n    return 3.14 * x\n\n"
                      "print(\"if 2\")\n")},
      {QStringLiteral("html"), QStringLiteral("<div class=\"a\">\n<!-- id\nstill -->\n<img src=\"x\" alt=\"y\">\n</div>")},
      {QStringLiteral("js"), QStringLiteral("const a = 1;\r\n// let b\r\nconsole.log(\"x\", 'y', 10.5);\r\nreturnValue = true\r\n")},
      {QString(), QStringLiteral("# title\nx = \"open string\nline two\" 12\nabc123 return\n")},
  };
  QRandomGenerator rng(28);
  for (const auto& [language, code] : codes) {
    for (int round = 0; round < 8; ++round) {
      QTextDocument doc;
      doc.documentLayout();
      CodeFiller filler;
      qsizetype at = 0;
      while (at < code.size()) {
        at = std::min(code.size(), at + 1 + qsizetype(rng.bounded(round % 2 ? 3 : 16)));
        filler.fill(doc, code.left(at), language, colors);
        QTextDocument whole;
        fillCode(whole, code.left(at), language, colors);
        QCOMPARE(formatDump(doc), formatDump(whole));
      }
    }
  }
  // A long block grows by lines: each fill starts on the last line.
  QTextDocument doc;
  CodeFiller filler;
  QString code;
  qsizetype written = 0;
  for (int line = 0; line < 400; ++line) {
    const qsizetype lastLine = code.isEmpty() ? 0 : code.lastIndexOf(u'\n', code.size() - 2) + 1;
    code += QStringLiteral("value_%1 = compute(%1, \"text\")  # note\n").arg(line);
    filler.fill(doc, code, QStringLiteral("python"), colors);
    written += filler.lastEditWritten();
    QVERIFY2(line == 0 || filler.lastEditStart() >= lastLine, qPrintable(QString::number(line)));
  }
  QVERIFY2(written <= 2 * code.size(), qPrintable(QString::number(written)));
}


namespace {

QString sliceText(const TextSlice& slice) {
  QTextDocument doc;
  fillTextSlice(doc, slice, ContentColors::forAppearance(Qt::black, false));
  return doc.toPlainText();
}

QString sliceDump(const TextSlice& slice) {
  QTextDocument doc;
  fillTextSlice(doc, slice, ContentColors::forAppearance(Qt::black, false));
  return (slice.continuation ? QStringLiteral("+") : QStringLiteral("|")) + slice.joinBefore + formatDump(doc);
}

}  // namespace

// A run streamed in chunks is cut into short slices: after every chunk the
// slices read, joined, as the run's text; those before the first one the
// slicer says changed are as they were; and once the stream ends they are
// exactly the slices of the same run set whole.
void InlineStylingTest::streamedSlicesEqualWholeSlices() {
  QString text = QStringLiteral("## Заголовок\n\n");
  for (int i = 0; i < 60; ++i) text += QStringLiteral("Строка %1 с **жирным, что\nидёт дальше** и `кодом` до конца.\n").arg(i);
  text += QStringLiteral("\n- пункт с *курсивом*\n- ещё пункт\n\n");
  for (int i = 0; i < 90; ++i) text += QStringLiteral("Предложение %1 без переноса строки, но с **жирным** словом. ").arg(i);
  text += QStringLiteral("\n\nКонец.");
  const auto runOf = [](const QString& t) {
    const QList<Block> blocks = parseBlocks(t);
    const QList<Segment> segments = groupSegments(blocks);
    return segments.isEmpty() ? QList<Block>{} : blocks.mid(segments.first().first, segments.first().count);
  };
  QRandomGenerator rng(2727);
  TextRunSlicer slicer;
  QStringList before;
  for (qsizetype end = 0; end < text.size();) {
    end = std::min(text.size(), end + 1 + qsizetype(rng.bounded(40)));
    const QList<Block> run = runOf(text.left(end));
    const qsizetype first = slicer.update(run, true, 600);
    const QList<TextSlice>& slices = slicer.slices();
    QStringList now;
    QString joined;
    for (const TextSlice& slice : slices) {
      now << sliceDump(slice);
      joined += slice.joinBefore + sliceText(slice);
    }
    for (qsizetype i = 0; i < std::min(first, before.size()); ++i) QCOMPARE(now.at(i), before.at(i));
    QTextDocument whole;
    fillTextRun(whole, run, true, ContentColors::forAppearance(Qt::black, false));
    QCOMPARE(joined, whole.toPlainText());
    for (qsizetype i = 0; i + 1 < slices.size(); ++i)
      QVERIFY2(sliceText(slices.at(i)).size() < TextRunSlicer::sliceLength + 600, qPrintable(QString::number(i)));
    before = now;
  }
  slicer.update(runOf(text), false, 600);
  TextRunSlicer whole;
  whole.update(runOf(text), false, 600);
  QVERIFY(whole.slices().size() > 6);
  // Each line drawn where the run whole draws it, across the items.
  const auto laidOut = [](QTextDocument& doc) {
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    doc.setDefaultTextOption(option);
    doc.setTextWidth(600);
    QStringList lines;
    for (QString line : drawnLines(doc)) lines << line.remove(QRegularExpression(QStringLiteral(",[-0-9.]+:")));
    return std::make_pair(lines, doc.size().height());
  };
  QTextDocument wholeDoc;
  fillTextRun(wholeDoc, runOf(text), false, ContentColors::forAppearance(Qt::black, false));
  const auto [wholeLines, wholeHeight] = laidOut(wholeDoc);
  QStringList sliceLines;
  double height = 0;
  for (const TextSlice& slice : whole.slices()) {
    QTextDocument doc;
    fillTextSlice(doc, slice, ContentColors::forAppearance(Qt::black, false));
    const auto [lines, h] = laidOut(doc);
    sliceLines << lines;
    height += h + slice.gapAbove();
  }
  QCOMPARE(sliceLines, wholeLines);
  QVERIFY2(std::abs(height - wholeHeight) < 1, qPrintable(QStringLiteral("%1 %2").arg(height).arg(wholeHeight)));
  QCOMPARE(slicer.slices().size(), whole.slices().size());
  for (qsizetype i = 0; i < whole.slices().size(); ++i) QCOMPARE(sliceDump(slicer.slices().at(i)), sliceDump(whole.slices().at(i)));
}

namespace {

// Each paragraph's dump, as formatDump writes it.
QStringList paragraphDumps(const QTextDocument& doc) {
  QStringList out;
  for (const QString& part : formatDump(doc).split(u'¶', Qt::SkipEmptyParts)) out << part;
  return out;
}

}  // namespace

// Code streamed in chunks is cut into slices of whole lines: after every
// chunk the slices' lines are the code's lines, formatted as the code whole
// formats them (a docstring across a cut coloured on both sides), and those
// before the first one said to have changed are as they were.
void InlineStylingTest::streamedCodeSlicesEqualWholeCode() {
  QString code;
  for (int line = 0; line < 300; ++line) {
    code += line % 50 == 30 ? QStringLiteral("    \"\"\"Документация,\n") : QString();
    code += QStringLiteral("value_%1 = compute(%1, \"text\")  # note\n").arg(line);
    code += line % 50 == 30 ? QStringLiteral("    конец\"\"\"\r\n") : QString();
  }
  QRandomGenerator rng(2728);
  CodeSlicer slicer;
  QStringList before;
  // A slice's drawing depends on its text, its tokens and the line break
  // before it, and on nothing else: a slice seen before is not drawn again
  // (the whole code is, at every chunk).
  QHash<QByteArray, QString> drawn;
  const auto drawingOf = [&](const CodeSlice& slice) {
    QByteArray key = slice.text.toUtf8();
    key += '\0';
    for (const auto token : slice.tokens) key += char(token);
    key += slice.breakBefore ? char(*slice.breakBefore) : '-';
    if (const auto known = drawn.constFind(key); known != drawn.constEnd()) return *known;
    QTextDocument doc;
    fillCodeSlice(doc, slice, colors);
    return *drawn.insert(key, paragraphDumps(doc).join(u'¶'));
  };
  for (qsizetype at = 0; at < code.size();) {
    at = std::min(code.size(), at + 1 + qsizetype(rng.bounded(150)));
    const qsizetype first = slicer.update(code.left(at), QStringLiteral("python"));
    QStringList now;
    for (const CodeSlice& slice : slicer.slices()) {
      now << drawingOf(slice);
      QVERIFY(slice.text.count(u'\n') < CodeSlicer::sliceLines);
    }
    for (qsizetype i = 0; i < std::min(first, before.size()); ++i) QCOMPARE(now.at(i), before.at(i));
    QTextDocument whole;
    fillCode(whole, code.left(at), QStringLiteral("python"), colors);
    QCOMPARE(now.join(u'¶'), paragraphDumps(whole).join(u'¶'));
    before = now;
  }
  QVERIFY(slicer.slices().size() > 5);
}

ZORVA_GUI_TEST_MAIN(InlineStylingTest)
#include "tst_inline_styling.moc"
