// Formula and diagram views over a real web engine, offscreen: every formula
// and diagram of a window is typeset on one shared page and drawn as its
// picture; KaTeX and Mermaid load from the bundle; an invalid diagram shows
// its source; the mouse wheel over a formula or a diagram scrolls the view
// around it; and no page asks for anything outside the bundle.
#include "WebContentProfile.h"
#include "platform/Appearance.h"
#include "support/TestSupport.h"
#include "support/WebEngineTestSupport.h"
#include "webpages/Typesetting.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

using namespace zorva;

namespace {

QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name) {
  QList<QQuickItem*> found, todo{root};
  while (!todo.isEmpty()) {
    QQuickItem* item = todo.takeLast();
    if (item->objectName() == name) found.append(item);
    todo.append(item->childItems());
  }
  return found;
}

// How many pixels of the window's picture inside `item` differ clearly from
// the window's background.
int inkedPixels(QQuickWindow* window, QQuickItem* item) {
  const QImage shot = window->grabWindow();
  const double scale = shot.width() / double(window->width());
  const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  const QColor background = shot.pixelColor(shot.width() - 2, shot.height() - 2);
  int n = 0;
  for (int y = int(r.top() * scale); y < int(r.bottom() * scale); ++y)
    for (int x = int(r.left() * scale); x < int(r.right() * scale); ++x) {
      if (!shot.valid(x, y)) continue;
      const QColor c = shot.pixelColor(x, y);
      if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
              std::abs(c.blue() - background.blue()) > 90)
        ++n;
    }
  return n;
}

}  // namespace

class WebViewsTest : public QObject {
  Q_OBJECT

  QQmlEngine engine;

  std::unique_ptr<QObject> make(const QByteArray& body, int height = 700) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Zorva.WebContent\n"
                      "Window { width: 700; height: " + QByteArray::number(height) + "; visible: true; color: 'white'\n" +
                          body + "\n}\n",
                      QUrl(QStringLiteral("qrc:/test.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root) qWarning() << component.errors();
    return root;
  }

 private Q_SLOTS:
  void initTestCase() { engine.addImportPath(QStringLiteral("qrc:/")); }

  // Display and inline formulas and a diagram: typeset on one page of the
  // window, drawn as pictures, sized as their pages used to report.
  void oneWindowOnePage() {
    auto root = make(
        "Column { width: 600\n"
        "  LaTeXView { objectName: 'display'; width: 600; isBlock: true; formula: '\\\\frac{a}{b} + \\\\sqrt{x}' }\n"
        "  LaTeXView { objectName: 'inline'; isBlock: false; formula: 'x^2 + y_1' }\n"
        "  LaTeXView { objectName: 'quoted'; width: 600; formula: \"\\\\text{it's} \\\\\\\\ </script> \\\\alpha\" }\n"
        "  MermaidView { objectName: 'diagram'; width: 600; code: 'graph TD\\nA[Start] --> B{Ok?}\\nB -->|yes| C[Done]' }\n"
        "}");
    QVERIFY(root);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QObject* display = root->findChild<QObject*>(QStringLiteral("display"));
    QObject* inlineFormula = root->findChild<QObject*>(QStringLiteral("inline"));
    QObject* quoted = root->findChild<QObject*>(QStringLiteral("quoted"));
    QObject* diagram = root->findChild<QObject*>(QStringLiteral("diagram"));
    QCOMPARE(display->property("reportedHeight").toReal(), 40.0);
    QCOMPARE(diagram->property("reportedHeight").toReal(), 1.0);
    QVERIFY(test::spinUntil(
        [&] {
          return display->property("reportedHeight").toReal() != 40.0 &&
                 inlineFormula->property("reportedHeight").toReal() != 40.0 &&
                 quoted->property("reportedHeight").toReal() != 40.0 && diagram->property("reportedHeight").toReal() > 50;
        },
        30000));
    // A display formula's box: the formula with 16 of padding above and below, plus 8.
    const double displayHeight = display->property("reportedHeight").toReal();
    QVERIFY2(displayHeight > 18 + 32 + 8 && displayHeight < 200, qPrintable(QString::number(displayHeight)));
    // An inline formula: one line of 16-pixel type with 4 above and below, plus 8.
    const double inlineHeight = inlineFormula->property("reportedHeight").toReal();
    QVERIFY2(inlineHeight > 16 + 8 + 8 && inlineHeight < 60, qPrintable(QString::number(inlineHeight)));
    QVERIFY(inlineFormula->property("reportedWidth").toReal() > 20);
    // The quote, the line break command and the script end did not stop the script.
    QCOMPARE(quoted->findChild<QObject*>(QStringLiteral("formulaPicture"))->property("typeset").toBool(), true);

    // Everything went through the one page of this window.
    QCOMPARE(itemsNamed(window->contentItem(), QStringLiteral("typesetterPage")).size(), 1);
    QCOMPARE(itemsNamed(window->contentItem(), QStringLiteral("webContentPage")).size(), 0);
    // The pictures are drawn: white formulas and the diagram show on the window.
    QTRY_VERIFY(inkedPixels(window, qobject_cast<QQuickItem*>(display)) > 50);
    QTRY_VERIFY(inkedPixels(window, qobject_cast<QQuickItem*>(inlineFormula)) > 20);
    QTRY_VERIFY(inkedPixels(window, qobject_cast<QQuickItem*>(diagram)) > 200);
    // A second window asking for the same formula is served from the pictures kept.
    auto second = make("LaTeXView { objectName: 'again'; width: 600; isBlock: true; formula: '\\\\frac{a}{b} + \\\\sqrt{x}' }");
    QVERIFY(second);
    QCOMPARE(second->findChild<QObject*>(QStringLiteral("again"))->property("reportedHeight").toReal(), displayHeight);
    QCOMPARE(itemsNamed(qobject_cast<QQuickWindow*>(second.get())->contentItem(), QStringLiteral("typesetterPage")).size(), 0);
  }

  // The appearance changes the formula's colour: it is typeset again, and
  // the new picture replaces the old (white on this white window: gone).
  void appearanceTypesetsAgain() {
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);
    auto root = make("LaTeXView { objectName: 'display'; width: 600; formula: 'e^{i\\pi} + 1 = 0' }");
    QVERIFY(root);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* display = root->findChild<QQuickItem*>(QStringLiteral("display"));
    QTRY_VERIFY_WITH_TIMEOUT(inkedPixels(window, display) > 50, 20000);
    Appearance::shared().setForcedScheme(Appearance::Scheme::Dark);
    QTRY_VERIFY_WITH_TIMEOUT(inkedPixels(window, display) < 5, 20000);
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  void invalidDiagramShowsItsSource() {
    auto root = make("MermaidView { objectName: 'diagram'; width: 600; code: 'this is </script> not a diagram' }");
    QVERIFY(root);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QObject* diagram = root->findChild<QObject*>(QStringLiteral("diagram"));
    // The fallback box: one line of 12-pixel text, padded.
    QVERIFY(test::spinUntil([&] { return diagram->property("reportedHeight").toReal() > 32 + 24; }, 30000));
    QVERIFY(diagram->property("reportedHeight").toReal() < 200);
    QTRY_VERIFY(inkedPixels(window, qobject_cast<QQuickItem*>(diagram)) > 100);
  }

  // Wheel and touchpad over a formula or a diagram move the list they are
  // in: nothing over them takes the wheel.
  void wheelOverPicturesScrolls_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("formula") << QStringLiteral("display");
    QTest::newRow("diagram") << QStringLiteral("diagram");
  }
  void wheelOverPicturesScrolls() {
    QFETCH(QString, target);
    auto root = make(
        "Flickable { objectName: 'list'; anchors.fill: parent; contentHeight: column.height + 2000\n"
        "  Column { id: column; width: 600; y: 20\n"
        "    LaTeXView { objectName: 'display'; width: 600; formula: '\\\\int_0^1 x\\\\,dx' }\n"
        "    MermaidView { objectName: 'diagram'; width: 600; code: 'graph LR\\nA --> B' } } }",
        400);
    QVERIFY(root);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* item = root->findChild<QQuickItem*>(target);
    QVERIFY(test::spinUntil([&] { return item->height() > 50; }, 30000));
    QObject* list = root->findChild<QObject*>(QStringLiteral("list"));
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, qMin(item->height() / 2, 30.0)));
    QCOMPARE(list->property("contentY").toReal(), 0.0);
    // A mouse wheel notch, then a touchpad's pixel scroll.
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(window, &wheel);
    QTRY_VERIFY(list->property("contentY").toReal() > 0);
    const double afterWheel = list->property("contentY").toReal();
    QWheelEvent pixels(at, window->mapToGlobal(at), QPoint(0, -40), QPoint(0, -40), Qt::NoButton, Qt::NoModifier,
                       Qt::ScrollUpdate, false);
    QGuiApplication::sendEvent(window, &pixels);
    QTRY_VERIFY(list->property("contentY").toReal() > afterWheel);
  }

  // Runs last: every request the page made stayed inside the bundle.
  void noRequestLeftTheBundle() {
    const QStringList seen = WebContentProfile::requestLog();
    QVERIFY(seen.contains(QStringLiteral("qrc:/zorva/web/katex/katex.min.js")));
    QVERIFY(seen.contains(QStringLiteral("qrc:/zorva/web/mermaid/mermaid.min.js")));
    for (const QString& url : seen)
      QVERIFY2(url == QLatin1String("data:") || url.startsWith(QLatin1String("qrc:/zorva/web/")), qPrintable(url));
    QVERIFY(!WebContentProfile::isAllowed(QUrl(QStringLiteral("https://cdn.example/katex.js"))));
    QVERIFY(!WebContentProfile::isAllowed(QUrl(QStringLiteral("file:///etc/passwd"))));
    QVERIFY(!WebContentProfile::isAllowed(QUrl(QStringLiteral("qrc:/zorva/icons/x.svg"))));
    QVERIFY(!WebContentProfile::allowsNavigation(QUrl(QStringLiteral("https://example.org/")),
                                                 QUrl(QStringLiteral("qrc:/zorva/web/"))));
  }
};

ZORVA_WEBENGINE_TEST_MAIN(WebViewsTest)

#include "tst_web_views.moc"
