// The artifact card, the file placeholder, the detail sheet and a formula and
// a diagram, shown offscreen in light and dark (screenshots in
// build/screenshots), and what they show for the states that matter.
#include "platform/Appearance.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"
#include "support/WebEngineTestSupport.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>


Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ArtifactsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ContentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_WebSearchPlugin)

using namespace zorva;

namespace {

const char* const kScene = R"QML(
import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Artifacts
import Zorva.WebContent
Window {
    width: 900; height: 640; visible: true
    color: ZorvaColor.background
    property int taps: 0
    property int dismissals: 0
    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        ColumnLayout {
            Layout.preferredWidth: 380
            Layout.maximumWidth: 380
            Layout.alignment: Qt.AlignTop
            spacing: 12
            ArtifactCardView {
                objectName: "streamingCard"
                Layout.fillWidth: true
                artifact: ({ id: "a1", title: "Отчёт о продажах за квартал с длинным названием", kind: "python", text: "print(1)", version: 2 })
                isGenerating: true
                onTapped: taps++
            }
            ArtifactCardView {
                objectName: "doneCard"
                Layout.fillWidth: true
                artifact: ({ id: "a2", title: "Схема", kind: "mermaid", text: "graph TD", version: 1 })
            }
            FileGenerationSkeletonView { }
            LaTeXView { objectName: "formula"; Layout.fillWidth: true; isBlock: true; formula: "\\int_0^1 x^2\\,dx = \\frac{1}{3}" }
            MermaidView { objectName: "diagram"; Layout.fillWidth: true; code: "graph LR\nA[Вопрос] --> B[Ответ]" }
        }
        ArtifactDetailView {
            objectName: "detail"
            Layout.fillWidth: true
            Layout.fillHeight: true
            artifactId: "d1"
            initialArtifact: ({ id: "d1", title: "Итоги", kind: "markdown", text: "# Итоги\n\nГлавное за неделю: всё идёт по **плану** [1](https:\/\/example.org/a).\n\n```python\nprint(1)\n```", version: 3 })
            onDismissed: dismissals++
        }
    }
}
)QML";

}  // namespace

class ArtifactViewsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void scene_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void scene() {
    QFETCH(bool, dark);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/tst/ArtifactScene.qml")));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // The detail sheet shows the complete artifact with its menu.
    QObject* detail = root->findChild<QObject*>(QStringLiteral("detail"));
    QObject* controller = detail->property("controller").value<QObject*>();
    QCOMPARE(controller->property("phase").toString(), QStringLiteral("static"));
    QCOMPARE(controller->property("kindLabel").toString(), QStringLiteral("Document"));
    QVERIFY(controller->property("showsMenu").toBool());
    // Its body is the cleaned text rendered as markdown, the cited source under it.
    QQuickItem* markdown = test::findItem(qobject_cast<QQuickItem*>(detail), QStringLiteral("artifactMarkdown"));
    QVERIFY(markdown);
    QObject* blocks = markdown->property("blocks").value<QObject*>();
    QTRY_COMPARE(blocks->property("count").toInt(), 2);
    const auto* model = qobject_cast<QAbstractItemModel*>(blocks);
    QStringList kinds;
    for (int i = 0; i < model->rowCount(); ++i) kinds << model->index(i, 0).data().toString();
    QCOMPARE(kinds.join(u','), QStringLiteral("text,codeBlock"));
    QCOMPARE(markdown->property("citations").toList().size(), 1);
    QTRY_VERIFY(test::findItem(qobject_cast<QQuickItem*>(detail), QStringLiteral("artifactCitations"))->isVisible());

    // A click anywhere on the card, spinner state included, taps once.
    auto* card = root->findChild<QQuickItem*>(QStringLiteral("streamingCard"));
    QTest::mouseClick(window, Qt::LeftButton, {}, card->mapToScene(QPointF(card->width() - 20, card->height() / 2)).toPoint());
    QCOMPARE(root->property("taps").toInt(), 1);
    // Each card's kind has its glyph (code, and a document for a diagram).
    for (const char* name : {"streamingCard", "doneCard"}) {
      auto* icon = root->findChild<QQuickItem*>(QLatin1String(name))->findChild<QQuickItem*>(QStringLiteral("kindIcon"));
      QVERIFY2(icon && icon->property("hasDrawing").toBool(), name);
    }

    // The formula and diagram pages report their heights, then paint.
    QObject* formula = root->findChild<QObject*>(QStringLiteral("formula"));
    QObject* diagram = root->findChild<QObject*>(QStringLiteral("diagram"));
    QVERIFY(test::spinUntil([&] { return formula->property("reportedHeight").toReal() != 40.0; }, 10000));
    QVERIFY(test::spinUntil([&] { return diagram->property("reportedHeight").toReal() > 50; }, 15000));
    QTest::qWait(500);
    QDir().mkpath(test::screenshotDir());
    const QImage shot = window->grabWindow();
    QVERIFY(shot.save((test::screenshotDir() + QStringLiteral("/artifacts-%1.png")).arg(dark ? "dark" : "light")));

    // Escape closes the sheet.
    detail->setProperty("focus", true);
    qobject_cast<QQuickItem*>(detail)->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(root->property("dismissals").toInt(), 1);
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }
};

ZORVA_WEBENGINE_SANITIZER_OPTIONS

int main(int argc, char** argv) {
  zorva::test::isolateUserFolders();
  zorva::test::prepareWebEngine();
  QGuiApplication app(argc, argv);
  QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10));
  ArtifactViewsTest tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}

#include "tst_artifact_views.moc"
