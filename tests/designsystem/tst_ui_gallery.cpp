// Renders the gallery of every component in light and dark and saves the
// screenshots (build/screenshots/gallery-light.png, gallery-dark.png).
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"
#include "platform/Appearance.h"

// Checks the fonts first, then runs one test body per colour scheme: it builds a window from
// inline QML, waits for it to settle, grabs it, tests one pixel and writes the PNG. The scheme
// lives in the shared Appearance object, so it is forced before the window exists and handed back
// to the system at the end. The static plugin import is what links Zorva.Ui's types into the
// binary.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

class UiGalleryTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void fontsAreInstalled();
  void gallery_data();
  void gallery();
};

void UiGalleryTest::fontsAreInstalled() {
  const QStringList families = QFontDatabase::families();
  QVERIFY2(families.contains(QStringLiteral("Inter")), "fonts-inter is missing: run scripts/install-deps");
  QVERIFY2(families.contains(QStringLiteral("JetBrains Mono")), "fonts-jetbrains-mono is missing");
  // A family can be installed without covering a script, so Cyrillic is checked separately from
  // the name.
  QVERIFY(QFontDatabase::writingSystems(QStringLiteral("Inter")).contains(QFontDatabase::Cyrillic));
}

void UiGalleryTest::gallery_data() {
  QTest::addColumn<bool>("dark");
  QTest::newRow("light") << false;
  QTest::newRow("dark") << true;
}

void UiGalleryTest::gallery() {
  QFETCH(bool, dark);
  zorva::Appearance::shared().setForcedScheme(dark ? zorva::Appearance::Scheme::Dark
                                                   : zorva::Appearance::Scheme::Light);
  QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10));

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  // The source is this string; the URL only names it in errors and resolves relative paths.
  component.setData(
      "import QtQuick\nimport Zorva.Ui\nWindow { width: 1280; height: 1120; visible: true; Gallery { id: g } }\n",
      QUrl(QStringLiteral("qrc:/tst/GalleryWindow.qml")));
  // Declared after the engine, so the window is destroyed before the engine it runs in.
  std::unique_ptr<QObject> root(component.create());
  QVERIFY2(root, qPrintable(component.errorString()));
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QVERIFY(zorva::test::settleForScreenshot(window));  // the icon images loaded

  const QImage shot = window->grabWindow();
  QVERIFY(!shot.isNull());
  // A point near the corner shows the forced scheme reached the window, before any file is
  // written.
  QCOMPARE(shot.pixelColor(4, 4).name(), dark ? QStringLiteral("#181818") : QStringLiteral("#ffffff"));

  QDir().mkpath(zorva::test::screenshotDir());
  const QString path =
      (zorva::test::screenshotDir() + QStringLiteral("/gallery-%1.png")).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
  QVERIFY(shot.save(path));
  zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::System);
}

ZORVA_GUI_TEST_MAIN(UiGalleryTest)
#include "tst_ui_gallery.moc"
