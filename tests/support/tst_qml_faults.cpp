// What the tests take for a fault of the app's own QML: the messages that
// fail a test, those let through, and the engine's real warnings reaching
// the handler from a component loaded at the app's addresses and elsewhere.
#include "support/QmlFaults.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

using namespace zorva;

// Checks the rule from two sides: a table of hand-made messages goes straight to the predicate,
// then a real engine shows that its warnings carry locations the predicate recognises.
class QmlFaultsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Each row pairs a severity and a location with the verdict. Both must match for a fault: a
  // warning or worse, from a file of the app's modules.
  void whatCounts_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("fault");
    const int warning = QtWarningMsg;
    const QString sheet = QStringLiteral("qrc:/Zorva/App/ArtifactSheet.qml");
    QTest::newRow("app file, TypeError") << warning << sheet
                                         << sheet + QStringLiteral(":12: TypeError: Cannot read property 'overlay' of undefined") << true;
    QTest::newRow("app file, critical") << int(QtCriticalMsg) << sheet << sheet + QStringLiteral(":3: oops") << true;
    // Severity decides here: the same file that fails a test with a warning may log freely at
    // debug and info level.
    QTest::newRow("app file, console.log") << int(QtDebugMsg) << sheet << QStringLiteral("state") << false;
    QTest::newRow("app file, console.info") << int(QtInfoMsg) << sheet << QStringLiteral("state") << false;
    QTest::newRow("app script") << warning << QStringLiteral("qrc:/Zorva/Ui/Format.js") << QStringLiteral("warned") << true;
    // A module can also be loaded from a build folder on disk, so a file: address counts as well
    // as a qrc: one.
    QTest::newRow("plugin's folder") << warning << QStringLiteral("file:///build/qml/Zorva/WebContent/TypesetterPage.qml")
                                     << QStringLiteral("file:///build/qml/Zorva/WebContent/TypesetterPage.qml:4: ReferenceError: x is not defined")
                                     << true;
    // The context has no file here, so the address at the start of the text has to be enough.
    QTest::newRow("only the text names the file")
        << warning << QString() << QStringLiteral("qrc:/Zorva/Media/MediaGridCell.qml:34:49: QML PauseAnimation: Cannot set a duration of < 0")
        << true;
    // Location outweighs the kind of error: even a TypeError passes when it comes from Qt's own
    // controls.
    QTest::newRow("Qt's own control") << warning << QStringLiteral("qrc:/qt-project.org/imports/QtQuick/Controls/Basic/ComboBox.qml")
                                      << QStringLiteral("qrc:/qt-project.org/imports/QtQuick/Controls/Basic/ComboBox.qml:1: TypeError") << false;
    QTest::newRow("Qt's qml folder") << warning << QStringLiteral("file:///usr/lib/x86_64-linux-gnu/qt6/qml/QtQuick/Dialogs/X.qml")
                                     << QStringLiteral("binding loop") << false;
    QTest::newRow("a test's own host") << warning << QStringLiteral("qrc:/tst/Probe.qml")
                                       << QStringLiteral("qrc:/tst/Probe.qml:2:1: QML Probe: Error transferring") << false;
    QTest::newRow("no location") << warning << QString() << QStringLiteral("QQuickItem: Cannot set activeFocusOnTab") << false;
    // The module's name as a folder is not enough, neither in a C++ source path nor, in the next
    // row, deeper inside a Qt address.
    QTest::newRow("C++ file named Zorva") << warning << QStringLiteral("../src/Zorva/Thing.cpp") << QStringLiteral("warned") << false;
    QTest::newRow("a module's name in a Qt path") << warning << QStringLiteral("qrc:/qt-project.org/Zorva/X.qml") << QStringLiteral("w")
                                                  << false;
  }
  void whatCounts() {
    QFETCH(int, type);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(bool, fault);
    // QMessageLogContext keeps only the pointer, so these bytes need a variable that outlives the
    // call below.
    const QByteArray where = file.toUtf8();
    // An empty column becomes a null file, the form a message without a location has.
    const QMessageLogContext context(file.isEmpty() ? nullptr : where.constData(), 1, nullptr, "qml");
    QCOMPARE(test::isAppQmlFault(QtMsgType(type), context, message), fault);
  }

  // The engine's own warnings, from a component at the app's address and
  // the same one elsewhere: only the first reaches the fault's reaction.
  void theEnginesWarningsReachIt_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("faults");
    // One for each mistake in the component below. The count is exact, so a missing warning and a
    // repeated one both fail the row.
    QTest::newRow("the app's module") << QStringLiteral("qrc:/Zorva/Probe/Probe.qml") << 3;
    QTest::newRow("a test's host") << QStringLiteral("qrc:/tst/Probe.qml") << 0;
  }
  void theEnginesWarningsReachIt() {
    QFETCH(QString, url);
    QFETCH(int, faults);
    QStringList met;
    // Collects the messages instead of failing this test, since here the faults are provoked on
    // purpose.
    test::failOnAppQmlFaults([&met](const QString& message) { met << message; });
    {
      // Declared engine first, so the probe and the component are destroyed before the engine they
      // depend on. The block ends while messages are still collected, so warnings from the
      // teardown would count too.
      QQmlEngine engine;
      QQmlComponent component(&engine);
      // A TypeError, an undefined assigned to a string, a binding loop.
      component.setData(R"(
import QtQuick
Item {
    property string name: undefined
    width: height + 1
    height: width + 1
    Component.onCompleted: { const nothing = undefined; nothing.go() }
}
)",
                        QUrl(url));
      // The mistakes are all found at run time, so the component must still compile; the warnings
      // come from create(). The text is given inline, and the URL only serves as the address the
      // warnings name.
      QVERIFY2(component.isReady(), qPrintable(component.errorString()));
      std::unique_ptr<QObject> probe(component.create());
      QVERIFY(probe);
    }
    test::failOnAppQmlFaults();
    QCOMPARE(met.size(), faults);
    // The row expecting none has nothing to search. Joining the messages keeps the checks
    // independent of the order in which the engine reports them.
    if (faults > 0) {
      QVERIFY(met.join(u'\n').contains(QStringLiteral("TypeError")));
      QVERIFY(met.join(u'\n').contains(QStringLiteral("Binding loop")));
      QVERIFY(met.join(u'\n').contains(QStringLiteral("Unable to assign")));
    }
  }
};

ZORVA_GUI_TEST_MAIN(QmlFaultsTest)
#include "tst_qml_faults.moc"
