// Names and texts from the service, the user or a file, shown by every row,
// card and sheet that shows them: a hostile value with markup and a picture
// address shows literally, and no request leaves for the address. A Text left
// to guess its format is the control: it fetches the picture.
#include "StandInServer.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"
#include "support/WebEngineTestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>
#include <memory>

// Each data row puts one QML element into a host window, hands it a string with markup and a
// picture address on a loopback server, and judges it by the requests that server records. A
// second picture, fetched by the same engine, marks the point at which the recorded requests are
// read. The control row ends there; the other rows go on to walk the window's items and check how
// the string is held and shown. The server and the row counter last for the whole run, so the
// record is emptied at the start of each row.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MainPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ProjectsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerControlsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ArtifactsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_TranscriptPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ContentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_WebSearchPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_GitPlugin)

namespace {

// The row's element replaces %1, inside the scope of the id `window`, which is how its
// `window.hostile` bindings resolve.
const char* const kHost = R"QML(
import QtQuick
import Zorva.Ui
import Zorva.Main
import Zorva.Projects
import Zorva.Composer
import Zorva.ComposerControls
import Zorva.Artifacts
import Zorva.Transcript
import Zorva.Media
Window {
    id: window
    width: 900; height: 700; visible: true
    property string hostile
    Item {
        width: 700; height: 600
%1
    }
}
)QML";

// Every item below `item` whose text holds the picture's markup.
void collectShowing(QQuickItem* item, QList<QQuickItem*>& out) {
  // An item without a `text` property yields an invalid QVariant, hence an empty string, and is
  // passed over without a cast.
  if (item->property("text").toString().contains(QStringLiteral("<img"))) out.append(item);
  // Goes by visual children, hidden ones included, so the caller must test visibility itself.
  for (QQuickItem* child : item->childItems()) collectShowing(child, out);
}

}  // namespace

class OutsideTextTest : public QObject {
  Q_OBJECT
  zorva::standin::StandInServer server_;
  // Raised before use, so the first row asks for row=1; the probe picture reuses the same number.
  int row_ = 0;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(server_.listen());
    // Only the arrival of the request counts, so the body need not decode as an image.
    server_.page("GET", QStringLiteral("/leak.png"), [](const zorva::standin::RecordedRequest&) {
      return zorva::standin::Reply::text("not a picture", 200, "image/png");
    });
  }

  void hostileNamesShowLiterally_data() {
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("control");
    // Text defaults to AutoText, which takes this string for rich text because of its tags.
    QTest::newRow("control: a Text that guesses") << "Text { width: 600; text: window.hostile }" << true;
    QTest::newRow("chat row") << "SidebarChatRow { width: 300; title: window.hostile; subtitle: window.hostile }" << false;
    QTest::newRow("favourite and project chat row")
        << "ProjectSessionRow { width: 300; title: window.hostile; subtitle: window.hostile; hasSubtitle: true }" << false;
    QTest::newRow("project and agent folder") << "AgentProjectFolderButton { width: 300; name: window.hostile }" << false;
    QTest::newRow("project in the list")
        << "ProjectRow { width: 500; name: window.hostile; description: window.hostile; createdAt: window.hostile }" << false;
    QTest::newRow("chat of a project page") << "ProjectRow { width: 500; compact: true; name: window.hostile }" << false;
    QTest::newRow("project document")
        << "DocumentRow { width: 500; name: window.hostile; sizeText: window.hostile; tokens: window.hostile }" << false;
    QTest::newRow("project card")
        << "ProjectInfoCard { width: 500; title: window.hostile; subtitle: window.hostile; hasContent: true }" << false;
    QTest::newRow("attachment chip") << "FileAttachmentChip { filename: window.hostile }" << false;
    // The parentheses make the braces an object literal; bare braces would open a block of
    // statements.
    QTest::newRow("model row")
        << "ModelRowView { width: 400; model: ({ id: \"gpt-x\", name: window.hostile, iconName: \"cpu\" }) }" << false;
    QTest::newRow("artifact card")
        << "ArtifactCardView { width: 400; artifact: ({ id: \"a\", title: window.hostile, kind: window.hostile, text: \"x\", version: 2 }) }"
        << false;
    QTest::newRow("artifact sheet")
        << "ArtifactDetailView { width: 600; height: 500; artifactId: \"d\"; initialArtifact: ({ id: \"d\", title: window.hostile, "
           "kind: window.hostile, text: \"0123456789 текст\", version: 1 }) }"
        << false;
    QTest::newRow("file card") << "FileAttachmentCard { width: 400; filename: window.hostile }" << false;
    QTest::newRow("media placeholder") << "MediaPlaceholder { width: 300; height: 200; label: window.hostile }" << false;
    // The toast takes its text through a call. Initial properties are set before completion, so
    // `hostile` is already filled when show() runs.
    QTest::newRow("save toast") << "SaveToast { Component.onCompleted: show(window.hostile, false) }" << false;
  }
  void hostileNamesShowLiterally() {
    QFETCH(QString, element);
    QFETCH(bool, control);
    // An address of its own per row: the engine may keep a picture it fetched.
    const QString address = server_.origin().toString() + QStringLiteral("/leak.png?row=") + QString::number(++row_);
    const QString hostile = QStringLiteral("<b>Отчёт</b> <img src=\"%1\" width=\"40\" height=\"40\">").arg(address);
    // Without this the control row's request for row=1 would still be on record and fail the row
    // after it.
    server_.clearRequests();

    // Declared before the components and objects made from it, so it is destroyed after them.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QString::fromUtf8(kHost).arg(element).toUtf8(), QUrl(QStringLiteral("qrc:/tst/OutsideText.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("hostile"), hostile}}));
    QVERIFY2(root, qPrintable(component.errorString()));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));

    const auto requested = [&] { return !server_.requestsTo(QStringLiteral("/leak.png")).isEmpty(); };
    // A picture of the same engine from the same service, asked for once the
    // texts were laid out: a fetch they started would have arrived before it.
    QQmlComponent probe(&engine);
    probe.setData(QStringLiteral("import QtQuick\nImage { source: \"%1/probe.png?row=%2\" }")
                      .arg(server_.origin().toString())
                      .arg(row_)
                      .toUtf8(),
                  QUrl(QStringLiteral("qrc:/tst/Probe.qml")));
    std::unique_ptr<QObject> image(probe.create());
    QVERIFY2(image, qPrintable(probe.errorString()));
    // A visual parent does not own the item: `image` still deletes it, and does so before `root`
    // takes the window down.
    qobject_cast<QQuickItem*>(image.get())->setParentItem(window->contentItem());
    QTRY_VERIFY_WITH_TIMEOUT(!server_.requestsTo(QStringLiteral("/probe.png")).isEmpty(), 20000);
    if (control) {
      // Returns before the format check below, which AutoText, being 2, would fail.
      QVERIFY(requested());  // the same check sees a leak
      return;
    }
    // value(0) gives a default entry for an empty list, so the message can be built even when
    // nothing leaked.
    QVERIFY2(!requested(), qPrintable(server_.requestsTo(QStringLiteral("/leak.png")).value(0).rawQuery));

    QList<QQuickItem*> showing;
    collectShowing(window->contentItem(), showing);
    // With an empty list the loop below would check nothing.
    QVERIFY(!showing.isEmpty());
    int visible = 0;
    for (QQuickItem* item : showing) {
      // Text.PlainText and TextEdit.PlainText are both 0.
      QVERIFY2(item->property("textFormat").toInt() == 0, item->metaObject()->className());
      // The closing tag must still be in the text: an item that stripped the markup and kept the
      // word would not count. Hidden items have their format checked too but do not add to the
      // count.
      if (item->isVisible() && item->property("text").toString().contains(QStringLiteral("Отчёт</b>"))) ++visible;
    }
    // One visible item is enough, even where a row fills several fields.
    QVERIFY(visible > 0);
  }
};

ZORVA_WEBENGINE_TEST_MAIN(OutsideTextTest)
#include "tst_outside_text.moc"
