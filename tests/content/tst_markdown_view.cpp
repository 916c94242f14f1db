// The renderer loaded offscreen: one text item per run of text blocks (one
// selection across its paragraphs) and one item per special block, code
// cards, tables with zebra rows and even cell widths, rows that keep their
// items while an answer streams, the copy button by keyboard, and
// screenshots in light and dark.
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "support/QuickTestSupport.h"
#include "support/TypesetTestSupport.h"
#include "support/WebEngineTestSupport.h"
#include "support/TestSupport.h"
#include "platform/Appearance.h"
#include "content/Blocks.h"
#include "content/TableCells.h"
#include "content/TableModel.h"

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ContentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)

namespace {

QQuickItem* findItem(QQuickItem* from, const QString& name) {
  for (QQuickItem* child : from->childItems()) {
    if (child->objectName() == name) return child;
    if (auto* found = findItem(child, name)) return found;
  }
  return nullptr;
}

// Takes the links handed to the desktop.
class LinkCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public Q_SLOTS:
  void open(const QUrl& url) { opened.append(url); }
};

const char* const answer =
    "# Ответ\n\nОбычный абзац с **жирным**, *курсивом* и `кодом`.\n\n"
    "- первый пункт\n- второй пункт\n1. нумерованный\n\n"
    "```python\ndef area(r):\n    return 3.14 * r ** 2  # площадь круга, очень длинная строка комментария\n```\n\n"
    "| Язык | Год | Заметка |\n|:--|:-:|--:|\n| Python | 1991 | **да** |\n| Rust | 2010 | `cargo` |\n| Go | 2009 | $x$ |\n\n"
    "$$\nE = mc^2\n$$\n\n```mermaid\ngraph TD\nA-->B\n```\n\n![]()\n\nКонец.";

}  // namespace

class MarkdownViewTest : public QObject {
  Q_OBJECT
 private:
  QQmlEngine engine_;

  std::unique_ptr<QObject> load(int width, const QString& text, bool streaming) {
    QQmlComponent component(&engine_);
    component.setData(QStringLiteral("import QtQuick\nimport Zorva.Ui\nimport Zorva.Content\n"
                                     "Window { width: %1; height: 1400; visible: true; color: ZorvaColor.background\n"
                                     "  property alias view: view\n"
                                     "  Flickable { anchors.fill: parent; contentHeight: view.height + 32\n"
                                     "    MarkdownView { id: view; objectName: \"view\"; x: 16; y: 16; width: parent.width - 32 } } }\n")
                          .arg(width)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/tst/View.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root) qWarning() << component.errorString();
    if (root) {
      QObject* view = root->property("view").value<QObject*>();
      view->setProperty("streaming", streaming);
      view->setProperty("text", text);
    }
    return root;
  }

  static QQuickItem* view(QObject* root) { return root->property("view").value<QQuickItem*>(); }
  // The row of the first table, once there is one.
  static QQuickItem* tableRow(QObject* root) {
    for (int i = 0;; ++i) {
      QQuickItem* r = row(root, i);
      if (!r) return nullptr;
      if (r->property("kind").toString() == QLatin1String("table")) return r;
    }
  }
  // The text items under `item`, left to right as drawn.
  static QList<QQuickItem*> textsUnder(QQuickItem* item) {
    QList<QQuickItem*> texts;
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
      if (at->inherits("QQuickTextEdit")) texts.append(at);
      for (QQuickItem* child : at->childItems()) collect(child);
    };
    collect(item);
    return texts;
  }
  // How a table is drawn: the header and each body row with its place and
  // height, and the place, width and text of each cell.
  static QString describeTable(QQuickItem* row) {
    if (!row || !row->property("view").value<QQuickItem*>()) return QStringLiteral("no table");
    auto* table = row->property("view").value<QQuickItem*>();
    const auto describeRow = [table](QQuickItem* r) {
      QString s = QStringLiteral("y=%1 h=%2").arg(r->mapToItem(table, QPointF(0, 0)).y()).arg(r->height());
      for (QQuickItem* cell : textsUnder(r))
        s += QStringLiteral(" [%1+%2 %3]").arg(cell->mapToItem(r, QPointF(0, 0)).x()).arg(cell->width()).arg(cell->property("text").toString());
      return s;
    };
    QStringList lines{QStringLiteral("grid=%1 h=%2").arg(table->property("gridWidth").toDouble()).arg(row->height()),
                      describeRow(findItem(table, QStringLiteral("headerRow")))};
    const int count = table->property("table").value<QObject*>()->property("count").toInt();
    for (int i = 0; i < count; ++i) {
      QQuickItem* body = findItem(table, QStringLiteral("bodyRow%1").arg(i));
      lines << (body ? describeRow(body) : QStringLiteral("row %1 missing").arg(i));
    }
    return lines.join(u'\n');
  }
  static QQuickItem* row(QObject* root, int i) { return findItem(view(root), QStringLiteral("block%1").arg(i)); }

 private Q_SLOTS:
  void initTestCase() {
    QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10));
    engine_.addImportPath(QStringLiteral("qrc:/"));
  }
  void plainAnswerStartsNoWebEngine();
  void blocksAndViews();
  void runSelectsAsOneText();
  void formulasAndDiagramsAreTypeset();
  void inlineFormulasShareOneFlow();
  void streamingKeepsItems();
  void streamedTableEndsAsWhole_data();
  void streamedTableEndsAsWhole();
  void everyWordIsShown_data();
  void everyWordIsShown();
  void wideTableIsBounded();
  void farBlocksAreHidden();
  void farPiecesAreHidden();
  void farTableRowsDropTheirCells();
  void tableGrowsAtItsEnd();
  void copyByKeyboard();
  void codeAndLinkedImages();
  void lostText_data();
  void lostText();
  void longAnswerStreamed_data();
  void longAnswerStreamed();
  void screenshots_data();
  void screenshots();
  void formulaScreenshots_data();
  void formulaScreenshots();
};

void MarkdownViewTest::blocksAndViews() {
  // Narrower than the long code line (about 660 wide) with the card's padding.
  auto root = load(600, QString::fromUtf8(answer), false);
  QVERIFY(root);
  QQuickItem* v = view(root.get());
  QTRY_COMPARE(v->property("blocks").value<QObject*>()->property("count").toInt(), 7);
  QStringList kinds;
  for (int i = 0; i < 7; ++i) kinds << row(root.get(), i)->property("kind").toString();
  QCOMPARE(kinds.join(u','), QStringLiteral("text,codeBlock,table,latexBlock,mermaidBlock,image,text"));
  // The header, paragraph and list items are one text, filled from C++,
  // markers gone, one paragraph per block.
  QObject* run = row(root.get(), 0)->property("view").value<QQuickItem*>()->property("edit").value<QObject*>();
  QTRY_COMPARE(zorva::test::shownText(run),
               QStringLiteral("Ответ\nОбычный абзац с жирным, курсивом и кодом.\n  •  первый пункт\n  •  второй пункт\n 1. нумерованный"));
  const QTextDocument* doc = run->property("textDocument").value<QQuickTextDocument*>()->textDocument();
  QCOMPARE(doc->blockCount(), 5);
  // The code card: language in capitals, code that does not wrap but scrolls.
  QQuickItem* code = row(root.get(), 1);
  QCOMPARE(findItem(code, QStringLiteral("languageLabel"))->property("text").toString(), QStringLiteral("PYTHON"));
  auto* scroller = findItem(code, QStringLiteral("codeScroller"));
  QTRY_VERIFY(scroller->property("contentWidth").toReal() > scroller->width());
  QVERIFY(scroller->property("interactive").toBool());
  // The table: striped second row, cells of a row share the grid evenly.
  QQuickItem* table = row(root.get(), 2);
  QQuickItem* first = findItem(table, QStringLiteral("bodyRow0"));
  QQuickItem* second = findItem(table, QStringLiteral("bodyRow1"));
  QCOMPARE(first->property("color").value<QColor>().alpha(), 0);
  QVERIFY(second->property("color").value<QColor>().alpha() > 0);
  const double gridWidth = table->property("view").value<QObject*>()->property("gridWidth").toDouble();
  QVERIFY(gridWidth >= 3 * 140);
  QCOMPARE(first->width(), gridWidth);
  // The image with an empty link is a 300-pixel placeholder with 8 above and below.
  QCOMPARE(row(root.get(), 5)->height(), 316.0);
  // Gaps inside the run: the paragraph 4 below the header, the list item
  // after it keeps the paragraph's 12, the next item the item's 8.
  QCOMPARE(doc->findBlockByNumber(1).blockFormat().topMargin(), 4.0);
  QCOMPARE(doc->findBlockByNumber(2).blockFormat().topMargin(), 12.0);
  QCOMPARE(doc->findBlockByNumber(3).blockFormat().topMargin(), 8.0);
}

// The ordinary text between two special blocks is one text item: selecting
// all of it, or dragging the mouse across it, takes the header, the
// paragraph and the list item together; the code block splits the runs.
void MarkdownViewTest::runSelectsAsOneText() {
  auto root = load(600, QStringLiteral("# Заголовок\n\nПервый абзац.\n\n- пункт\n\n```\ncode\n```\n\nПосле кода."), false);
  QVERIFY(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QTRY_VERIFY(row(root.get(), 2));
  QCOMPARE(view(root.get())->property("blocks").value<QObject*>()->property("count").toInt(), 3);
  QList<QQuickItem*> texts;
  const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
    if (item->objectName() == QLatin1String("textRun")) texts.append(item);
    for (QQuickItem* child : item->childItems()) collect(child);
  };
  collect(row(root.get(), 0));
  collect(row(root.get(), 2));
  QCOMPARE(texts.size(), 2);
  QCOMPARE(textsUnder(texts.at(0)).size(), 1);
  QCOMPARE(texts.at(0)->objectName(), QStringLiteral("textRun"));
  QCOMPARE(texts.at(1)->objectName(), QStringLiteral("textRun"));
  QTRY_COMPARE(zorva::test::shownText(texts.at(1)), QStringLiteral("После кода."));
  QQuickItem* first = texts.at(0);
  QTRY_COMPARE(zorva::test::shownText(first), QStringLiteral("Заголовок\nПервый абзац.\n  •  пункт"));

  QVERIFY(QMetaObject::invokeMethod(first, "selectAll"));
  const QString all = first->property("selectedText").toString();
  QCOMPARE(all, QStringLiteral("Заголовок\nПервый абзац.\n  •  пункт"));
  zorva::test::deselectAll(first);

  // By mouse, from inside the header to the end of the list item.
  const QPointF from = first->mapToScene(QPointF(4, 8));
  const QPointF to = first->mapToScene(QPointF(first->width() - 2, first->height() - 4));
  QTest::mousePress(window, Qt::LeftButton, {}, from.toPoint());
  for (int i = 1; i <= 8; ++i) QTest::mouseMove(window, (from + (to - from) * i / 8.0).toPoint());
  QTest::mouseRelease(window, Qt::LeftButton, {}, to.toPoint());
  const QString dragged = first->property("selectedText").toString();
  QVERIFY2(dragged.contains(QStringLiteral("аголовок")) && dragged.contains(QStringLiteral("Первый абзац.")) &&
               dragged.endsWith(QStringLiteral("пункт")),
           qPrintable(dragged));
}

// The web engine's helper processes (its zygote first) are children of this process.
static int webEngineChildren() {
  int count = 0;
  const QString self = QString::number(QCoreApplication::applicationPid());
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QString line = QString::fromLatin1(stat.readAll());
    // "pid (comm) state ppid …": the name may hold spaces, so read after its ")".
    const qsizetype close = line.lastIndexOf(u')');
    const QStringList rest = line.mid(close + 2).split(u' ');
    if (rest.size() > 1 && rest.at(1) == self && line.contains(QLatin1String("QtWebEngine"))) ++count;
  }
  return count;
}

// Runs first: nothing before it has made a web view in this process.
void MarkdownViewTest::plainAnswerStartsNoWebEngine() {
  auto root = load(720, QStringLiteral("# Ответ\n\nТекст без формул, цена $5.\n\n```js\nlet a = 1\n```\n\n| a | b |\n|--|--|\n| $x$ | 2 |"), false);
  QVERIFY(root);
  QTRY_COMPARE(view(root.get())->property("blocks").value<QObject*>()->property("count").toInt(), 3);
  // Laid out and drawn, with what that queued done: a web view would be made by now.
  auto* shown = qobject_cast<QQuickWindow*>(root.get());
  QVERIFY(zorva::test::settleForScreenshot(shown));
  zorva::test::polishWindow(shown);
  shown->grabWindow();
  zorva::test::deliverQueued();
  QCOMPARE(webEngineChildren(), 0);
  QVERIFY(!root->findChild<QObject*>(QStringLiteral("zorvaTypesetter")));
}

void MarkdownViewTest::formulasAndDiagramsAreTypeset() {
  auto root = load(720, QStringLiteral("Дробь:\n\n$$\\frac{a}{b}$$\n\n```mermaid\ngraph TD\nA[Старт] --> B[Финиш]\n```"), false);
  QVERIFY(root);
  QTRY_VERIFY(row(root.get(), 2));
  QObject* latex = row(root.get(), 1)->property("view").value<QObject*>()->property("latex").value<QObject*>();
  QVERIFY(latex);
  QCOMPARE(latex->objectName(), QStringLiteral("latexView"));
  QVERIFY(zorva::test::spinUntil([&] { return latex->property("reportedHeight").toReal() != 40.0; }, 30000));
  QVERIFY(latex->property("reportedHeight").toReal() > 10);
  // The row is the formula with 12 above and below.
  QTRY_COMPARE(row(root.get(), 1)->height(), latex->property("reportedHeight").toReal() + 24);
  QObject* diagram = row(root.get(), 2)->property("view").value<QObject*>()->property("diagram").value<QObject*>();
  QVERIFY(diagram);
  QCOMPARE(diagram->objectName(), QStringLiteral("mermaidView"));
  QVERIFY(zorva::test::spinUntil([&] { return diagram->property("reportedHeight").toReal() > 50; }, 30000));

  // While streaming, the formula still growing at the end shows its source;
  // once a block follows it, it is typeset, and only once.
  QObject* v = view(root.get());
  v->setProperty("streaming", true);
  v->setProperty("text", QStringLiteral("Дробь:\n\n$$\\frac{x}{"));
  QTRY_COMPARE(row(root.get(), 1)->property("settled").toBool(), false);
  QVERIFY(findItem(row(root.get(), 1), QStringLiteral("sourceText")));
  QVERIFY(!findItem(row(root.get(), 1), QStringLiteral("latexView")));
  v->setProperty("text", QStringLiteral("Дробь:\n\n$$\\frac{x}{y}$$\n\nДальше"));
  QTRY_VERIFY(findItem(row(root.get(), 1), QStringLiteral("latexView")));
  QObject* typeset = findItem(row(root.get(), 1), QStringLiteral("latexView"));
  QCOMPARE(typeset->property("formula").toString(), QStringLiteral("\\frac{x}{y}"));
  QObject* picture = typeset->findChild<QObject*>(QStringLiteral("formulaPicture"));
  QVERIFY(picture);
  QTRY_VERIFY(picture->property("typeset").toBool());
  v->setProperty("text", QStringLiteral("Дробь:\n\n$$\\frac{x}{y}$$\n\nДальше идёт текст"));
  v->setProperty("streaming", false);
  zorva::test::deliverQueued();  // a rebuild the change queued has happened
  QCOMPARE(findItem(row(root.get(), 1), QStringLiteral("latexView")), typeset);  // kept, not rebuilt
}

void MarkdownViewTest::inlineFormulasShareOneFlow() {
  auto root = load(720, QStringLiteral("Площадь круга $\\pi r^2$, где $r$ — радиус."), false);
  QVERIFY(root);
  QTRY_VERIFY(row(root.get(), 0));
  QCOMPARE(row(root.get(), 0)->property("kind").toString(), QStringLiteral("paragraph"));
  QQuickItem* paragraph = row(root.get(), 0)->property("view").value<QQuickItem*>();
  QQuickItem* flow = findItem(paragraph, QStringLiteral("inlineFlow"));
  QVERIFY(flow);
  // Five pieces in order: text, formula, text, formula, text.
  QList<QQuickItem*> pieces;
  for (QQuickItem* child : flow->childItems())
    if (!child->inherits("QQuickRepeater")) pieces.append(child);
  QCOMPARE(pieces.size(), 5);
  QStringList names;
  for (QQuickItem* p : pieces) names << p->property("item").value<QQuickItem*>()->objectName();
  QCOMPARE(names.join(u','), QStringLiteral("inlineText,inlineFormula,inlineText,inlineFormula,inlineText"));
  QTRY_COMPARE(pieces.at(0)->property("item").value<QObject*>()->property("text").toString(), QStringLiteral("Площадь круга "));
  QObject* pi = pieces.at(1)->property("item").value<QObject*>()->property("latex").value<QObject*>();
  QCOMPARE(pi->property("formula").toString(), QStringLiteral("\\pi r^2"));
  QCOMPARE(pieces.at(1)->height(), 24.0);
  // Once the pages tell their widths, the pieces sit side by side on one
  // line, 4 apart, each text as wide as its words.
  QObject* r = pieces.at(3)->property("item").value<QObject*>()->property("latex").value<QObject*>();
  QVERIFY(zorva::test::spinUntil([&] { return pi->property("reportedWidth").toReal() > 10 && r->property("reportedWidth").toReal() > 0; }, 30000));
  QTRY_COMPARE(pieces.at(1)->width(), pi->property("reportedWidth").toReal());
  const auto sideBySide = [&] {
    for (int i = 1; i < pieces.size(); ++i)
      if (pieces.at(i)->y() != 0 || pieces.at(i)->x() != pieces.at(i - 1)->x() + pieces.at(i - 1)->width() + 4) return false;
    return true;
  };
  QTRY_VERIFY(sideBySide());
  QVERIFY(pieces.at(0)->width() < 200);
  QCOMPARE(paragraph->height(), flow->height() + 12);

  // In a narrow column the pieces wrap to new lines like words.
  qobject_cast<QQuickWindow*>(root.get())->setWidth(int(pieces.at(0)->width()) + 10 + 32);
  QTRY_VERIFY(pieces.at(1)->y() > 0);
  QCOMPARE(pieces.at(1)->x(), 0.0);
}

void MarkdownViewTest::streamingKeepsItems() {
  const QString head = QStringLiteral("Первый абзац.\n\n- пункт\n\n```js\nlet a = 1\n```\n\n");
  auto root = load(600, head + QStringLiteral("Второй **абза"), true);
  QVERIFY(root);
  QTRY_VERIFY(row(root.get(), 2));
  QQuickItem* firstRow = row(root.get(), 0);
  QObject* firstFill = firstRow->property("view").value<QObject*>()->property("edit").value<QObject*>()->property("fill").value<QObject*>();
  QTRY_COMPARE(firstFill->property("fills").toInt(), 1);
  QQuickItem* lastRow = row(root.get(), 2);
  QObject* lastEdit = lastRow->property("view").value<QObject*>()->property("edit").value<QObject*>();
  QTRY_COMPARE(zorva::test::shownText(lastEdit), QStringLiteral("Второй абза"));

  // The last run grows by a paragraph and a list item, and a code block
  // follows it: it keeps its item, and the first run is not filled again.
  QObject* v = view(root.get());
  v->setProperty("text", head + QStringLiteral("Второй **абзац**.\n\n- ещё пункт\n\n```py\nx"));
  QTRY_VERIFY(row(root.get(), 3));
  QCOMPARE(row(root.get(), 0), firstRow);
  QCOMPARE(row(root.get(), 2), lastRow);
  QCOMPARE(row(root.get(), 2)->property("view").value<QObject*>()->property("edit").value<QObject*>(), lastEdit);
  QCOMPARE(row(root.get(), 3)->property("kind").toString(), QStringLiteral("codeBlock"));
  QTRY_COMPARE(zorva::test::shownText(lastEdit), QStringLiteral("Второй абзац.\n  •  ещё пункт"));
  zorva::test::deliverQueued();
  QCOMPARE(firstFill->property("fills").toInt(), 1);  // the settled run was not refilled

  // The end of the stream keeps every character a finished answer has.
  v->setProperty("text", head + QStringLiteral("Второй абзац.\n\n2 * 3"));
  QTRY_COMPARE(zorva::test::shownText(lastEdit), QStringLiteral("Второй абзац.\n2  3"));
  v->setProperty("streaming", false);
  QTRY_COMPARE(zorva::test::shownText(lastEdit), QStringLiteral("Второй абзац.\n2 * 3"));
}

void MarkdownViewTest::streamedTableEndsAsWhole_data() {
  QTest::addColumn<int>("width");
  QTest::newRow("wide") << 700;
  QTest::newRow("narrow") << 380;
}

// A table streamed in random chunks is drawn, after every chunk, exactly as
// the same text set at once, and once the stream ends as the finished answer:
// rows in place under the header, every cell filled.
void MarkdownViewTest::streamedTableEndsAsWhole() {
  QFETCH(int, width);
  QString text = QStringLiteral("Сравнение:\n\n| Язык | Год | Заметка |\n|:--|:-:|--:|\n");
  for (int i = 0; i < 9; ++i)
    text += QStringLiteral("| %1 | %2 | %3 |\n")
                .arg(i % 3 ? QStringLiteral("Язык %1").arg(i) : QStringLiteral("**Очень длинное название языка номер %1**").arg(i))
                .arg(1990 + i)
                .arg(i == 4 ? QStringLiteral("`код` и ещё | лишняя ячейка") : QStringLiteral("заметка"));
  text += QStringLiteral("\nКонец.");
  auto streamed = load(width, QString(), true);
  QVERIFY(streamed);
  QRandomGenerator rng(27);
  for (qsizetype at = 0; at < text.size();) {
    at = std::min(text.size(), at + 1 + qsizetype(rng.bounded(20)));
    view(streamed.get())->setProperty("text", text.left(at));
    auto whole = load(width, text.left(at), true);
    QVERIFY(whole);
    QTRY_COMPARE(describeTable(tableRow(streamed.get())), describeTable(tableRow(whole.get())));
  }
  view(streamed.get())->setProperty("streaming", false);
  auto finished = load(width, text, false);
  QTRY_COMPARE(describeTable(tableRow(streamed.get())), describeTable(tableRow(finished.get())));
  // The first body row starts where the header ends; every cell has its text.
  auto* table = tableRow(streamed.get())->property("view").value<QQuickItem*>();
  QQuickItem* header = findItem(table, QStringLiteral("headerRow"));
  QQuickItem* first = findItem(table, QStringLiteral("bodyRow0"));
  QVERIFY(header->height() > 30);
  QCOMPARE(first->mapToItem(table, QPointF(0, 0)).y(), header->mapToItem(table, QPointF(0, header->height())).y());
  QCOMPARE(textsUnder(findItem(table, QStringLiteral("bodyRow8"))).size(), 3);
  for (QQuickItem* cell : textsUnder(table)) QVERIFY(!cell->property("text").toString().isEmpty());
  // A text narrower than its cell's room keeps its measured width (a wider
  // grid only moves it), so the measure must hold it on one line; the
  // trailing column's texts end at the cell's right padding.
  int fitting = 0;
  for (QQuickItem* edit : textsUnder(table)) {
    const double room = edit->parentItem()->width() - 32;
    if (edit->width() >= room) continue;
    ++fitting;
    QCOMPARE(edit->property("lineCount").toInt(), 1);
    if (edit->parentItem()->property("column").toInt() == 2) QCOMPARE(edit->x() + edit->width(), 16 + room);
  }
  QVERIFY(fitting > 10);
}

void MarkdownViewTest::everyWordIsShown_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("table without separator")
      << QStringLiteral("| Имя | Возраст |\n| Анна - инженер | 30 |\n| Борис | 25 |\n\nПосле таблицы.");
  QTest::newRow("dash in a row after the separator")
      << QStringLiteral("| Имя | Возраст |\n|---|---|\n| Анна - инженер | 30 |\n| Борис | 25 |");
}

// Whatever the answer's shape, every word of it is on screen.
void MarkdownViewTest::everyWordIsShown() {
  QFETCH(QString, text);
  auto root = load(700, text, false);
  QVERIFY(root);
  const QStringList words = text.split(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N}]+")), Qt::SkipEmptyParts);
  const auto missing = [&] {
    QString shown;
    for (QQuickItem* t : textsUnder(view(root.get()))) shown += t->property("text").toString() + u' ';
    QStringList lost;
    for (const QString& w : words)
      if (!shown.contains(w)) lost << w;
    return lost.join(u',');
  };
  QTRY_COMPARE(missing(), QString());
}

// A table of thousands of columns costs a few dozen cells a row: the cells
// past the cap are joined, as text, into the row's last cell.
void MarkdownViewTest::wideTableIsBounded() {
  QStringList header, separator, row;
  for (int c = 0; c < 5000; ++c) {
    header << QStringLiteral("h%1").arg(c);
    separator << QStringLiteral("---");
    row << QStringLiteral("c%1").arg(c);
  }
  const auto line = [](const QStringList& cells) { return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |\n"); };
  const QString text = line(header) + line(separator) + line(row) + line(row);
  auto root = load(700, text, false);
  QVERIFY(root);
  QVERIFY(QTest::qWaitForWindowExposed(qobject_cast<QWindow*>(root.get())));
  QTRY_VERIFY(tableRow(root.get()));
  auto* table = tableRow(root.get())->property("view").value<QQuickItem*>();
  QTRY_COMPARE(textsUnder(findItem(table, QStringLiteral("headerRow"))).size(), 32);
  // Its joined cell wraps into a very tall row: the last row is near the view once scrolled to.
  QQuickItem* flickable = view(root.get())->parentItem()->parentItem();
  flickable->setProperty("contentY", flickable->property("contentHeight").toDouble() - flickable->height());
  QTRY_COMPARE(textsUnder(findItem(table, QStringLiteral("bodyRow1"))).size(), 32);
  QTRY_VERIFY(textsUnder(findItem(table, QStringLiteral("bodyRow1"))).last()->property("text").toString().endsWith(
      QStringLiteral("c4998 | c4999")));
  // The joined cell wraps within its capped width rather than stretching the grid.
  QVERIFY(table->property("gridWidth").toDouble() < 32 * 140 + 600);
}

// A long answer draws only the rows near what its scrolling view shows:
// those far outside are hidden (their rows keep their heights) and show as
// soon as the view scrolls near them.
void MarkdownViewTest::farBlocksAreHidden() {
  QString text;
  for (int i = 0; i < 150; ++i) text += QStringLiteral("Абзац номер %1 с **жирным** текстом.\n\n```\nкод %1\n```\n\n").arg(i);
  auto root = load(600, text, false);
  QVERIFY(root);
  QTRY_VERIFY(row(root.get(), 299));
  const auto shown = [&](int i) { return row(root.get(), i)->property("view").value<QQuickItem*>()->parentItem()->isVisible(); };
  QTRY_VERIFY(view(root.get())->height() > 3 * 1400 + 2000);
  QVERIFY(shown(0));
  QVERIFY(shown(10));
  QVERIFY(!shown(299));
  const double heightBefore = view(root.get())->height();
  QQuickItem* flickable = view(root.get())->parentItem()->parentItem();
  flickable->setProperty("contentY", flickable->property("contentHeight").toDouble() - flickable->height());
  QTRY_VERIFY(shown(299));
  QVERIFY(!shown(0));
  QCOMPARE(view(root.get())->height(), heightBefore);
}

// Inside one long code block or paragraph, the text items far from the
// view are hidden, and their places keep their heights.
void MarkdownViewTest::farPiecesAreHidden() {
  QString code;
  for (int i = 0; i < 600; ++i) code += QStringLiteral("line_%1 = compute(%1)\n").arg(i);
  const QString paragraph = QStringLiteral("Слово за словом тянется длинный абзац без конца. ").repeated(600);
  auto root = load(600, QStringLiteral("```python\n") + code + QStringLiteral("```\n\n") + paragraph, false);
  QVERIFY(root);
  QTRY_VERIFY(row(root.get(), 1));
  const auto pieces = [&](int r) {
    QList<QQuickItem*> out = textsUnder(row(root.get(), r));
    std::sort(out.begin(), out.end(), [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
    return out;
  };
  QTRY_VERIFY(pieces(0).size() > 10 && pieces(1).size() > 10);
  QTRY_VERIFY(pieces(0).first()->isVisible());
  QTRY_VERIFY(!pieces(0).last()->isVisible());
  QVERIFY(!pieces(1).last()->isVisible());
  const double heightBefore = view(root.get())->height();
  QQuickItem* flickable = view(root.get())->parentItem()->parentItem();
  flickable->setProperty("contentY", flickable->property("contentHeight").toDouble() - flickable->height());
  QTRY_VERIFY(pieces(1).last()->isVisible());
  QVERIFY(!pieces(0).first()->isVisible());
  QVERIFY(!pieces(1).first()->isVisible());
  QCOMPARE(view(root.get())->height(), heightBefore);
}

// A long table keeps cells only for the rows near the view: scrolled past,
// rows drop their cells and keep the height they had, so nothing moves.
void MarkdownViewTest::farTableRowsDropTheirCells() {
  QString text = QStringLiteral("| № | Описание |\n|---|---|\n");
  for (int i = 0; i < 600; ++i)
    text += QStringLiteral("| %1 | %2 |\n").arg(i).arg(i % 7 ? QStringLiteral("коротко") : QStringLiteral("длинное описание строки, которое переносится ").repeated(3));
  auto root = load(600, text, false);
  QVERIFY(root);
  QVERIFY(QTest::qWaitForWindowExposed(qobject_cast<QWindow*>(root.get())));
  QTRY_VERIFY(tableRow(root.get()));
  auto* table = tableRow(root.get())->property("view").value<QQuickItem*>();
  const auto cellsOf = [&](int r) { return textsUnder(findItem(table, QStringLiteral("bodyRow%1").arg(r))).size(); };
  QTRY_COMPARE(cellsOf(0), 2);
  QCOMPARE(cellsOf(599), 0);
  QVERIFY(textsUnder(table).size() < 2 * 200);
  QQuickItem* flickable = view(root.get())->parentItem()->parentItem();
  const auto scrollTo = [&](double y) { flickable->setProperty("contentY", y); };
  scrollTo(flickable->property("contentHeight").toDouble() - flickable->height());
  QTRY_COMPARE(cellsOf(599), 2);
  QTRY_COMPARE(cellsOf(0), 0);
  QVERIFY(textsUnder(table).size() < 2 * 200);
  const double heightAtEnd = view(root.get())->height();
  const double rowHeight = findItem(table, QStringLiteral("bodyRow0"))->height();
  scrollTo(0);
  QTRY_COMPARE(cellsOf(0), 2);
  QTRY_COMPARE(cellsOf(599), 0);
  QCOMPARE(findItem(table, QStringLiteral("bodyRow0"))->height(), rowHeight);
  QCOMPARE(view(root.get())->height(), heightAtEnd);
}

// A table streamed line by line: its rows arrive as inserted rows, a row
// already there is told again only when its own estimate changes (a wider
// row widens the grid), and it ends as the same table given whole.
void MarkdownViewTest::tableGrowsAtItsEnd() {
  using namespace zorva::content;
  QString text = QStringLiteral("| № | Заметка |\n|---|---|\n");
  for (int i = 1; i <= 60; ++i) {
    const QString note = i == 40 ? QStringLiteral("очень длинная заметка, которая делает таблицу шире всех прочих строк ").repeated(3)
                         : i % 9 == 0 ? QStringLiteral("заметка, которая переносится на вторую строку, когда столбец узок")
                                      : QStringLiteral("коротко");
    text += QStringLiteral("| %1 | %2 |\n").arg(i).arg(note);
  }
  const auto tableOf = [](const QString& answer) {
    for (const Block& block : parseBlocks(answer))
      if (block.kind == Block::Kind::table) return block;
    return Block{};
  };
  const auto snapshot = [](const TableModel& model) {
    QStringList out{QString::number(model.gridWidth())};
    for (int r = 0; r < model.rowCount(); ++r) {
      const QModelIndex at = model.index(r);
      out << model.data(at, TableModel::CellsRole).toStringList().join(u'|') + QStringLiteral(" h=") +
                 QString::number(model.data(at, TableModel::EstimatedHeightRole).toDouble());
    }
    return out;
  };
  TableModel streamed;
  QAbstractItemModelTester tester(&streamed, QAbstractItemModelTester::FailureReportingMode::QtTest);
  QStringList before;
  bool extraChange = false;
  connect(&streamed, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
    if (!roles.contains(TableModel::EstimatedHeightRole)) return;
    const QStringList now = snapshot(streamed);
    for (int r = from.row(); r <= to.row(); ++r) extraChange |= r + 1 < before.size() && before.at(r + 1) == now.at(r + 1);
  });
  int inserted = 0;
  connect(&streamed, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
  const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
  QString shown;
  for (const QString& line : lines) {
    shown += line + u'\n';
    const Block table = tableOf(shown);
    if (table.kind != Block::Kind::table) continue;
    before = snapshot(streamed);
    streamed.setTable(table);
  }
  QVERIFY(!extraChange);
  QCOMPARE(inserted, 60);
  TableModel whole;
  whole.setTable(tableOf(text));
  QCOMPARE(snapshot(streamed), snapshot(whole));
  // The widest row widened the grid, so the wrapping rows' estimates fell.
  QVERIFY(streamed.gridWidth() > 2 * tableMinimumCellWidth);
}

void MarkdownViewTest::copyByKeyboard() {
  auto root = load(600, QStringLiteral("```bash\nls -la\n```"), false);
  QVERIFY(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QTRY_VERIFY(row(root.get(), 0));
  QQuickItem* button = findItem(row(root.get(), 0), QStringLiteral("copyButton"));
  QVERIFY(button);
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  window->requestActivate();
  button->forceActiveFocus(Qt::TabFocusReason);
  QVERIFY(button->hasActiveFocus());
  QTest::keyClick(window, Qt::Key_Return);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ls -la"));
}

// Image syntax in a code span is shown as code; a linked image (a badge) is
// a picture whose click, or Return once it has the focus, opens its page.
void MarkdownViewTest::codeAndLinkedImages() {
  LinkCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
  const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
  auto root = load(600,
                   QStringLiteral("Синтаксис картинки: `![подпись](адрес)` — пишите так.\n\n"
                                  "[![Сборка](http://127.0.0.1:9/b.png \"Статус\")](https://ci.example/run)"),
                   false);
  QVERIFY(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QTRY_VERIFY(row(root.get(), 1));
  QCOMPARE(view(root.get())->property("blocks").value<QObject*>()->property("count").toInt(), 2);
  QObject* text = row(root.get(), 0)->property("view").value<QQuickItem*>()->property("edit").value<QObject*>();
  QTRY_COMPARE(zorva::test::shownText(text), QStringLiteral("Синтаксис картинки: ![подпись](адрес) — пишите так."));

  QQuickItem* image = row(root.get(), 1);
  QCOMPARE(image->property("kind").toString(), QStringLiteral("image"));
  QCOMPARE(image->property("imageUrl").toUrl(), QUrl(QStringLiteral("http://127.0.0.1:9/b.png")));
  QQuickItem* link = findItem(image, QStringLiteral("imageLink"));
  QVERIFY(link);
  QTRY_VERIFY(link->isVisible() && link->height() > 0);
  const QPointF middle = link->mapToScene(QPointF(link->width() / 2, link->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, {}, middle.toPoint());
  QTRY_COMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://ci.example/run"))});
  window->requestActivate();
  link->forceActiveFocus(Qt::TabFocusReason);
  QVERIFY(link->hasActiveFocus());
  QTest::keyClick(window, Qt::Key_Return);
  QTRY_COMPARE(catcher.opened.size(), 2);
}

// Text that a rule of the parser could swallow is shown: every word of the
// input outside an image's own markdown is in a text item, and every image
// is a picture of its own address.
void MarkdownViewTest::lostText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("images");
  QTest::newRow("image and caption") << QStringLiteral("![Логотип](http://127.0.0.1:9/logo.png) (официальный логотип)") << 1;
  QTest::newRow("two images") << QStringLiteral("![a](http://127.0.0.1:9/a.png) ![b](http://127.0.0.1:9/b.png)") << 2;
  QTest::newRow("two images and words")
      << QStringLiteral("До ![a](http://127.0.0.1:9/a.png) между ![b](http://127.0.0.1:9/b.png) (после)") << 2;
  QTest::newRow("address with parentheses")
      << QStringLiteral("![Схема](http://127.0.0.1:9/wiki/Plan_(v2).png) — подпись (снизу)") << 1;
  QTest::newRow("caption on the next line") << QStringLiteral("![Фото](http://127.0.0.1:9/p.png)\n(снято вчера)") << 1;
}

void MarkdownViewTest::lostText() {
  QFETCH(QString, text);
  QFETCH(int, images);
  auto root = load(600, text, false);
  QVERIFY(root);
  QObject* blocks = view(root.get())->property("blocks").value<QObject*>();
  QTRY_VERIFY(blocks->property("count").toInt() > 0);
  QString shown;
  QStringList addresses;
  for (int i = 0; i < blocks->property("count").toInt(); ++i) {
    QQuickItem* r = row(root.get(), i);
    QVERIFY(r);
    if (r->property("kind").toString() == QLatin1String("image")) {
      QCOMPARE(r->property("imageSource").toString(), QStringLiteral("remote"));
      QVERIFY(r->height() > 0);
      addresses << r->property("imageUrl").toUrl().toString();
      continue;
    }
    QObject* edit = r->property("view").value<QQuickItem*>()->property("edit").value<QObject*>();
    QVERIFY(edit);
    QTRY_VERIFY(!zorva::test::shownText(edit).isEmpty());
    shown += zorva::test::shownText(edit) + u' ';
  }
  QCOMPARE(addresses.size(), images);
  static const QRegularExpression image(QStringLiteral(R"(!\[([^\]]*)\]\((\S*\.png)\))"));
  auto it = image.globalMatch(text);
  for (const QString& address : addresses) QCOMPARE(address, it.next().captured(2));
  QString words = text;
  words.replace(image, QStringLiteral(" "));
  for (const QString& word : words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    QVERIFY2(shown.contains(word), qPrintable(word + QStringLiteral(" not in: ") + shown));
}

// A long rich answer as models write them.
QString longAnswer() {
  QString text = QStringLiteral("## Обзор\n\n");
  text += QStringLiteral("Длинный абзац потока с **жирным**, *курсивом* и `кодом`, который тянется долго. ").repeated(40);
  text += QStringLiteral("\n\n![Схема](http://127.0.0.1:9/plan.png) (подпись к схеме)\n\n- пункт с **важной** частью\n"
                         "- второй пункт, тоже довольно длинный, чтобы перенестись на новую строку в узком окне\n\n"
                         "```python\r\ndef area(r):\r\n    \"\"\"Площадь круга.\"\"\"\r\n    return 3.14 * r ** 2  # формула\r\n```\n\n"
                         "***\n\n1. первый шаг\n2. второй шаг\n\n| Язык | Год |\n|:--|--:|\n| Python | 1991 |\n\nКонец ответа.");
  return text;
}

// A long answer streamed into the view in chunks, then ended: its long
// paragraph is held in pieces cut at its lines, yet selecting and copying it
// gives its text whole; the rule after the code keeps its own place.
// Screenshots in light and dark and at the width the transcript has in the
// window's minimum size.
void MarkdownViewTest::longAnswerStreamed_data() {
  QTest::addColumn<bool>("dark");
  QTest::addColumn<int>("width");
  QTest::newRow("light") << false << 860;
  QTest::newRow("dark") << true << 860;
  QTest::newRow("minimum") << false << 460;
}

void MarkdownViewTest::longAnswerStreamed() {
  QFETCH(bool, dark);
  QFETCH(int, width);
  zorva::Appearance::shared().setForcedScheme(dark ? zorva::Appearance::Scheme::Dark : zorva::Appearance::Scheme::Light);
  const QString text = longAnswer();
  auto root = load(width, QString(), true);
  QVERIFY(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QObject* v = view(root.get());
  for (qsizetype at = 0; at < text.size(); at += 97) {
    v->setProperty("text", text.left(at + 97));
    QCoreApplication::processEvents();
  }
  v->setProperty("streaming", false);
  QTRY_VERIFY(row(root.get(), 0));
  QObject* edit = row(root.get(), 0)->property("view").value<QQuickItem*>()->property("edit").value<QObject*>();
  // Header and paragraph, the paragraph cut in pieces where its lines start.
  QTRY_VERIFY(textsUnder(qobject_cast<QQuickItem*>(edit)).size() >= 3);
  QVERIFY(QMetaObject::invokeMethod(edit, "selectAll"));
  QGuiApplication::clipboard()->clear();
  edit->setProperty("focus", true);
  qobject_cast<QQuickItem*>(edit)->forceActiveFocus();
  QTest::keySequence(window, QKeySequence::Copy);
  const QString paragraph = text.mid(text.indexOf(QStringLiteral("Длинный")), text.indexOf(QStringLiteral("\n\n!")) - text.indexOf(QStringLiteral("Длинный")))
                                .replace(QStringLiteral("**"), QString())
                                .remove(u'*')
                                .remove(u'`')
                                .trimmed();
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Обзор\n") + paragraph);
  zorva::test::deselectAll(edit);
  QVERIFY(zorva::test::settleForScreenshot(window));
  QDir().mkpath(zorva::test::screenshotDir());
  const QString tag = QString::fromLatin1(QTest::currentDataTag());
  QVERIFY(window->grabWindow().save((zorva::test::screenshotDir() + QStringLiteral("/long-answer-%1-top.png")).arg(tag)));
  QQuickItem* flickable = view(root.get())->parentItem()->parentItem();
  flickable->setProperty("contentY", std::max(0.0, flickable->property("contentHeight").toDouble() - flickable->height()));
  QVERIFY(zorva::test::settleForScreenshot(window));
  QVERIFY(window->grabWindow().save((zorva::test::screenshotDir() + QStringLiteral("/long-answer-%1-end.png")).arg(tag)));
  zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::System);
}

void MarkdownViewTest::screenshots_data() {
  QTest::addColumn<bool>("dark");
  QTest::addColumn<int>("width");
  QTest::newRow("light") << false << 760;
  QTest::newRow("dark") << true << 760;
  QTest::newRow("narrow") << false << 380;
}

void MarkdownViewTest::screenshots() {
  QFETCH(bool, dark);
  QFETCH(int, width);
  zorva::Appearance::shared().setForcedScheme(dark ? zorva::Appearance::Scheme::Dark : zorva::Appearance::Scheme::Light);
  auto root = load(width, QString::fromUtf8(answer), false);
  QVERIFY(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QVERIFY(zorva::test::settleForScreenshot(window));
  const QImage shot = window->grabWindow();
  QCOMPARE(shot.pixelColor(2, 2).name(), dark ? QStringLiteral("#181818") : QStringLiteral("#ffffff"));
  QDir().mkpath(zorva::test::screenshotDir());
  QVERIFY(shot.save((zorva::test::screenshotDir() + QStringLiteral("/markdown-%1.png")).arg(QString::fromLatin1(QTest::currentDataTag()))));
  zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::System);
}

void MarkdownViewTest::formulaScreenshots_data() {
  QTest::addColumn<bool>("dark");
  QTest::addColumn<int>("width");
  QTest::newRow("light") << false << 760;
  QTest::newRow("dark") << true << 760;
  // The answer column of the smallest window (800 wide, the sidebar shown).
  QTest::newRow("minimum") << true << 380;
}

// An answer with a display formula, inline formulas and a diagram, once
// every one is typeset.
void MarkdownViewTest::formulaScreenshots() {
  QFETCH(bool, dark);
  QFETCH(int, width);
  zorva::Appearance::shared().setForcedScheme(dark ? zorva::Appearance::Scheme::Dark : zorva::Appearance::Scheme::Light);
  auto root = load(width, QStringLiteral(
      "## Формула площади\n\nПлощадь круга равна $\\pi r^2$, где $r$ — радиус, а длина окружности $2\\pi r$.\n\n"
      "$$\\int_0^1 x^2\\,dx = \\frac{1}{3}$$\n\nСхема рассуждения:\n\n"
      "```mermaid\ngraph LR\nA[Радиус] --> B[Площадь]\nA --> C[Длина]\n```\n\nИтого: $S = \\pi r^2$."), false);
  QVERIFY(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QTRY_VERIFY(row(root.get(), 5));
  QVERIFY(zorva::test::spinUntil([&] {
    QList<QQuickItem*> formulas;
    for (int i = 0; i < 6; ++i)
      for (const char* name : {"latexView", "inlineFormula"})
        if (QQuickItem* found = findItem(row(root.get(), i), QString::fromLatin1(name))) formulas.append(found);
    QQuickItem* diagram = findItem(row(root.get(), 4), QStringLiteral("mermaidView"));
    if (formulas.size() != 3 || !diagram || diagram->property("reportedHeight").toReal() <= 50) return false;
    // Each is typeset (a display formula grows past 40, an inline one knows its width).
    return std::all_of(formulas.begin(), formulas.end(), [](QQuickItem* f) {
      return f->objectName() == QLatin1String("latexView")
                 ? f->property("reportedHeight").toReal() != 40.0
                 : f->property("latex").value<QObject*>()->property("reportedWidth").toReal() > 0;
    });
  }, 20000));
  // The pictures shown are those of the widths the rows settled at, and the rows have stopped moving.
  QVERIFY(zorva::test::spinUntil([&] { return zorva::test::typesetPicturesCurrent(window->contentItem()); }));
  QVERIFY(zorva::test::settleAtRest(window));
  const QImage shot = window->grabWindow();
  QDir().mkpath(zorva::test::screenshotDir());
  QVERIFY(shot.save((zorva::test::screenshotDir() + QStringLiteral("/formulas-%1.png")).arg(QString::fromLatin1(QTest::currentDataTag()))));
  zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::System);
}

ZORVA_WEBENGINE_TEST_MAIN(MarkdownViewTest)
#include "tst_markdown_view.moc"
