// The app's save dialog in a real window, driven by the keyboard as a person
// would: the path it gives is the folder shown when the name was given plus
// that name (the type's extension added), and a save that would replace a
// file asks first, also when it is the added extension that names the file.
#include "platform/FileDialogPlaces.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

using namespace zorva;

namespace {

const char* const kScene = R"qml(
import QtQuick
import Zorva.Ui
Window {
    width: 800; height: 600; visible: true
    Item {
        anchors.fill: parent
        SaveFileDialog {
            objectName: "saveDialog"
            suggestedName: "image.png"
            nameFilters: ["PNG (*.png)", "JPEG (*.jpg *.jpeg)"]
        }
    }
})qml";

// A folder with "foo.png" and the folder "Альбом" (listed first).
struct Folder {
  QTemporaryDir dir;
  Folder() {
    QFile existing(dir.filePath(QStringLiteral("foo.png")));
    if (existing.open(QIODevice::WriteOnly)) existing.write("picture");
    QDir(dir.path()).mkdir(QStringLiteral("Альбом"));
  }
};

struct Scene {
  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;
  QObject* dialog = nullptr;
  bool load() {
    engine.loadData(kScene);
    if (engine.rootObjects().isEmpty()) return false;
    window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window || !QTest::qWaitForWindowExposed(window)) return false;
    window->requestActivate();
    dialog = window->findChild<QObject*>(QStringLiteral("saveDialog"));
    return dialog && QTest::qWaitFor([&] { return window->isActive(); });
  }
  // Opens the dialog and waits until its name field has the keyboard.
  bool present() {
    QMetaObject::invokeMethod(dialog, "present");
    return QTest::qWaitFor([&] {
      QQuickItem* field = test::findInWindow(window, QStringLiteral("fileNameTextField"));
      return field && window->activeFocusItem() == field && !dialog->property("busy").toBool();
    });
  }
  QQuickItem* item(const char* name) { return test::findInWindow(window, QString::fromLatin1(name)); }
};

}  // namespace

class SaveDialogTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Keys as typed, one step at a time: "type=…" types text, "all" selects
  // the field's text, any other word is that key. Each step waits until the
  // dialog has looked at the disk.
  void theKeyboardChoosesWhereToSave_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("written");
    QTest::newRow("Return at once saves the proposal") << "Return" << "image.png";
    QTest::newRow("a typed name") << "type=bar Return" << "bar.png";
    QTest::newRow("a name with its extension") << "all type=bar.jpeg Return" << "bar.jpeg";
    QTest::newRow("a folder's row entered keeps the name") << "Down Return Tab Return" << "Альбом/image.png";
    QTest::newRow("a folder's row entered, then a name") << "Down Return Tab all type=bar Return" << "Альбом/bar.png";
    QTest::newRow("a folder typed is entered") << "all type=Альбом Return type=bar Return" << "Альбом/bar.png";
    QTest::newRow("a path typed") << "all type=Альбом/bar Return" << "Альбом/bar.png";
    QTest::newRow("up with ..") << "Down Return Tab all type=.. Return type=bar Return" << "bar.png";
    QTest::newRow("up with Backspace in the list") << "Down Return Backspace Tab Return" << "image.png";
    QTest::newRow("another type") << "Tab Tab Space Backtab Backtab all type=bar Return" << "bar.jpg";
  }
  void theKeyboardChoosesWhereToSave() {
    QFETCH(QString, steps);
    QFETCH(QString, written);
    Folder folder;
    FileDialogPlaces::shared().remember(QUrl::fromLocalFile(folder.dir.filePath(QStringLiteral("foo.png"))));
    Scene scene;
    QVERIFY(scene.load());
    QSignalSpy saved(scene.dialog, SIGNAL(saved(QString)));
    QVERIFY(scene.present());
    QCOMPARE(scene.item("fileNameTextField")->property("text").toString(), QStringLiteral("image.png"));
    // The proposal's name is ready to be typed over, its extension kept.
    QCOMPARE(scene.item("fileNameTextField")->property("selectedText").toString(), QStringLiteral("image"));
    QQuickItem* files = scene.item("saveDialogFiles");
    QTRY_COMPARE(files->property("count").toInt(), 2);
    for (const QString& step : steps.split(u' ')) {
      if (step.startsWith(QLatin1String("type="))) {
        test::typeText(scene.window, step.mid(5));
      } else if (step == QLatin1String("all")) {
        QTest::keyClick(scene.window, Qt::Key_A, Qt::ControlModifier);
      } else {
        static const QHash<QString, Qt::Key> keys{
            {QStringLiteral("Return"), Qt::Key_Return}, {QStringLiteral("Down"), Qt::Key_Down},
            {QStringLiteral("Tab"), Qt::Key_Tab},       {QStringLiteral("Backtab"), Qt::Key_Backtab},
            {QStringLiteral("Space"), Qt::Key_Space},   {QStringLiteral("Backspace"), Qt::Key_Backspace}};
        QVERIFY2(keys.contains(step), qPrintable(step));
        // A row is there to go down to once the folder is listed.
        if (step == QLatin1String("Down")) QTRY_VERIFY(files->property("count").toInt() > 0);
        QTest::keyClick(scene.window, keys.value(step));
      }
      QTRY_VERIFY(!scene.dialog->property("busy").toBool());
    }
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(saved.first().first().toString(), folder.dir.filePath(written));
    QTRY_VERIFY(!scene.dialog->property("visible").toBool());
    // The next dialog opens where this one saved.
    QCOMPARE(FileDialogPlaces::shared().startFolder(), QUrl::fromLocalFile(QFileInfo(folder.dir.filePath(written)).path()));
  }

  // A double click on a folder's row enters it; a click on a file's row
  // takes its name, which then asks before replacing.
  void thePointerChoosesToo() {
    Folder folder;
    FileDialogPlaces::shared().remember(QUrl::fromLocalFile(folder.dir.filePath(QStringLiteral("foo.png"))));
    Scene scene;
    QVERIFY(scene.load());
    QVERIFY(scene.present());
    QQuickItem* files = scene.item("saveDialogFiles");
    QTRY_COMPARE(files->property("count").toInt(), 2);
    QObject* alert = scene.dialog->findChild<QObject*>(QStringLiteral("replaceFileAlert"));
    QVERIFY(alert);
    test::polishTree(files);
    auto row = [&](int index) {
      QQuickItem* item = nullptr;
      QMetaObject::invokeMethod(files, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
      return item;
    };
    test::click(row(1));
    QCOMPARE(scene.item("fileNameTextField")->property("text").toString(), QStringLiteral("foo.png"));
    test::click(scene.item("saveButton"));
    QTRY_VERIFY(alert->property("opened").toBool());
    QTest::keyClick(scene.window, Qt::Key_Escape);
    QTRY_VERIFY(!alert->property("visible").toBool());
    QVERIFY(scene.dialog->property("visible").toBool());

    QSignalSpy saved(scene.dialog, SIGNAL(saved(QString)));
    QQuickItem* album = row(0);
    const QPointF centre = album->mapToScene(QPointF(album->width() / 2, album->height() / 2));
    QTest::mouseDClick(scene.window, Qt::LeftButton, {}, centre.toPoint());
    QTRY_COMPARE(scene.dialog->property("folder").toUrl(), QUrl::fromLocalFile(folder.dir.filePath(QStringLiteral("Альбом"))));
    QCOMPARE(scene.item("folderPath")->property("text").toString(), folder.dir.filePath(QStringLiteral("Альбом")));
    test::click(scene.item("saveButton"));
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(saved.first().first().toString(), folder.dir.filePath(QStringLiteral("Альбом/foo.png")));
  }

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
    Folder folder;
    FileDialogPlaces::shared().remember(QUrl::fromLocalFile(folder.dir.filePath(QStringLiteral("foo.png"))));
    Scene scene;
    QVERIFY(scene.load());
    QObject* alert = scene.dialog->findChild<QObject*>(QStringLiteral("replaceFileAlert"));
    QVERIFY(alert);
    QSignalSpy saved(scene.dialog, SIGNAL(saved(QString)));
    scene.dialog->setProperty("suggestedName", chosen);
    QVERIFY(scene.present());
    QTest::keyClick(scene.window, Qt::Key_Return);
    if (!asks) {
      QTRY_COMPARE(saved.size(), 1);
      QCOMPARE(saved.first().first().toString(), folder.dir.filePath(written));
      QVERIFY(!alert->property("visible").toBool());
      return;
    }
    QTRY_VERIFY(alert->property("opened").toBool());
    QCOMPARE(saved.size(), 0);
    auto* message = alert->findChild<QQuickItem*>(QStringLiteral("replaceFileMessage"));
    QVERIFY(message);
    QCOMPARE(message->property("text").toString(), QStringLiteral("Файл «foo.png» уже есть в этой папке. Заменить его?"));
    // "Отмена" has the focus: Return keeps the file, and the name can be changed.
    QTRY_COMPARE(scene.window->activeFocusItem(), alert->findChild<QQuickItem*>(QStringLiteral("keepFileButton")));
    QTest::keyClick(scene.window, Qt::Key_Return);
    QTRY_VERIFY(!alert->property("visible").toBool());
    QTRY_COMPARE(scene.window->activeFocusItem(), scene.item("fileNameTextField"));
    QCOMPARE(saved.size(), 0);

    QTest::keyClick(scene.window, Qt::Key_Return);
    QTRY_VERIFY(alert->property("opened").toBool());
    test::click(alert->findChild<QQuickItem*>(QStringLiteral("replaceFileButton")));
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(saved.first().first().toString(), folder.dir.filePath(written));
    QTRY_VERIFY(!alert->property("visible").toBool());
    QVERIFY(!scene.dialog->property("visible").toBool());
  }
};

ZORVA_GUI_TEST_MAIN(SaveDialogTest)
#include "tst_save_dialog.moc"
