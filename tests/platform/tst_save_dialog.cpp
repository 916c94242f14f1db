// The app's save dialog in a real window: a save that would replace a file
// asks first, also when it is the added extension that names the file.
#include "platform/FileDialogPlaces.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

using namespace zorva;

namespace {

// The shown button with this text below `from`.
QQuickItem* button(QQuickItem* from, const QString& text) {
  if (from->isVisible() && from->inherits("QQuickAbstractButton") && from->property("text").toString() == text)
    return from;
  for (QQuickItem* child : from->childItems())
    if (QQuickItem* found = button(child, text)) return found;
  return nullptr;
}

}  // namespace

class SaveDialogTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void replacingAFileIsAsked_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("asks");
    QTest::newRow("the extension makes the name taken") << "foo" << "foo.png" << true;
    QTest::newRow("typed in full") << "foo.png" << "foo.png" << true;
    QTest::newRow("a new name") << "bar" << "bar.png" << false;
  }
  void replacingAFileIsAsked() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(bool, asks);
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("foo.png")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("picture");
    existing.close();

    QQmlApplicationEngine engine;
    engine.loadData(R"qml(
import QtQuick
import Zorva.Ui
Window {
    width: 640; height: 480; visible: true
    Item {
        anchors.fill: parent
        SaveFileDialog { objectName: "saveDialog"; nameFilters: ["PNG (*.png)", "JPEG (*.jpg *.jpeg)"] }
    }
})qml");
    QVERIFY(!engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QObject* dialog = window->findChild<QObject*>(QStringLiteral("saveDialog"));
    QVERIFY(dialog);
    QObject* alert = dialog->findChild<QObject*>(QStringLiteral("replaceFileAlert"));
    QVERIFY(alert);
    QSignalSpy saved(dialog, SIGNAL(saved(QString)));
    // The dialog opens in the folder, the name typed under its first filter, then "Сохранить".
    FileDialogPlaces::shared().remember(QUrl::fromLocalFile(existing.fileName()));
    const auto choose = [&] {
      dialog->setProperty("suggestedName", chosen);
      QMetaObject::invokeMethod(dialog, "present");
      QQuickItem* field = nullptr;
      QTRY_VERIFY((field = test::findItem(window->contentItem(), QStringLiteral("fileNameTextField"))) && field->isVisible());
      QCOMPARE(field->property("text").toString(), chosen);
      QQuickItem* save = button(window->contentItem(), QStringLiteral("Сохранить"));
      QVERIFY(save);
      QMetaObject::invokeMethod(save, "clicked");
    };

    choose();
    if (QTest::currentTestFailed()) return;
    if (!asks) {
      QTRY_COMPARE(saved.size(), 1);
      QCOMPARE(saved.first().first().toString(), dir.filePath(written));
      QVERIFY(!alert->property("visible").toBool());
      return;
    }
    QTRY_VERIFY(alert->property("opened").toBool());
    QCOMPARE(saved.size(), 0);
    auto* message = alert->findChild<QQuickItem*>(QStringLiteral("replaceFileMessage"));
    QVERIFY(message);
    QCOMPARE(message->property("text").toString(), QStringLiteral("Файл «foo.png» уже есть в этой папке. Заменить его?"));
    // "Отмена" has the focus: Return keeps the file.
    QTRY_COMPARE(window->activeFocusItem(), alert->findChild<QQuickItem*>(QStringLiteral("keepFileButton")));
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY(!alert->property("visible").toBool());
    QCOMPARE(saved.size(), 0);

    choose();
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY(alert->property("opened").toBool());
    test::click(alert->findChild<QQuickItem*>(QStringLiteral("replaceFileButton")));
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(saved.first().first().toString(), dir.filePath(written));
    QTRY_VERIFY(!alert->property("visible").toBool());
  }
};

ZORVA_GUI_TEST_MAIN(SaveDialogTest)
#include "tst_save_dialog.moc"
