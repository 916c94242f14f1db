// The generated formula and diagram pages: what any input does to the page
// script (nothing), the height reports the views accept, and when a page is
// rebuilt.
#include "support/TestSupport.h"
#include "webpages/WebPageState.h"
#include "webpages/WebPages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace zorva;
using namespace zorva::webpages;

namespace {

// The string a page's script holds in `const <name> = "...";`, decoded as a
// JSON string literal is (the literal is JSON syntax).
QString embedded(const QString& page, const QString& name) {
  const QString marker = QStringLiteral("const ") + name + QStringLiteral(" = ");
  const qsizetype start = page.indexOf(marker);
  if (start < 0) return QStringLiteral("<missing>");
  const qsizetype from = start + marker.size();
  const qsizetype end = page.indexOf(QStringLiteral(";\n"), from);
  const QByteArray literal = page.mid(from, end - from).toUtf8();
  const QJsonDocument doc = QJsonDocument::fromJson("[" + literal + "]");
  if (!doc.isArray()) return QStringLiteral("<not json>");
  return doc.array().at(0).toString();
}

}  // namespace

class WebPagesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void embeddingRoundTrip_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("quote backslash LF CR") << QStringLiteral("\\frac{a}{b}\n'x' \"y\"\r\nz");
    QTest::newRow("script end") << QStringLiteral("a</script><script>alert(1)</script>");
    QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c");
    QTest::newRow("percent and dollar") << QStringLiteral("%1 %2 $x$ ${y}");
    QTest::newRow("emoji and Cyrillic") << QStringLiteral("Σ 😀 формула");
    QTest::newRow("control chars") << QString::fromUtf16(u"a\u0000b\u0007c\u001fd");
  }
  // Every input reaches the script unchanged and never closes the script
  // element: the page holds exactly one "</script>" per script element.
  void embeddingRoundTrip() {
    QFETCH(QString, source);
    const QString formula = formulaPage(source, true, QStringLiteral("#000000"));
    QCOMPARE(embedded(formula, QStringLiteral("source")), source);
    QCOMPARE(formula.count(QStringLiteral("</script>")), 2);
    QVERIFY(!formula.contains(QChar(0x2028)));

    const QString diagram = mermaidPage(source, false);
    QString withoutCR = source;
    withoutCR.remove(QLatin1Char('\r'));
    QCOMPARE(embedded(diagram, QStringLiteral("code")), withoutCR);
    QCOMPARE(diagram.count(QStringLiteral("</script>")), 2);
  }

  void pagesLoadOnlyTheBundle() {
    for (const QString& page : {formulaPage(QStringLiteral("x"), false, QStringLiteral("#fff")), mermaidPage(QStringLiteral("graph TD; A-->B"), true)}) {
      QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
      QVERIFY(!page.contains(QStringLiteral("http")));
      QVERIFY(!page.contains(QStringLiteral("integrity")));
    }
    QVERIFY(mermaidPage(QStringLiteral("x"), false).contains(QStringLiteral("securityLevel: 'strict'")));
    QVERIFY(mermaidPage(QStringLiteral("x"), true).contains(QStringLiteral("theme: 'dark'")));
    QCOMPARE(bundleBaseUrl(), QUrl(QStringLiteral("qrc:/zorva/web/")));
  }

  void formulaColourAndMode() {
    const QString light = formulaPage(QStringLiteral("x"), true, QStringLiteral("#1a1a1a"));
    QVERIFY(light.contains(QStringLiteral("color: #1a1a1a")));
    QVERIFY(light.contains(QStringLiteral("displayMode: true")));
    QVERIFY(light.contains(QStringLiteral("justify-content: center")));
    const QString inlinePage = formulaPage(QStringLiteral("x"), false, QStringLiteral("red; } body { x"));
    QVERIFY(inlinePage.contains(QStringLiteral("color: #ffffff")));  // not a colour: white
    QVERIFY(inlinePage.contains(QStringLiteral("displayMode: false")));
    QVERIFY(inlinePage.contains(QStringLiteral("padding: 4px 0")));
    // Only an inline formula keeps to one line and reports its width.
    QVERIFY(inlinePage.contains(QStringLiteral("white-space: nowrap")));
    QVERIFY(inlinePage.contains(QStringLiteral("widthHandler.postMessage")));
    QVERIFY(!light.contains(QStringLiteral("widthHandler")));
  }

  // An inline formula's width report: a finite, sane width above 0, only
  // from a width line; a height line does not set it, nor it the height.
  void widthReports() {
    FormulaPageState formula;
    QCOMPARE(formula.contentWidth(), qreal(0));
    for (const char* bad : {"zorva-width:0", "zorva-width:NaN", "zorva-width:-3", "zorva-width:1e9", "zorva-height:55"})
      formula.consoleMessage(QString::fromLatin1(bad));
    QCOMPARE(formula.contentWidth(), qreal(0));
    formula.consoleMessage(QStringLiteral("zorva-width:57"));
    QCOMPARE(formula.contentWidth(), qreal(57));
    QCOMPARE(formula.height(), qreal(63));
  }

  void heightReports_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<qreal>("formulaHeight");
    QTest::addColumn<qreal>("diagramHeight");
    QTest::newRow("fraction") << QStringLiteral("zorva-height:72") << qreal(80) << qreal(72);
    QTest::newRow("ten is ignored") << QStringLiteral("zorva-height:10") << qreal(40) << qreal(10);
    QTest::newRow("not a number") << QStringLiteral("zorva-height:abc") << qreal(40) << qreal(1);
    QTest::newRow("NaN") << QStringLiteral("zorva-height:NaN") << qreal(40) << qreal(1);
    QTest::newRow("Infinity") << QStringLiteral("zorva-height:Infinity") << qreal(40) << qreal(1);
    QTest::newRow("negative") << QStringLiteral("zorva-height:-5") << qreal(40) << qreal(1);
    QTest::newRow("absurd") << QStringLiteral("zorva-height:1e9") << qreal(40) << qreal(1);
    QTest::newRow("other console line") << QStringLiteral("height:300") << qreal(40) << qreal(1);
  }
  void heightReports() {
    QFETCH(QString, message);
    QFETCH(qreal, formulaHeight);
    QFETCH(qreal, diagramHeight);
    FormulaPageState formula;
    QCOMPARE(formula.height(), qreal(40));
    formula.consoleMessage(message);
    QCOMPARE(formula.height(), formulaHeight);
    MermaidPageState diagram;
    QCOMPARE(diagram.height(), qreal(1));
    diagram.consoleMessage(message);
    QCOMPARE(diagram.height(), diagramHeight);
  }

  void diagramHeightOnlyGrows() {
    MermaidPageState diagram;
    diagram.consoleMessage(QStringLiteral("zorva-height:40"));
    diagram.consoleMessage(QStringLiteral("zorva-height:300"));
    diagram.consoleMessage(QStringLiteral("zorva-height:200"));
    QCOMPARE(diagram.height(), qreal(300));
    diagram.scrollHeightResult(QVariant(50.0));  // not above 50
    diagram.scrollHeightResult(QVariant(QStringLiteral("400")));  // not a number
    QCOMPARE(diagram.height(), qreal(300));
    diagram.scrollHeightResult(QVariant(290.0));
    QCOMPARE(diagram.height(), qreal(310));
    diagram.setCode(QStringLiteral("graph LR; X-->Y"));  // a reload keeps the height
    QCOMPARE(diagram.height(), qreal(310));
  }

  // A formula page is rebuilt for a new formula, mode or colour only: a
  // height report or setting the same values again reloads nothing.
  void rebuildsOnlyOnRealChanges() {
    FormulaPageState formula;
    QSignalSpy reloads(&formula, &FormulaPageState::htmlChanged);
    formula.setFormula(QStringLiteral("x^2"));
    formula.setFormula(QStringLiteral("x^2"));
    formula.consoleMessage(QStringLiteral("zorva-height:50"));
    QCOMPARE(reloads.count(), 1);
    formula.setIsBlock(true);
    formula.setTextColor(QStringLiteral("#000000"));
    QCOMPARE(reloads.count(), 3);

    MermaidPageState diagram;
    QSignalSpy diagramReloads(&diagram, &MermaidPageState::htmlChanged);
    diagram.setCode(QStringLiteral("graph TD; A-->B"));
    diagram.setCode(QStringLiteral("graph TD; A-->B"));
    diagram.setDark(true);
    diagram.setDark(true);
    QCOMPARE(diagramReloads.count(), 2);
  }
};

QTEST_GUILESS_MAIN(WebPagesTest)
#include "tst_web_pages.moc"
