// The artifact card, the file placeholder, the detail sheet and a formula and
// a diagram, shown offscreen in light and dark (screenshots in
// build/screenshots), and what they show for the states that matter.
#include "platform/Appearance.h"
#include "platform/FileDialogPlaces.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"
#include "support/TypesetTestSupport.h"
#include "support/WebEngineTestSupport.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>


// Builds one QML window from an inline scene and drives it with real mouse and key events. The
// checks find items by objectName and read their QML properties, so those names tie the scene text
// to the C++ code. One test runs once per colour scheme, going from content checks through a
// screenshot to closing the sheet. The other exports a PDF and takes it through the save dialog
// three times. Each run creates its own engine and window, while the appearance and dialog places
// are shared objects set before the scene loads. The macros here pull statically linked QML
// plugins into the program so the scene's imports can resolve.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ArtifactsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ContentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_WebSearchPlugin)

using namespace zorva;

namespace {

// In this raw string the backslashes reach the QML engine untouched and are resolved there: the
// doubled ones in the formula become single, and \n becomes a line break. The two counters on the
// window record signals, so a test can tell one tap from two. The sheet gets no view model, just
// an initial artifact whose id equals artifactId.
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
  // Each row runs scene() once, and the row name shows in the test output.
  void scene_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void scene() {
    QFETCH(bool, dark);
    // The scheme is forced before the engine exists, so the scene is created in the right colours
    // and doesn't change them midway.
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The source comes from memory; the URL gives it a base address and a name for error messages.
    component.setData(kScene, QUrl(QStringLiteral("qrc:/tst/ArtifactScene.qml")));
    // The root is declared after the engine and the component, so it is destroyed before them. If
    // the scene fails to compile, create() returns null and errorString() says why.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // The detail sheet shows the complete artifact with its menu.
    QObject* detail = root->findChild<QObject*>(QStringLiteral("detail"));
    // The controller is reached as a plain QObject through its properties, so this file needs no
    // header for its type.
    QObject* controller = detail->property("controller").value<QObject*>();
    QCOMPARE(controller->property("phase").toString(), QStringLiteral("static"));
    QCOMPARE(controller->property("kindLabel").toString(), QStringLiteral("Document"));
    QVERIFY(controller->property("showsMenu").toBool());
    // Its body is the cleaned text rendered as markdown, the cited source under it.
    QQuickItem* markdown = test::findItem(qobject_cast<QQuickItem*>(detail), QStringLiteral("artifactMarkdown"));
    QVERIFY(markdown);
    QObject* blocks = markdown->property("blocks").value<QObject*>();
    // Heading and paragraph together form one text block and the fenced Python forms the second,
    // hence 2. The check polls while events run, since the blocks may not be there at once.
    QTRY_COMPARE(blocks->property("count").toInt(), 2);
    const auto* model = qobject_cast<QAbstractItemModel*>(blocks);
    QStringList kinds;
    // Joining the kinds checks their order as well as their number.
    for (int i = 0; i < model->rowCount(); ++i) kinds << model->index(i, 0).data().toString();
    QCOMPARE(kinds.join(u','), QStringLiteral("text,codeBlock"));
    QCOMPARE(markdown->property("citations").toList().size(), 1);
    QTRY_VERIFY(test::findItem(qobject_cast<QQuickItem*>(detail), QStringLiteral("artifactCitations"))->isVisible());

    // A click anywhere on the card, spinner state included, taps once.
    auto* card = root->findChild<QQuickItem*>(QStringLiteral("streamingCard"));
    // The point lies 20 pixels in from the right edge at half height. mapToScene turns it into
    // window coordinates: in a card 380 wide, x = 360 becomes 376 after the 16 pixel margin.
    QTest::mouseClick(window, Qt::LeftButton, {}, card->mapToScene(QPointF(card->width() - 20, card->height() / 2)).toPoint());
    QCOMPARE(root->property("taps").toInt(), 1);
    // Each card's kind has its glyph (code, and a document for a diagram).
    for (const char* name : {"streamingCard", "doneCard"}) {
      auto* icon = root->findChild<QQuickItem*>(QLatin1String(name))->findChild<QQuickItem*>(QStringLiteral("kindIcon"));
      // A missing icon and an icon without a drawing both fail here, and the message names the
      // card.
      QVERIFY2(icon && icon->property("hasDrawing").toBool(), name);
    }

    // The formula and diagram pages report their heights, then paint.
    QObject* formula = root->findChild<QObject*>(QStringLiteral("formula"));
    QObject* diagram = root->findChild<QObject*>(QStringLiteral("diagram"));
    // A height of exactly 40 counts as not reported yet, so the wait ends with the first different
    // value. The diagram has to grow past 50.
    QVERIFY(test::spinUntil([&] { return formula->property("reportedHeight").toReal() != 40.0; }, 10000));
    QVERIFY(test::spinUntil([&] { return diagram->property("reportedHeight").toReal() > 50; }, 15000));
    // The order matters: first the typeset pictures must be current, then the window must come to
    // rest. An earlier grab could catch a half-painted page.
    QVERIFY(test::spinUntil([&] { return test::typesetPicturesCurrent(window->contentItem()); }));
    QVERIFY(test::settleAtRest(window));
    QDir().mkpath(test::screenshotDir());
    const QImage shot = window->grabWindow();
    // The scheme is part of the name, so the dark run doesn't overwrite the light picture.
    QVERIFY(shot.save((test::screenshotDir() + QStringLiteral("/artifacts-%1.png")).arg(dark ? "dark" : "light")));

    // Escape closes the sheet.
    detail->setProperty("focus", true);
    // Key events go to the item with active focus, so the sheet must hold it before Escape is
    // sent.
    qobject_cast<QQuickItem*>(detail)->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(root->property("dismissals").toInt(), 1);
    // The appearance object is shared by the whole process, so the forced scheme is lifted for the
    // test that follows.
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  // The finished export can be saved where the user picks, through the save
  // dialog: the chosen file holds the PDF, a second save asks before
  // replacing it, and a place that cannot be written says so in the sheet.
  void exportSavedWhereChosen() {
    QTemporaryDir folder;
    // The save dialog is expected to start in this folder: the first save accepts a bare file
    // name, and the result is then looked for here.
    FileDialogPlaces::shared().remember(QUrl::fromLocalFile(folder.path()), true);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/tst/ArtifactScene.qml")));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The save steps compare the window's active focus item and send keys, so the window has to be
    // active first.
    window->requestActivate();
    QVERIFY(QTest::qWaitFor([&] { return window->isActive(); }));
    QObject* detail = root->findChild<QObject*>(QStringLiteral("detail"));
    QObject* controller = detail->property("controller").value<QObject*>();
    QMetaObject::invokeMethod(controller, "exportPdf");
    // The export finishes later, from the event loop; the share sheet flag marks its success. The
    // wait allows up to 15 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(controller->property("showShareSheet").toBool(), 15000);
    QFile exported(controller->property("pdfPath").toString());
    QVERIFY(exported.open(QIODevice::ReadOnly));
    // These bytes are the reference that the saved copy is compared with.
    const QByteArray pdf = exported.readAll();

    QObject* alert = nullptr;
    // Runs the dialog once: an empty argument accepts the proposed name, any other replaces it.
    // The QTRY macros leave a function with a bare return, so this lambda must return nothing, and
    // a failure inside ends just the lambda.
    const auto saveAs = [&](const QString& typed) {
      QQuickItem* button = nullptr;
      QTRY_VERIFY((button = test::findInWindow(window, QStringLiteral("saveExportAsButton"))) && button->isVisible());
      test::click(button);
      QQuickItem* field = nullptr;
      // Waiting for focus, not just for the field, keeps the keys below from landing in another
      // item.
      QTRY_VERIFY((field = test::findInWindow(window, QStringLiteral("fileNameTextField"))) && window->activeFocusItem() == field);
      QCOMPARE(field->property("text").toString(), QStringLiteral("Итоги.pdf"));
      if (!typed.isEmpty()) {
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        test::typeText(window, typed);
      }
      QTest::keyClick(window, Qt::Key_Return);
    };
    QQuickItem* status = nullptr;
    // A missing or hidden status reads as empty, so the polling checks simply go on. The item is
    // looked up again on every call.
    const auto statusText = [&] {
      status = test::findInWindow(window, QStringLiteral("exportSaveStatus"));
      return status && status->isVisible() ? status->property("text").toString() : QString();
    };
    saveAs(QString());
    // A failed check in the lambda doesn't stop this function, so it is asked for after each save.
    if (QTest::currentTestFailed()) return;
    QTRY_COMPARE(statusText(), QStringLiteral("Сохранено"));
    QDir().mkpath(test::screenshotDir());
    QVERIFY(window->grabWindow().save(test::screenshotDir() + QStringLiteral("/artifact-export-saved.png")));
    QFile saved(folder.filePath(QStringLiteral("Итоги.pdf")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), pdf);

    // The same name again now collides with the file the first save left, which brings up the
    // replace question.
    saveAs(QString());
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY((alert = root->findChild<QObject*>(QStringLiteral("replaceFileAlert"))) && alert->property("opened").toBool());
    test::click(alert->findChild<QQuickItem*>(QStringLiteral("replaceFileButton")));
    QTRY_COMPARE(statusText(), QStringLiteral("Сохранено"));

    // An absolute path typed as the name overrides the dialog's folder. On Linux ordinary files
    // can't be created directly under /proc, even by root, so this save fails for whoever runs the
    // test.
    saveAs(QStringLiteral("/proc/Итоги"));
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY(statusText().startsWith(QStringLiteral("Не удалось сохранить файл")));
    QVERIFY(controller->property("saveFailed").toBool());
  }
};

ZORVA_WEBENGINE_SANITIZER_OPTIONS

int main(int argc, char** argv) {
  // main is written out because these two calls must come before the application object: Qt
  // WebEngine has to be set up before it exists.
  zorva::test::isolateUserFolders();
  zorva::test::prepareWebEngine();
  QGuiApplication app(argc, argv);
  // A named font keeps text sizes in the screenshots from following the desktop's default.
  QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10));
  ArtifactViewsTest tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return zorva::test::runTests(tc, argc, argv);
}

#include "tst_artifact_views.moc"
