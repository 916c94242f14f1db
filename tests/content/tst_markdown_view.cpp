// The renderer loaded offscreen: one item per block, code cards, tables with
// zebra rows and even cell widths, rows that keep their items while an answer
// streams, the copy button by keyboard, and screenshots in light and dark.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "support/TestSupport.h"
#include "platform/Appearance.h"

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ContentPlugin)

namespace {

QQuickItem* findItem(QQuickItem* from, const QString& name) {
  for (QQuickItem* child : from->childItems()) {
    if (child->objectName() == name) return child;
    if (auto* found = findItem(child, name)) return found;
  }
  return nullptr;
}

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
  static QQuickItem* row(QObject* root, int i) { return findItem(view(root), QStringLiteral("block%1").arg(i)); }

 private Q_SLOTS:
  void initTestCase() {
    QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10));
    engine_.addImportPath(QStringLiteral("qrc:/"));
  }
  void blocksAndViews();
  void streamingKeepsItems();
  void copyByKeyboard();
  void screenshots_data();
  void screenshots();
};

void MarkdownViewTest::blocksAndViews() {
  auto root = load(720, QString::fromUtf8(answer), false);
  QVERIFY(root);
  QQuickItem* v = view(root.get());
  QTRY_COMPARE(v->property("blocks").value<QObject*>()->property("count").toInt(), 11);
  QStringList kinds;
  for (int i = 0; i < 11; ++i) kinds << row(root.get(), i)->property("kind").toString();
  QCOMPARE(kinds.join(u','), QStringLiteral("header,paragraph,listItem,listItem,numberedListItem,codeBlock,table,"
                                            "latexBlock,mermaidBlock,image,paragraph"));
  // The text of a block is filled from C++, markers gone.
  QQuickItem* para = row(root.get(), 1)->property("view").value<QQuickItem*>();
  QTRY_COMPARE(para->property("edit").value<QObject*>()->property("text").toString().contains(u'*'), false);
  // The code card: language in capitals, code that does not wrap but scrolls.
  QQuickItem* code = row(root.get(), 5);
  QCOMPARE(findItem(code, QStringLiteral("languageLabel"))->property("text").toString(), QStringLiteral("PYTHON"));
  auto* scroller = findItem(code, QStringLiteral("codeScroller"));
  QTRY_VERIFY(scroller->property("contentWidth").toReal() > scroller->width());
  QVERIFY(scroller->property("interactive").toBool());
  // The table: striped second row, cells of a row share the grid evenly.
  QQuickItem* table = row(root.get(), 6);
  QQuickItem* first = findItem(table, QStringLiteral("bodyRow0"));
  QQuickItem* second = findItem(table, QStringLiteral("bodyRow1"));
  QCOMPARE(first->property("color").value<QColor>().alpha(), 0);
  QVERIFY(second->property("color").value<QColor>().alpha() > 0);
  const double gridWidth = table->property("view").value<QObject*>()->property("gridWidth").toDouble();
  QVERIFY(gridWidth >= 3 * 140);
  QCOMPARE(first->width(), gridWidth);
  // The image with an empty link is a 300-pixel placeholder with 8 above and below.
  QCOMPARE(row(root.get(), 9)->height(), 316.0);
  // Gaps: a list item after a paragraph keeps the paragraph's 12.
  QCOMPARE(row(root.get(), 2)->property("gapBefore").toReal(), 12.0);
}

void MarkdownViewTest::streamingKeepsItems() {
  auto root = load(600, QStringLiteral("Первый абзац.\n\nВторой **абза"), true);
  QVERIFY(root);
  QTRY_VERIFY(row(root.get(), 1));
  QQuickItem* firstRow = row(root.get(), 0);
  QObject* firstFill = firstRow->property("view").value<QObject*>()->property("edit").value<QObject*>()->property("fill").value<QObject*>();
  QTRY_COMPARE(firstFill->property("fills").toInt(), 1);
  QObject* secondEdit = row(root.get(), 1)->property("view").value<QObject*>()->property("edit").value<QObject*>();
  QTRY_COMPARE(secondEdit->property("text").toString(), QStringLiteral("Второй абза"));

  QObject* v = view(root.get());
  v->setProperty("text", QStringLiteral("Первый абзац.\n\nВторой **абзац**.\n\n```js\nlet a"));
  QTRY_VERIFY(row(root.get(), 2));
  QCOMPARE(row(root.get(), 0), firstRow);
  QCOMPARE(row(root.get(), 2)->property("kind").toString(), QStringLiteral("codeBlock"));
  QTRY_COMPARE(secondEdit->property("text").toString(), QStringLiteral("Второй абзац."));
  QTest::qWait(50);
  QCOMPARE(firstFill->property("fills").toInt(), 1);  // the settled row was not refilled

  // The end of the stream keeps every character a finished answer has.
  v->setProperty("text", QStringLiteral("Первый абзац.\n\n2 * 3"));
  QTRY_COMPARE(secondEdit->property("text").toString(), QStringLiteral("2  3"));
  v->setProperty("streaming", false);
  QTRY_COMPARE(secondEdit->property("text").toString(), QStringLiteral("2 * 3"));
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
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QTest::qWait(300);
  const QImage shot = window->grabWindow();
  QCOMPARE(shot.pixelColor(2, 2).name(), dark ? QStringLiteral("#181818") : QStringLiteral("#ffffff"));
  QDir().mkpath(QStringLiteral(ZORVA_SCREENSHOT_DIR));
  QVERIFY(shot.save(QStringLiteral(ZORVA_SCREENSHOT_DIR "/markdown-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
  zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::System);
}

ZORVA_GUI_TEST_MAIN(MarkdownViewTest)
#include "tst_markdown_view.moc"
