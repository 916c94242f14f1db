// The QML lint: scripts/check-qml over a small module laid out as the build
// lays one out (a resource file naming a source file), with a file that has
// a warning of a kind every module is free of, of a kind only some modules are
// held to, or none; over a copy of one of the app's own modules with a typo
// planted that no view test sees; then over the app's own modules.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "support/TestSupport.h"

namespace {

void write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

struct Run {
  int exitCode = -1;
  QString output;
};

QByteArray read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

Run runCheck(const QString& buildDir) {
  QProcess check;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QMLLINT"), QStringLiteral(ZORVA_QMLLINT));
  check.setProcessEnvironment(env);
  check.setProcessChannelMode(QProcess::MergedChannels);
  check.start(QStringLiteral("bash"), {zorva::test::sourceDir() + QStringLiteral("/scripts/check-qml"), buildDir});
  // qmllint over every module takes seconds; a loaded machine takes longer.
  if (!check.waitForFinished(240000)) return {};
  return {check.exitCode(), QString::fromUtf8(check.readAll())};
}

}  // namespace

class TestCheckQml : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void failsOnKindsTheModuleIsFreeOf_data() {
    QTest::addColumn<QString>("module");   // the module's folder under the build's qml/
    QTest::addColumn<QByteArray>("body");  // inside the file's root Item
    QTest::addColumn<QString>("warning");  // empty: the module passes

    QTest::newRow("clean") << QStringLiteral("Fake") << QByteArray("property int size: 2\n") << QString();
    QTest::newRow("a with statement") << QStringLiteral("Fake")
                                      << QByteArray("function find(o) {\n    with (o) { return size }\n}\n")
                                      << QStringLiteral("Fake.qml:5:");
    QTest::newRow("a handler with a parameter its signal lacks")
        << QStringLiteral("Fake")
        << QByteArray("signal picked(int row)\nonPicked: function(row, column) { console.log(row, column) }\n")
        << QStringLiteral("Fake.qml:5:");
    // A kind no module is held to is reported by the survey, not enforced.
    QTest::newRow("a function the compiler leaves to the runtime")
        << QStringLiteral("Fake") << QByteArray("function grow(a) { return a + 1 }\n") << QString();
    QTest::newRow("an undeclared name in a module of no list")
        << QStringLiteral("Fake") << QByteArray("width: undeclaredName\n") << QStringLiteral("Fake.qml:4:");
    // The typos the UI kit is held to.
    QTest::newRow("a misspelt property") << QStringLiteral("Ui") << QByteArray("Rectangle { colr: \"red\" }\n")
                                         << QStringLiteral("Fake.qml:4:");
    QTest::newRow("an undeclared name") << QStringLiteral("Ui") << QByteArray("width: undeclaredName\n")
                                        << QStringLiteral("Fake.qml:4:");
    QTest::newRow("a value of the wrong type") << QStringLiteral("Ui") << QByteArray("width: \"wide\"\n")
                                               << QStringLiteral("Fake.qml:4:");
    QTest::newRow("a signal parameter the handler does not declare")
        << QStringLiteral("Ui") << QByteArray("MouseArea { onClicked: console.log(mouse.x) }\n")
        << QStringLiteral("Fake.qml:4:");
    // Filed under `unqualified` by Qt 6.4, not under `signal`.
    QTest::newRow("a misspelt signal handler") << QStringLiteral("Ui")
                                               << QByteArray("MouseArea { onClikced: console.log(\"x\") }\n")
                                               << QStringLiteral("Fake.qml:4:");
  }

  void failsOnKindsTheModuleIsFreeOf() {
    QFETCH(QString, module);
    QFETCH(QByteArray, body);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.path() + QStringLiteral("/src/Fake.qml");
    write(source, "import QtQuick\n\nItem {\n" + body + "}\n");
    write(dir.path() + QStringLiteral("/build/qml/%1/.rcc/fake_raw_qml_0.qrc").arg(module),
          "<RCC>\n  <qresource prefix=\"/Fake/\">\n    <file alias=\"Fake.qml\">" + source.toUtf8() +
              "</file>\n  </qresource>\n</RCC>\n");

    const Run run = runCheck(dir.path() + QStringLiteral("/build"));
    QVERIFY2(run.exitCode == (warning.isEmpty() ? 0 : 1), qPrintable(run.output));
    if (!warning.isEmpty()) QVERIFY2(run.output.contains(warning), qPrintable(run.output));
  }

  // Typos in the app's own files that every view test let through: the
  // module's sources are copied side by side with one text changed, and
  // checked against the build's imports and type information.
  void failsOnTyposInTheAppsModules_data() {
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("right");  // found once in the file
    QTest::addColumn<QString>("typo");   // what it becomes; the same: the copy passes

    QTest::newRow("the copy as it is") << QStringLiteral("Content") << QStringLiteral("CodeBlockView.qml")
                                       << QStringLiteral("id: card") << QStringLiteral("id: card");
    QTest::newRow("a code card with no width")
        << QStringLiteral("Content") << QStringLiteral("CodeBlockView.qml")
        << QStringLiteral("id: card\n        y: 16\n        width: root.width")
        << QStringLiteral("id: card\n        y: 16\n        width: root.widht");
    QTest::newRow("an offline screen that cannot retry")
        << QStringLiteral("App") << QStringLiteral("NoConnectionView.qml")
        << QStringLiteral("onClicked: root.router.retry()") << QStringLiteral("onClicked: root.routre.retry()");
    QTest::newRow("an empty chat transcript")
        << QStringLiteral("Main") << QStringLiteral("HomeView.qml")
        << QStringLiteral("TranscriptView { anchors.fill: parent; controller: root.controller }")
        << QStringLiteral("TranscriptView { anchors.fill: parent; controller: root.controllre }");
    QTest::newRow("a reasoning block that cannot open")
        << QStringLiteral("Transcript") << QStringLiteral("ThinkingContentView.qml")
        << QStringLiteral("onClicked: root.isExpanded = !root.isExpanded")
        << QStringLiteral("onClicked: root.isExpanded = !root.isExpandde");
  }

  void failsOnTyposInTheAppsModules() {
    QFETCH(QString, module);
    QFETCH(QString, file);
    QFETCH(QString, right);
    QFETCH(QString, typo);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString realBuild = QDir(zorva::test::buildDir()).canonicalPath();
    const QString sources = QDir(zorva::test::sourceDir() + QStringLiteral("/qml/") + module).canonicalPath();
    const QString copies = dir.path() + QStringLiteral("/src/") + module;
    const QString build = dir.path() + QStringLiteral("/build");
    QVERIFY(QDir().mkpath(copies));
    for (const QFileInfo& qml : QDir(sources).entryInfoList({QStringLiteral("*.qml")}, QDir::Files))
      QVERIFY(QFile::copy(qml.filePath(), copies + QLatin1Char('/') + qml.fileName()));

    QString text = QString::fromUtf8(read(copies + QLatin1Char('/') + file));
    QCOMPARE(text.count(right), 1);
    const qsizetype at = text.indexOf(right);
    qsizetype same = 0;
    while (same < right.size() && same < typo.size() && right[same] == typo[same]) ++same;
    const int line = int(QStringView(text).left(at + same).count(QLatin1Char('\n'))) + 1;
    text.replace(at, right.size(), typo);
    write(copies + QLatin1Char('/') + file, text.toUtf8());

    // The build's modules to import, and the module's resource files naming the copies.
    QVERIFY(QDir().mkpath(build + QStringLiteral("/qml/") + module + QStringLiteral("/.rcc")));
    QVERIFY(QFile::link(realBuild + QStringLiteral("/qml/Zorva"), build + QStringLiteral("/qml/Zorva")));
    const QString rcc = realBuild + QStringLiteral("/qml/") + module + QStringLiteral("/.rcc");
    const QStringList resources = QDir(rcc).entryList({QStringLiteral("*.qrc")}, QDir::Files);
    QVERIFY(!resources.isEmpty());
    for (const QString& qrc : resources) {
      QString names = QString::fromUtf8(read(rcc + QLatin1Char('/') + qrc));
      names.replace(sources + QLatin1Char('/'), copies + QLatin1Char('/'));
      names.replace(realBuild + QLatin1Char('/'), build + QLatin1Char('/'));
      write(build + QStringLiteral("/qml/") + module + QStringLiteral("/.rcc/") + qrc, names.toUtf8());
    }

    const Run run = runCheck(build);
    if (typo == right) {
      QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    } else {
      QVERIFY2(run.exitCode == 1, qPrintable(run.output));
      QVERIFY2(run.output.contains(QStringLiteral("%1:%2:").arg(file).arg(line)), qPrintable(run.output));
    }
  }

  void refusesABuildWithoutModules() {
    // A wrong build folder must not pass as a clean one.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Run run = runCheck(dir.path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.output.contains(QStringLiteral("no QML module")), qPrintable(run.output));
  }

  void appModulesAreClean() {
    const Run run = runCheck(zorva::test::buildDir());
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("modules clean")), qPrintable(run.output));
  }
};

QTEST_GUILESS_MAIN(TestCheckQml)
#include "tst_check_qml.moc"
