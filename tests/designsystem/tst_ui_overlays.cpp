// Zorva.Ui's overlays take the pointer over their whole area: with one open,
// nothing of a press, release, wheel turn or hover at its points reaches a
// counting item beneath it, which the same events reach once it is gone.
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "platform/Appearance.h"
#include "platform/LinkOpener.h"
#include "support/PointerProbe.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

using namespace zorva::test;

namespace {

// Each overlay of the kit, opened by `openIt()` and gone by `closeIt()`; the
// save dialog lists a folder with a file, so its rows are under the pointer.
const char* hostQml = R"(
import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
ApplicationWindow {
    id: window
    width: 800; height: 600; visible: true
    property string kind
    property url folder
    function openIt() {
        if (kind === "sheet") sheet.open()
        else if (kind === "alert") alert.open()
        else if (kind === "saveDialog") { saveDialog.present(); saveDialog.enterFolder(window.folder) }
        else if (kind === "menu") menu.popup(window.contentItem, 100, 100)
        else if (kind === "toast") DesignTables.openLink("mailto:someone@example.org")
        else if (kind === "openDialog") openDialog.open()
    }
    function closeIt() {
        if (kind === "sheet") sheet.close()
        else if (kind === "alert") alert.close()
        else if (kind === "saveDialog") saveDialog.close()
        else if (kind === "menu") menu.close()
        else if (kind === "toast") LinkFailureNotice.dismiss()
        else if (kind === "openDialog") openDialog.close()
    }
    ZorvaSheet {
        id: sheet
        objectName: "sheet"
        title: "Лист"
        cancelText: "Отмена"
        preferredHeight: 300
        ZorvaText { text: "Текст листа" }
    }
    ZorvaAlert {
        id: alert
        objectName: "alert"
        title: "Удалить чат?"
        message: "Чат будет удалён безвозвратно."
        actionText: "Удалить"
    }
    SaveFileDialog {
        id: saveDialog
        objectName: "saveDialog"
        suggestedName: "файл.txt"
    }
    ZorvaMenu {
        id: menu
        objectName: "menu"
        // Off, so a click on an entry keeps the menu open for the next point.
        ZorvaMenuItem { text: "Переименовать"; enabled: false }
        ZorvaMenuItem { text: "Удалить"; enabled: false }
    }
    OpenFilesDialog {
        id: openDialog
        currentFolder: window.folder
    }
    LinkFailureToast {
        objectName: "toast"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
    }
}
)";

}  // namespace

class UiOverlaysTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QQuickWindow* window_ = nullptr;
  QTemporaryDir folder_;

 private Q_SLOTS:
  void initTestCase() {
    zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::Light);
    // A desktop without a browser: a link shows the toast.
    zorva::LinkOpener::setDesktopHandler([](const QUrl&) { return false; });
    QVERIFY(folder_.isValid());
    QFile file(folder_.filePath(QStringLiteral("заметка.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("текст");
  }
  void cleanup() {
    engine_.reset();
    window_ = nullptr;
  }

  // The name the overlay is found by, and whether it is a popup (over the
  // window's content; its area is its popup's item) or an item of the screen.
  void takesThePointer_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("popup");
    QTest::newRow("sheet") << "sheet" << true;
    QTest::newRow("alert") << "alert" << true;
    QTest::newRow("save dialog over its rows") << "saveDialog" << true;
    QTest::newRow("menu") << "menu" << true;
    QTest::newRow("link failure toast") << "toast" << false;
    // Qt's own, as drawn where the desktop offers no dialog (none offscreen).
    QTest::newRow("open-files dialog") << "openDialog" << true;
  }
  void takesThePointer() {
    QFETCH(QString, kind);
    QFETCH(bool, popup);
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/"));
    engine_->loadData(hostQml);
    QVERIFY(!engine_->rootObjects().isEmpty());
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
    QVERIFY(window_ && QTest::qWaitForWindowExposed(window_));
    window_->setProperty("kind", kind);
    window_->setProperty("folder", QUrl::fromLocalFile(folder_.path()));
    QMetaObject::invokeMethod(window_, "openIt");

    QObject* overlay = window_->findChild<QObject*>(kind);
    const bool qtDialog = kind == QLatin1String("openDialog");
    if (qtDialog) {
      // Qt's dialog is a popup of its own in the window, not the FileDialog object.
      for (QObject* child : window_->children())
        if (child->inherits("QQuickFileDialogImpl")) overlay = child;
    }
    QVERIFY(overlay);
    QQuickItem* area = popup ? overlay->property("contentItem").value<QQuickItem*>() : qobject_cast<QQuickItem*>(overlay);
    if (popup) {
      QVERIFY(spinUntil([&] { return overlay->property("opened").toBool(); }));
      area = area->parentItem();  // the popup's own item, background and padding included
    } else {
      QVERIFY(spinUntil([&] { return area->isVisible() && area->width() > 0; }));
    }
    if (kind == QLatin1String("saveDialog")) {
      QQuickItem* files = findInWindow(window_, QStringLiteral("saveDialogFiles"));
      QVERIFY(files && spinUntil([&] { return files->property("count").toInt() == 1; }));
    }
    polishWindow(window_);
    // A modal sheet's area is the whole window: the sheet and the dimmed rest.
    // So is a dialog's.
    const bool modal = qtDialog || overlay->property("modal").toBool();
    auto probe = !popup ? PointerProbe::beneath(area)
                 : modal ? PointerProbe::underPopup(area, window_->contentItem())
                         : PointerProbe::underPopup(area);
    QVERIFY(probe);
    QList<QPointF> points = pointsOf(area);
    if (modal) points << pointsOf(window_->contentItem()).mid(1);
    if (kind == QLatin1String("saveDialog")) {
      // A file's row: a click there picks the file inside the dialog only.
      QQuickItem* files = findInWindow(window_, QStringLiteral("saveDialogFiles"));
      points << files->mapToScene(QPointF(files->width() / 2, 16));
    }
    pointAt(window_, points);
    QVERIFY2(probe->counts().none(), qPrintable(probe->counts().text()));
    if (qtDialog) {
      // Modal, and no click beside it closed it: only Escape or its buttons do.
      QVERIFY(overlay->property("modal").toBool());
      QVERIFY(overlay->property("opened").toBool());
    }

    // Without the overlay, the same events reach what lies beneath.
    QMetaObject::invokeMethod(window_, "closeIt");
    QVERIFY(spinUntil([&] { return !area->isVisible(); }));
    probe->reset();
    pointAt(window_, points);
    QVERIFY2(probe->counts().everyKind(), qPrintable(probe->counts().text()));
  }
};

ZORVA_GUI_TEST_MAIN(UiOverlaysTest)
#include "tst_ui_overlays.moc"
