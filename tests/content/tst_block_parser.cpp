// The block parser: the line rules in their order, the recognisers, and the
// streaming parse that must always equal a parse of the whole text.
#include "content/Blocks.h"
#include "ContentTestSupport.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>

using namespace zorva::content;
using zorva::test::describe;

class BlockParserTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void rules_data();
  void rules();
  void recognisers();
  void streamingEqualsOneShot();
  void streamingKeepsSettledBlocks();
  void streamingRestartsOnEdit();
  void imageScanStaysLinear_data();
  void imageScanStaysLinear();
};

void BlockParserTest::rules_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("blocks");
  const auto row = [](const char* name, const QString& text, const QString& blocks) {
    QTest::newRow(name) << text << blocks;
  };
  row("empty", "", "");
  row("blank lines", "\n  \n\t\n", "");
  row("lines join", "line one\nline two", "p:line one line two");
  row("blank separates", "line one\n\nline two", "p:line one ¦ p:line two");
  row("fence with language", "```bash\nls -la\n```", "code(bash):ls -la");
  row("bare fence", "```\n\ncode\n\n```", "code(-):code");
  row("mermaid any case", "```Mermaid\ngraph\n```", "mermaid:graph");
  row("unterminated fence", "text\n```js\nlet a", "p:text ¦ code(js):let a");
  row("fence keeps markdown", "```\n# h\n| a |\n- b\n$$x\n![i](u)\n```", "code(-):# h⏎| a |⏎- b⏎$$x⏎![i](u)");
  row("fence word closes", "```\na\n```python\nb", "code(-):a ¦ p:b");
  row("indented fence is text", "  ```\nx", "p:``` x");
  row("inline formula line", "$$x^2$$", "latex:x^2");
  row("formula lines", "$$\na\nb\n$$", "latex:a⏎b");
  row("formula swallows rest", "p\n$$\na\n# b", "p:p ¦ latex:a⏎# b");
  row("table", "| a | b |\n|:--|--:|\n| 1 | 2 |\n\ntext", "table:a,b/LT/1,2 ¦ p:text");
  row("table ends at text", "| a |\n|:-:|\ntext", "table:a/C/ ¦ p:text");
  row("bar without separator", "| a |\nno dash", "p:| a | no dash");
  // Only a line of "-", ":" and blanks between bars separates: a row with a
  // dash in its text is a row, and the table without a separator is text.
  row("dash in a row is no separator", "| Имя | Возраст |\n| Анна - инженер | 30 |\n| Борис | 25 |",
      "p:| Имя | Возраст | | Анна - инженер | 30 | | Борис | 25 |");
  row("separator with blanks", "| a | b |\n| :--- |  ---: |\n| 1 | 2 |", "table:a,b/LT/1,2");
  row("separator needs a dash", "| a |\n| : |\n| 1 |", "p:| a | | : | | 1 |");
  row("header four", "#### Four", "h4:Four");
  row("header seven", "####### Seven", "p:####### Seven");
  row("header needs space", "#Title\n# ", "p:#Title #");
  row("emoji bullet", "✅ Done", "li:✅ Done");
  row("variation emoji", "❤️ love\n1️⃣ one", "p:❤️ love 1️⃣ one");
  row("inline images", "text ![a](u) more", "p:text ¦ img:u|a ¦ p:more");
  row("image line", "![](u)", "img:u|-");
  row("image broken over lines", "![a\nb](u)", "img:u|a b");
  // An image's address ends at its own ")": what follows is kept.
  row("image and caption", "![Логотип](https://e.com/l.png) (официальный логотип)",
      "img:https://e.com/l.png|Логотип ¦ p:(официальный логотип)");
  row("two images", "![a](u1) ![b](u2)", "img:u1|a ¦ img:u2|b");
  row("address with a pair of parentheses", "![w](https://w.org/F_(b))", "img:https://w.org/F_(b)|w");
  row("parentheses then caption", "![w](https://w.org/F_(b)) (c)", "img:https://w.org/F_(b)|w ¦ p:(c)");
  // Code spans come first: an image's markdown inside one is code to show.
  row("image syntax in a code span", "Синтаксис картинки: `![подпись](адрес)` — пишите так.",
      "p:Синтаксис картинки: `![подпись](адрес)` — пишите так.");
  row("code span alone", "`![a](u)`", "p:`![a](u)`");
  row("code span over lines", "Код `начало\n![a](u) конец` после", "p:Код `начало ![a](u) конец` после");
  row("code span after a double tick", "``![a](u)``", "p:``![a](u)``");
  row("code spans around an image", "`код` ![a](u) `ещё`", "p:`код` ¦ img:u|a ¦ p:`ещё`");
  row("lone tick is no code span", "it`s ![a](u)", "p:it`s ¦ img:u|a");
  row("code span from the alt on", "![a`](u) b` c", "p:![a`](u) b` c");
  row("code span inside the alt", "![`x`](u)", "img:u|`x`");
  row("code span inside the alt holding a close", "![a `](` b](u)", "img:u|a `](` b");
  // A title after the address is not part of it.
  row("title in double quotes", "![Схема](https://e.com/s.png \"Заголовок\")", "img:https://e.com/s.png|Схема");
  row("title in single quotes, inline", "до ![a](u 'т') после", "p:до ¦ img:u|a ¦ p:после");
  row("title in parentheses", "![a](u (т))", "img:u|a");
  row("title holding a parenthesis", "![a](u \"x) y\") z", "img:u|a ¦ p:z");
  row("address with a blank and no title", "![a](my pic.png)", "img:my pic.png|a");
  // A linked image is one image that leads to its link.
  row("linked image", "[![a](https://i.e/b.svg)](https://site.e/x)", "img:https://i.e/b.svg|a|→https://site.e/x");
  row("badges", "[![b1](i1)](l1) [![b2](i2 \"t\")](l2 \"u\")", "img:i1|b1|→l1 ¦ img:i2|b2|→l2");
  row("linked image in a line", "Сборка: [![ok](i)](l) — зелёная", "p:Сборка: ¦ img:i|ok|→l ¦ p:— зелёная");
  row("linked image over lines", "[![a\nb](i)](l)", "img:i|a b|→l");
  row("bracket that is no link", "[![a](i)] текст", "p:[ ¦ img:i|a ¦ p:] текст");
  row("link never closed", "[![a](i)](l", "p:[ ¦ img:i|a ¦ p:](l");
  row("numbered", "3. Third", "n3:Third");
  row("numbered too big", "12345678901234567890. x", "p:12345678901234567890. x");
  row("no blank after dot", "1.5 kg of flour", "p:1.5 kg of flour");
  row("header ends paragraph", "para\n# Title", "p:para ¦ h1:Title");
  row("bullets", "- a\n* b\n• c\n-a\n--- ", "li:a ¦ li:b ¦ li:c ¦ p:-a ---");
  row("bold is no bullet", "**bold**", "p:**bold**");
  // Text after a closing "$$" on its line is kept as a paragraph.
  row("formula then text", "$$E=mc^2$$ (1)", "latex:E=mc^2 ¦ p:(1)");
  row("formula lines then text", "$$\na\nb$$ (2)\nmore", "latex:a⏎b ¦ p:(2) more");
}

void BlockParserTest::rules() {
  QFETCH(QString, text);
  QFETCH(QString, blocks);
  QCOMPARE(describe(parseBlocks(text)), blocks);
}

void BlockParserTest::recognisers() {
  QCOMPARE(parseHeader(u"### Title"), std::make_optional(std::pair<int, QString>(3, QStringLiteral("Title"))));
  QVERIFY(!parseHeader(u"#\tTitle"));
  QCOMPARE(parseListItem(u"- a"), std::make_optional(QStringLiteral("a")));
  QVERIFY(!parseListItem(u"-a"));
  QCOMPARE(parseNumberedListItem(u"12. Step"), std::make_optional(std::pair<qint64, QString>(12, QStringLiteral("Step"))));
  QCOMPARE(parseTableRow(u"| a | b |"), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
  QCOMPARE(parseTableRow(u"|"), QStringList({QString()}));
  QCOMPARE(parseTableRow(u"||a|b||"), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
  QCOMPARE(parseTableAlignments(u"|:---:|---:|:---|---|"),
           QList<ColumnAlignment>({ColumnAlignment::center, ColumnAlignment::trailing, ColumnAlignment::leading,
                                   ColumnAlignment::leading}));
  QCOMPARE(trimBlanks(u"\u00a0\t a \u3000"), QStringView(u"a"));
  QCOMPARE(trimBlanks(u"a\r"), QStringView(u"a\r"));
}

// Fixture answers fed in random chunks: after every chunk the blocks equal a
// parse of the text so far, and blocks the parser called settled never change.
void BlockParserTest::streamingEqualsOneShot() {
  QRandomGenerator rng(14);
  for (const QString& answer : zorva::test::fixtureAnswers()) {
    for (int round = 0; round < 40; ++round) {
      StreamingBlockParser parser;
      QList<Block> settled;
      qsizetype at = 0;
      while (at < answer.size()) {
        at = std::min(answer.size(), at + 1 + qsizetype(rng.bounded(round % 2 ? 4 : 24)));
        const QString sofar = answer.left(at);
        const QList<Block>& blocks = parser.update(sofar);
        QCOMPARE(describe(blocks), describe(parseBlocks(sofar)));
        QVERIFY(parser.sealedCount() >= settled.size());
        QCOMPARE(blocks.mid(0, settled.size()), settled);
        settled = blocks.mid(0, parser.sealedCount());
      }
      QCOMPARE(parser.blocks(), parseBlocks(answer));
    }
  }
}

// A long answer of many paragraphs settles all but its tail, and a code
// block that is still open settles what came before it.
void BlockParserTest::streamingKeepsSettledBlocks() {
  StreamingBlockParser parser;
  QString text;
  for (int i = 0; i < 50; ++i) text += QStringLiteral("Абзац %1.\n\n").arg(i);
  parser.update(text);
  QCOMPARE(parser.blocks().size(), 50);
  QCOMPARE(parser.sealedCount(), 50);
  text += QStringLiteral("```cpp\nint a;\n");
  parser.update(text);
  QCOMPARE(parser.keptCount(), 50);
  QCOMPARE(parser.sealedCount(), 50);
  text += QStringLiteral("int b;\n");
  parser.update(text);
  QCOMPARE(describe(parser.blocks().mid(50)), QStringLiteral("code(cpp):int a;⏎int b;"));
  // A paragraph that grows line by line is read on from its last line, not from its start.
  StreamingBlockParser lines;
  QString paragraph;
  for (int i = 0; i < 100; ++i) paragraph += QStringLiteral("строка %1 абзаца\n").arg(i);
  const qsizetype lastLine = paragraph.size();
  paragraph += QStringLiteral("последняя");
  lines.update(paragraph);
  QCOMPARE(lines.resumeOffset(), lastLine);
  QCOMPARE(lines.sealedCount(), 0);
  paragraph += QStringLiteral(" строка\n\nНовый");
  QCOMPARE(describe(lines.updateGrowing(paragraph, lastLine + 9)).count(QStringLiteral(" ¦ ")), 1);
  QCOMPARE(lines.sealedCount(), 1);
  QCOMPARE(lines.blocks(), parseBlocks(paragraph));
  // A table row that is still arriving is not settled into the table before it.
  StreamingBlockParser table;
  table.update(QStringLiteral("| a |\n|---|\n| 1 |\n"));
  QCOMPARE(table.sealedCount(), 0);
  QCOMPARE(describe(table.update(QStringLiteral("| a |\n|---|\n| 1 |\n| 2 |"))), QStringLiteral("table:a/L/1;2"));
  // A growing table is read on from its last row, not from its header, and
  // the rows it had are the same rows (shared, not built again).
  StreamingBlockParser rows;
  QString grid = QStringLiteral("| a | b |\n|---|---|\n");
  for (int i = 0; i < 200; ++i) grid += QStringLiteral("| %1 | x |\n").arg(i);
  const qsizetype lastRow = grid.size();
  grid += QStringLiteral("| 200 | y");
  const QList<Block> before = rows.update(grid);
  QCOMPARE(rows.resumeOffset(), lastRow);
  QCOMPARE(before.size(), 1);
  QCOMPARE(before.first().rows.size(), 201);
  grid += QStringLiteral(" |\n| 201 |");
  const QList<Block>& after = rows.updateGrowing(grid, lastRow + 8);
  QCOMPARE(after, parseBlocks(grid));
  QCOMPARE(rows.resumeOffset(), grid.lastIndexOf(u'\n') + 1);
  QCOMPARE(after.first().rows.at(150).constData(), before.first().rows.at(150).constData());
  grid += QStringLiteral("\n\nпосле");
  QCOMPARE(describe(rows.update(grid, true)).section(QStringLiteral(" ¦ "), 1), QStringLiteral("p:после"));
  QCOMPARE(rows.blocks(), parseBlocks(grid));
  QCOMPARE(rows.sealedCount(), 1);
}

void BlockParserTest::streamingRestartsOnEdit() {
  StreamingBlockParser parser;
  parser.update(QStringLiteral("one\n\ntwo\n\nthree"));
  QCOMPARE(parser.sealedCount(), 2);
  const QString edited = QStringLiteral("uno\n\ntwo\n\nthree");
  QCOMPARE(describe(parser.update(edited)), QStringLiteral("p:uno ¦ p:two ¦ p:three"));
  QCOMPARE(parser.keptCount(), 0);
  QCOMPARE(describe(parser.update(QStringLiteral("uno"))), QStringLiteral("p:uno"));
}

// Text made to be slow for an image scan that starts over at every "![":
// alt texts that a code span runs through, titles that never close,
// links that never close, image syntax in code spans. The scan's work is
// counted, not timed: the characters it reads stay within a small multiple
// of the text's length, at every size.
void BlockParserTest::imageScanStaysLinear_data() {
  QTest::addColumn<QStringList>("units");  // the text: each unit repeated, one after the other
  const QString altThroughCode = QStringLiteral("![a`b "), openTitles = QStringLiteral("![a](u 'x) "),
                openLinks = QStringLiteral("[![a](u \"t)](l "), inCode = QStringLiteral("`![a](u)` ![b](v (w");
  QTest::newRow("alt text through code spans") << QStringList{altThroughCode};
  QTest::newRow("titles that never close") << QStringList{openTitles};
  QTest::newRow("links that never close") << QStringList{openLinks};
  QTest::newRow("images in code spans") << QStringList{inCode};
  QTest::newRow("addresses that never close") << QStringList{QStringLiteral("![a](u (x ")};
  QTest::newRow("all in one text") << QStringList{altThroughCode, openTitles, openLinks, inCode};
}

void BlockParserTest::imageScanStaysLinear() {
  QFETCH(QStringList, units);
  for (const int repeat : {10, 1000, 16000}) {
    QString text;
    for (const QString& unit : units) text += unit.repeated(repeat);
    qsizetype reads = 0;
    parseLineWithInlineImages(text, 0, false, &reads);
    const QString figures = QStringLiteral("%1 reads of %2 characters").arg(reads).arg(text.size());
    // Every character is looked at: a count that misses work shows here.
    QVERIFY2(reads >= text.size(), qPrintable(figures));
    QVERIFY2(reads <= 4 * text.size(), qPrintable(figures));
  }
}

QTEST_GUILESS_MAIN(BlockParserTest)
#include "tst_block_parser.moc"
