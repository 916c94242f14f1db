// Formula and diagram views in a real web engine, offscreen: KaTeX and
// Mermaid load from the bundle, the pages report their heights, an invalid
// diagram shows its source, and no page asks for anything outside the bundle.
#include "WebContentProfile.h"
#include "support/TestSupport.h"
#include "support/WebEngineTestSupport.h"

#include <QGuiApplication>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>


Q_IMPORT_QML_PLUGIN(Zorva_WebContentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

using namespace zorva;

class WebViewsTest : public QObject {
  Q_OBJECT

  QQmlEngine engine;

  std::unique_ptr<QObject> make(const QByteArray& body) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Zorva.WebContent\n"
                      "Window { width: 640; height: 480; visible: true\n"
                      "  property string probeResult: \"\"\n" +
                          body + "\n}\n",
                      QUrl(QStringLiteral("qrc:/test.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root) qWarning() << component.errors();
    return root;
  }

  // Runs a script in the first web page under `root` and returns its result as text.
  QString probe(QObject* root, const QString& script) {
    QObject* page = root->findChild<QObject*>(QStringLiteral("webContentPage"));
    if (!page) return QStringLiteral("<no page>");
    root->setProperty("probeResult", QString());
    QJSValue setter = engine.evaluate(QStringLiteral("(function (o) { return function (r) { o.probeResult = String(r) } })"));
    QJSValue callback = setter.call({engine.newQObject(root)});
    QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
    QMetaObject::invokeMethod(page, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback));
    test::spinUntil([&] { return !root->property("probeResult").toString().isEmpty(); }, 5000);
    return root->property("probeResult").toString();
  }

 private Q_SLOTS:
  void displayFractionIsTypeset() {
    auto root = make("LaTeXView { objectName: 'formula'; width: 600; isBlock: true; formula: '\\\\frac{a}{b} + \\\\sqrt{x}' }");
    QVERIFY(root);
    QObject* formula = root->findChild<QObject*>(QStringLiteral("formula"));
    QCOMPARE(formula->property("reportedHeight").toReal(), 40.0);
    QVERIFY(test::spinUntil([&] { return formula->property("reportedHeight").toReal() != 40.0; }, 5000));
    QVERIFY2(formula->property("reportedHeight").toReal() > 18, qPrintable(QString::number(formula->property("reportedHeight").toReal())));
    // KaTeX ran (the fallback would leave the bare source as the element's text).
    QCOMPARE(probe(root.get(), QStringLiteral("document.querySelectorAll('.katex .mfrac').length")), QStringLiteral("1"));
  }

  void validFlowchartIsDrawn() {
    auto root = make("MermaidView { objectName: 'diagram'; width: 600; code: 'graph TD\\nA[Start] --> B{Ok?}\\nB -->|yes| C[Done]' }");
    QVERIFY(root);
    QObject* diagram = root->findChild<QObject*>(QStringLiteral("diagram"));
    QVERIFY(test::spinUntil([&] { return diagram->property("reportedHeight").toReal() > 50; }, 15000));
    QCOMPARE(probe(root.get(), QStringLiteral("document.querySelectorAll('#diagram svg').length")), QStringLiteral("1"));
  }

  void invalidDiagramShowsItsSource() {
    auto root = make("MermaidView { objectName: 'diagram'; width: 600; code: 'this is </script> not a diagram' }");
    QVERIFY(root);
    QObject* diagram = root->findChild<QObject*>(QStringLiteral("diagram"));
    QVERIFY(test::spinUntil([&] { return diagram->property("reportedHeight").toReal() > 1; }, 15000));
    QCOMPARE(probe(root.get(), QStringLiteral("document.getElementById('fallback').textContent")),
             QStringLiteral("this is </script> not a diagram"));
  }

  // Runs last: every request the pages made stayed inside the bundle.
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

int main(int argc, char** argv) {
  zorva::test::isolateUserFolders();
  zorva::test::prepareWebEngine();
  QGuiApplication app(argc, argv);
  WebViewsTest tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}

#include "tst_web_views.moc"
