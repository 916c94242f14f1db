// The include-order check: scripts/check-includes run over small trees laid
// out like the project's, each with the files that make one include, import
// or ring of includes it must refuse or let pass.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/TestSupport.h"

namespace {

// Each data row names the files it adds and the exact text the script must print. The test writes
// a fixed legal tree into a temporary folder, lays the row's files over it, runs the script on
// that folder, then compares output and exit code. The floors come from this note, saved as
// docs/architecture.md: src folders stand by bare name, modules with their qml/ prefix. Two names
// on one line share a floor, which the same-floor rows need; stray and qml/Stray are left out for
// the rows that expect a missing floor.
const char* const floorNote =
    "# Architecture\n\n```\nfloor 0: base\nfloor 1: records other\nfloor 2: views\n"
    "floor 3: qml/Low qml/Side\nfloor 4: qml/High\n```\n";

// Creates missing parent folders first. WriteOnly truncates, so writing a path twice leaves only
// the second text. It returns void because QVERIFY leaves a failed function with a bare return.
void write(const QString& root, const QString& path, const QByteArray& text) {
  const QString full = root + QLatin1Char('/') + path;
  QDir().mkpath(QFileInfo(full).path());
  QFile file(full);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // The text is flushed when `file` goes out of scope, so it is on disk before the script's
  // process reads it.
  file.write(text);
}

}  // namespace

class TestCheckIncludes : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void checksEveryIncludeAgainstTheFloors_data() {
    QTest::addColumn<QVariantMap>("files");  // path -> text, over the tree below
    // Compared whole, so a row also fails if the script prints a second complaint.
    QTest::addColumn<QString>("report");     // empty: the tree passes

    const auto one = [](const char* path, const char* text) { return QVariantMap{{path, QByteArray(text)}}; };

    QTest::newRow("downward") << one("src/views/View.cpp", "#include \"records/Record.h\"\n") << QString();
    // Equal floors pass inside one folder; the "same floor" row below has two folders on floor 1
    // and is refused.
    QTest::newRow("own folder") << one("src/records/Third.h", "#include \"records/Record.h\"\n") << QString();
    // None of the three names matches a file in the tree, so there is no floor to compare.
    QTest::newRow("not a file of the tree")
        << one("src/base/Base.cpp", "#include \"support/TestSupport.h\"\n#include <QString>\n#include \"Base.moc\"\n")
        << QString();
    QTest::newRow("upward")
        << one("src/base/Base.cpp", "// base\n\n#include \"views/View.h\"\n")
        << "src/base/Base.cpp:3: folder base (floor 0) may not include folder views (floor 2)";
    QTest::newRow("upward, relative to the file")
        << one("src/base/Base.cpp", "#include \"../views/View.h\"\n")
        << "src/base/Base.cpp:1: folder base (floor 0) may not include folder views (floor 2)";
    QTest::newRow("upward, in angle brackets")
        << one("src/base/Base.cpp", "#  include <views/View.h>\n")
        << "src/base/Base.cpp:1: folder base (floor 0) may not include folder views (floor 2)";
    // The path leaves base, re-enters it and leaves again, ending at src/views/View.h; only the
    // resolved path shows the climb from floor 0 to 2.
    QTest::newRow("upward, through the folder's own path")
        << one("src/base/Base.cpp", "#include \"./../base/../views/View.h\"\n")
        << "src/base/Base.cpp:1: folder base (floor 0) may not include folder views (floor 2)";
    QTest::newRow("same floor") << one("src/other/Other.cpp", "#include \"records/Record.h\"\n")
                                << "src/other/Other.cpp:1: folder other (floor 1) may not include folder records (floor 1)";
    // The include itself points down to base; the folder alone is at fault, so the report has no
    // line number.
    QTest::newRow("folder without a floor") << one("src/stray/Stray.cpp", "#include \"base/Base.h\"\n")
                                            << "src/stray/Stray.cpp: folder stray has no floor in docs/architecture.md";

    QTest::newRow("two files include each other")
        << one("src/records/Record.h", "#pragma once\n#include \"records/Other.h\"\n")
        << "src/records/Other.h:2: include cycle: src/records/Other.h -> src/records/Record.h -> src/records/Other.h";
    QTest::newRow("each other, one by its bare name")
        << one("src/records/Record.h", "#include \"Other.h\"\n")
        << "src/records/Other.h:2: include cycle: src/records/Other.h -> src/records/Record.h -> src/records/Other.h";
    // Other.h reaches Record.h by folder path, Record.h reaches Third.h by bare name, and Third.h
    // returns in angle brackets, so the ring is found only if all three spellings resolve.
    QTest::newRow("a ring of three")
        << QVariantMap{{"src/records/Record.h", QByteArray("#include \"Third.h\"\n")},
                       {"src/records/Third.h", QByteArray("\n#include <records/Other.h>\n")}}
        << "src/records/Other.h:2: include cycle: src/records/Other.h -> src/records/Record.h -> src/records/Third.h"
           " -> src/records/Other.h";
    // Fourth.h leads to Third.h, Other.h, Record.h and Base.h, and nothing leads back: a long
    // chain alone must not count as a ring.
    QTest::newRow("a chain of three that does not close")
        << QVariantMap{{"src/records/Third.h", QByteArray("#include <records/Other.h>\n")},
                       {"src/records/Fourth.h", QByteArray("#include \"Third.h\"\n")}}
        << QString();

    QTest::newRow("a module's C++ over src") << one("qml/High/High.cpp", "#include \"views/View.h\"\n#include \"base/Base.h\"\n")
                                             << QString();
    // Low.h is not in qml/High, so the bare name has to be found in another module's folder; floor
    // 4 over floor 3 then passes.
    QTest::newRow("a module over a lower module, by bare name")
        << one("qml/High/High.cpp", "#include \"High.h\"\n#include \"Low.h\"\n") << QString();
    QTest::newRow("a module over a higher module, by bare name")
        << one("qml/Low/Low.cpp", "#include \"Low.h\"\n#include \"High.h\"\n")
        << "qml/Low/Low.cpp:2: folder qml/Low (floor 3) may not include folder qml/High (floor 4)";
    QTest::newRow("modules on one floor")
        << one("qml/Side/Side.cpp", "#include \"../Low/Low.h\"\n")
        << "qml/Side/Side.cpp:1: folder qml/Side (floor 3) may not include folder qml/Low (floor 3)";
    QTest::newRow("src over a module") << one("src/views/View.cpp", "#include \"Low.h\"\n")
                                       << "src/views/View.cpp:1: folder views (floor 2) may not include folder qml/Low (floor 3)";
    // The file includes nothing, yet its folder still needs a floor.
    QTest::newRow("module without a floor") << one("qml/Stray/Stray.h", "#pragma once\n")
                                            << "qml/Stray/Stray.h: folder qml/Stray has no floor in docs/architecture.md";

    // Zorva.Low stands for qml/Low, a floor down, and Zorva.High is the file's own module; QtQuick
    // matches no folder of the tree.
    QTest::newRow("views import a lower module")
        << one("qml/High/HighView.qml", "import QtQuick\nimport Zorva.Low\nimport Zorva.High\n") << QString();
    QTest::newRow("views import a higher module")
        << one("qml/Low/LowView.qml", "import QtQuick\nimport Zorva.High\n")
        << "qml/Low/LowView.qml:2: folder qml/Low (floor 3) may not import qml/High (floor 4)";
    QTest::newRow("views import a lower module's folder")
        << one("qml/High/HighView.qml", "import QtQuick\nimport \"../Low\"\nimport \"parts\"\n") << QString();
    QTest::newRow("views import a higher module's folder")
        << one("qml/Low/LowView.qml", "import QtQuick\nimport \"../High\" as H\n")
        << "qml/Low/LowView.qml:2: folder qml/Low (floor 3) may not import qml/High (floor 4)";
    // The import names a file, not a folder, and is charged to the folder that holds it, qml/High.
    QTest::newRow("views import a higher module's script")
        << one("qml/Low/LowView.qml", "import \"../High/Rules.js\" as Rules\n")
        << "qml/Low/LowView.qml:1: folder qml/Low (floor 3) may not import qml/High (floor 4)";
    // src/views is on floor 2, below qml/Low on 3, so the floors alone would allow this; it is
    // refused for leaving the modules.
    QTest::newRow("views import a folder outside the modules")
        << one("qml/Low/LowView.qml", "import \"../../src/views\"\n")
        << "qml/Low/LowView.qml:1: imports ../../src/views, outside the QML modules";
  }

  void checksEveryIncludeAgainstTheFloors() {
    QFETCH(QVariantMap, files);
    QFETCH(QString, report);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    write(root, QStringLiteral("docs/architecture.md"), floorNote);
    // These headers must obey the floors and form no ring themselves, or the rows that expect an
    // empty report would fail.
    write(root, QStringLiteral("src/base/Base.h"), "#pragma once\n");
    write(root, QStringLiteral("src/records/Record.h"), "#pragma once\n#include \"base/Base.h\"\n");
    write(root, QStringLiteral("src/records/Other.h"), "#pragma once\n#include \"records/Record.h\"\n");
    write(root, QStringLiteral("src/views/View.h"), "#pragma once\n#include \"records/Record.h\"\n");
    write(root, QStringLiteral("qml/Low/Low.h"), "#pragma once\n#include \"records/Record.h\"\n");
    write(root, QStringLiteral("qml/High/High.h"), "#pragma once\n#include \"views/View.h\"\n");
    // Runs after the fixed tree is written, so a row's file with the same path, such as
    // src/records/Record.h, replaces the fixed one.
    for (auto file = files.cbegin(); file != files.cend(); ++file) write(root, file.key(), file.value().toByteArray());

    QProcess check;
    // The script comes from the source tree, but the root passed to it makes it check the
    // temporary one.
    check.start(QStringLiteral("bash"), {zorva::test::sourceDir() + QStringLiteral("/scripts/check-includes"), root});
    // Also false when bash cannot be started, so that fails here and not as a wrong report.
    QVERIFY(check.waitForFinished(30000));
    // Standard output only; trimming drops the final newline so that one report line equals the
    // row's text.
    const QString out = QString::fromUtf8(check.readAllStandardOutput()).trimmed();
    QCOMPARE(out, report);
    // Checked besides the text, so a script that dies silently with a nonzero code cannot pass a
    // row that expects no report.
    QCOMPARE(check.exitCode(), report.isEmpty() ? 0 : 1);
  }
};

QTEST_GUILESS_MAIN(TestCheckIncludes)
#include "tst_check_includes.moc"
