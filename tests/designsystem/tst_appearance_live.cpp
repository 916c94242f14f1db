// The desktop's colour scheme followed live, the whole way: a stand-in portal
// in a process of its own on a private session bus changes the scheme, and a
// window drawn in the app's palette follows, through the app's own shared
// appearance on the app's own bus connection. Nothing of D-Bus is set up in
// this process before the appearance, as in the app.
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "support/TestSupport.h"
#include "platform/Appearance.h"

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

using zorva::Appearance;

namespace {

const char* kWindowQml = R"(
import QtQuick
import Zorva.Ui
Window {
    width: 80; height: 60
    color: ZorvaColor.background
    palette.window: ZorvaColor.secondarySurface
}
)";

}  // namespace

class AppearanceLiveTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void windowFollowsTheDesktopsScheme() {
    QProcess portal;
    portal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    portal.start(QStringLiteral(ZORVA_STANDIN_PORTAL), {QStringLiteral("1")});
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += portal.readAllStandardOutput()).contains("ready"), 10000);

    Appearance& appearance = Appearance::shared();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kWindowQml, QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(window);
    const auto windowIsDark = [&] {
      const auto* palette = root->property("palette").value<QObject*>();
      return window->color().lightness() < 128 && palette &&
             palette->property("window").value<QColor>().lightness() < 128;
    };
    const auto windowIsLight = [&] {
      const auto* palette = root->property("palette").value<QObject*>();
      return window->color().lightness() > 128 && palette &&
             palette->property("window").value<QColor>().lightness() > 128;
    };

    // The portal's first answer: dark.
    QTRY_VERIFY(windowIsDark());
    QCOMPARE(appearance.portalColorScheme(), std::optional<uint>(1));

    // Then each change the desktop makes, not only the first.
    for (int round = 0; round < 2; ++round) {
      portal.write("2\n");
      QTRY_VERIFY(windowIsLight());
      portal.write("1\n");
      QTRY_VERIFY(windowIsDark());
    }

    portal.closeWriteChannel();
    QVERIFY(portal.waitForFinished(10000));
  }
};

ZORVA_GUI_TEST_MAIN(AppearanceLiveTest)
#include "tst_appearance_live.moc"
