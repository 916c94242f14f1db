// The include-order check: scripts/check-includes run over small trees laid
// out like the project's, each with one kind of include it must refuse or let
// pass.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char* const floorNote =
    "# Architecture\n\n```\nfloor 0: base\nfloor 1: records other\nfloor 2: views\n```\n";

void write(const QString& root, const QString& path, const QByteArray& text) {
  const QString full = root + QLatin1Char('/') + path;
  QDir().mkpath(QFileInfo(full).path());
  QFile file(full);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

}  // namespace

class TestCheckIncludes : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void checksEveryIncludeAgainstTheFloors_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("report");  // empty: the tree passes

    QTest::newRow("downward") << "src/views/View.cpp" << QByteArray("#include \"records/Record.h\"\n") << QString();
    QTest::newRow("own folder") << "src/records/Other.h" << QByteArray("#include \"records/Record.h\"\n")
                                << QString();
    QTest::newRow("not a folder of src") << "src/base/Base.cpp"
                                         << QByteArray("#include \"support/TestSupport.h\"\n#include <QString>\n")
                                         << QString();
    QTest::newRow("a QML module's C++") << "qml/Main/MainTypes.h"
                                        << QByteArray("#include \"views/View.h\"\n#include \"base/Base.h\"\n")
                                        << QString();
    QTest::newRow("upward")
        << "src/base/Base.cpp" << QByteArray("// base\n\n#include \"views/View.h\"\n")
        << "src/base/Base.cpp:3: folder base (floor 0) may not include folder views (floor 2)";
    QTest::newRow("same floor")
        << "src/other/Other.cpp" << QByteArray("#include \"records/Record.h\"\n")
        << "src/other/Other.cpp:1: folder other (floor 1) may not include folder records (floor 1)";
    QTest::newRow("folder without a floor")
        << "src/stray/Stray.cpp" << QByteArray("#include \"base/Base.h\"\n")
        << "src/stray/Stray.cpp: folder stray has no floor in docs/architecture.md";
    QTest::newRow("two files include each other")
        << "src/records/Record.h" << QByteArray("#pragma once\n#include \"records/Other.h\"\n")
        << "src/records/Other.h:2: src/records/Other.h and src/records/Record.h include each other";
    QTest::newRow("each other, one by its bare name")
        << "src/records/Record.h" << QByteArray("#include \"Other.h\"\n")
        << "src/records/Other.h:2: src/records/Other.h and src/records/Record.h include each other";
  }

  void checksEveryIncludeAgainstTheFloors() {
    QFETCH(QString, path);
    QFETCH(QByteArray, text);
    QFETCH(QString, report);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    write(root, QStringLiteral("docs/architecture.md"), floorNote);
    write(root, QStringLiteral("src/base/Base.h"), "#pragma once\n");
    write(root, QStringLiteral("src/records/Record.h"), "#pragma once\n#include \"base/Base.h\"\n");
    write(root, QStringLiteral("src/records/Other.h"), "#pragma once\n#include \"records/Record.h\"\n");
    write(root, QStringLiteral("src/views/View.h"), "#pragma once\n#include \"records/Record.h\"\n");
    write(root, path, text);

    QProcess check;
    check.start(QStringLiteral("bash"), {QStringLiteral(ZORVA_SOURCE_DIR "/scripts/check-includes"), root});
    QVERIFY(check.waitForFinished(30000));
    const QString out = QString::fromUtf8(check.readAllStandardOutput()).trimmed();
    QCOMPARE(out, report);
    QCOMPARE(check.exitCode(), report.isEmpty() ? 0 : 1);
  }
};

QTEST_GUILESS_MAIN(TestCheckIncludes)
#include "tst_check_includes.moc"
