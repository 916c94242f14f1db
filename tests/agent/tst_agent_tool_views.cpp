// The diff-styled card and the audio player as views, in an offscreen test
// window: the card's rows, tints, path and copy; the player's state for a
// missing file and for a real sound file (loaded on its own thread), and
// screenshots in light and dark (build/screenshots/agent-tool-views-*.png).
#include "platform/Appearance.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QDataStream>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// Builds a small window with one diff card and two audio players and checks them from outside,
// through object names, properties and real mouse clicks. Each test starts with show(), which
// writes a sound file, creates the engine and the window and waits until the window is exposed;
// item() and named() then look views up in its item tree. QML objects must not outlive their
// engine, so show() and cleanup() both drop the window first. The plugin imports make the
// linked-in Zorva modules known to each new engine.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_AgentPlugin)

using namespace zorva;
using test::findItem;

namespace {

// The four string properties are filled in by show() while the window is created. Both players use
// the same object names inside, so each has an outer name from which a search can start.
const char* hostQml = R"(
  import QtQuick
  import Zorva.Ui
  import Zorva.Agent
  Window {
    id: host
    property string output: ""
    property string filePath: ""
    property string audioPath: ""
    property string missingPath: ""
    visible: true
    color: ZorvaColor.background
    Column {
      x: 16; y: 16
      width: parent.width - 32
      spacing: 12
      AgentDiffOutputView { objectName: "diffCard"; width: parent.width; output: host.output; filePath: host.filePath }
      AgentAudioPlayerView { objectName: "audioView"; width: parent.width; filePath: host.audioPath }
      AgentAudioPlayerView { objectName: "missingAudioView"; width: parent.width; filePath: host.missingPath }
    }
  }
)";

// Two seconds of a quiet 440 Hz tone, 8 kHz mono 16-bit.
QByteArray toneWav() {
  // Two seconds at 8000 samples a second are 16000 samples, or 32000 bytes at two bytes each. The
  // tests wait for the player to show this length as 0:02.
  const int rate = 8000;
  const int samples = rate * 2;
  QByteArray data;
  QDataStream out(&data, QIODevice::WriteOnly);
  // WAV numbers are little-endian, while QDataStream writes big-endian unless told otherwise.
  out.setByteOrder(QDataStream::LittleEndian);
  // Raw writing puts down the bare four letters; streaming a char pointer with << would add a
  // length and a closing zero.
  out.writeRawData("RIFF", 4);
  // This size counts what follows the field itself: 36 more header bytes and 32000 bytes of sound,
  // so 32036.
  out << quint32(36 + samples * 2);
  out.writeRawData("WAVEfmt ", 8);
  // In order: a format block of 16 bytes, plain PCM, one channel, 8000 samples and 16000 bytes a
  // second, 2 bytes per sample frame, 16 bits per sample.
  out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
  out.writeRawData("data", 4);
  out << quint32(samples * 2);
  // A peak of 800 lies far inside the range of qint16, so the conversion merely drops the
  // fraction.
  for (int i = 0; i < samples; ++i) out << qint16(800 * std::sin(2 * M_PI * 440 * i / rate));
  return data;
}

// The diff card test finds rows by index: 0 and 1 are the file headers, 2 the hunk line, 4 to 6
// the changed lines, 8 and 9 the closing sentences, which are coloured although they start with no
// sign. A line inserted here shifts those numbers.
const QString diffOutput = QStringLiteral(
    "--- a/src/main.ts\n+++ b/src/main.ts\n@@ -1,3 +1,4 @@\n import x from 'y'\n-const a = 1\n+const a = 2\n"
    "+const b = 3\n  console.log(a)\nAdded 2 lines ✓\nRemoved 1 line\n");

}  // namespace

class AgentToolViewsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  // Declared before the window, so that member destruction, which runs backwards, also takes the
  // window down first.
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<QQuickWindow> window;

  void show(QSize size = QSize(560, 520)) {
    // A test may follow another window, and the engine assigned on the next line destroys the one
    // that window's objects still use.
    window.reset();
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    const QString audio = dir.filePath(QStringLiteral("speech.wav"));
    QFile f(audio);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(toneWav());
    f.close();
    QQmlComponent component(engine.get());
    component.setData(hostQml, QUrl(QStringLiteral("qrc:/tst/ToolViews.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // Values given here are in place before creation completes, so the card and the players start
    // with their real input instead of the empty defaults.
    QObject* object = component.createWithInitialProperties(
        {{QStringLiteral("output"), diffOutput},
         {QStringLiteral("filePath"), QStringLiteral("/tmp/project/src/main.ts")},
         {QStringLiteral("audioPath"), audio},
         {QStringLiteral("missingPath"), dir.filePath(QStringLiteral("gone.mp3"))}});
    QVERIFY2(object, qPrintable(component.errorString()));
    window.reset(qobject_cast<QQuickWindow*>(object));
    window->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  // Without a starting item the whole window is searched. Names inside a player occur twice, so
  // tests pass the player they mean.
  QQuickItem* item(const QString& name, QQuickItem* from = nullptr) const {
    return findItem(from ? from : window->contentItem(), name);
  }

  // Walks the item tree depth first, parent before children, so the result follows the order of
  // childItems(). The diff test relies on that when it takes rows[0] for the first line of the
  // output.
  QList<QQuickItem*> named(const QString& name, QQuickItem* from) const {
    QList<QQuickItem*> out;
    if (from->objectName() == name) out << from;
    for (QQuickItem* child : from->childItems()) out << named(name, child);
    return out;
  }

 private Q_SLOTS:
  void initTestCase() {
    QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10));
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");  // as the app runs
  }
  // The forced scheme belongs to a shared object and would otherwise carry over from the dark
  // screenshot to the next test.
  void cleanup() {
    window.reset();
    engine.reset();
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  void theDiffCardTintsItsLines() {
    show();
    QCOMPARE(item(QStringLiteral("diffPath"))->property("text").toString(), QStringLiteral("src/main.ts"));
    const QList<QQuickItem*> rows = named(QStringLiteral("diffLine"), item(QStringLiteral("diffCard")));
    QCOMPARE(rows.size(), 11);  // ten lines and the empty one after the last line break
    auto tint = [&](int row) { return rows[row]->property("color").value<QColor>(); };
    QCOMPARE(rows[0]->property("kind").toString(), QStringLiteral("removed"));
    QCOMPARE(rows[1]->property("kind").toString(), QStringLiteral("added"));
    QCOMPARE(rows[2]->property("kind").toString(), QStringLiteral("context"));
    // A context row has a fully transparent tint, so the card's own background shows.
    QCOMPARE(tint(2).alpha(), 0);
    QCOMPARE(tint(5).red(), 34);
    QCOMPARE(tint(5).green(), 197);
    // The tolerance allows for colour rounding: in 8 bits, 0.06 becomes 15 of 255, which is
    // 0.0588.
    QVERIFY(qAbs(tint(5).alphaF() - 0.06) < 0.01);
    QCOMPARE(rows[8]->property("kind").toString(), QStringLiteral("added"));
    QCOMPARE(rows[9]->property("kind").toString(), QStringLiteral("removed"));
    // The scroll area is at most 200 high however long the output.
    QVERIFY(item(QStringLiteral("diffScroll"))->height() <= 200);
    // Emptied first, so that the text found after the click can come from nowhere else. The copy
    // has to be the raw output, headers and final line break included.
    QGuiApplication::clipboard()->clear();
    test::click(item(QStringLiteral("diffCopy")));
    QCOMPARE(QGuiApplication::clipboard()->text(), diffOutput);
  }

  void theAudioPlayerLoadsAndShowsTimes() {
    show();
    QQuickItem* missing = item(QStringLiteral("missingAudioView"));
    QVERIFY(!item(QStringLiteral("audioPlay"), missing)->isEnabled());
    QCOMPARE(item(QStringLiteral("audioElapsed"), missing)->property("text").toString(), QStringLiteral("0:00"));
    QCOMPARE(item(QStringLiteral("audioTotal"), missing)->property("text").toString(), QStringLiteral("0:00"));

    QQuickItem* view = item(QStringLiteral("audioView"));
    QVERIFY(item(QStringLiteral("audioPlay"), view)->isEnabled());
    // Loaded on the player's own thread: the total time arrives.
    QVERIFY(test::spinUntil(
        [&] { return item(QStringLiteral("audioTotal"), view)->property("text").toString() == QStringLiteral("0:02"); },
        10000));
    // A click at a quarter of the bar seeks there without playing.
    QQuickItem* bar = item(QStringLiteral("audioBar"), view);
    // In view of the two-second file this point is half a second in. The click lands on a whole
    // pixel, hence the small tolerances in the checks below.
    const QPointF quarter = bar->mapToScene(QPointF(bar->width() / 4, bar->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, quarter.toPoint());
    QObject* player = view->property("player").value<QObject*>();
    QVERIFY(qAbs(player->property("progress").toDouble() - 0.25) < 0.02);
    QVERIFY(!player->property("isPlaying").toBool());
    QVERIFY(qAbs(item(QStringLiteral("audioBarFill"), view)->width() - bar->width() / 4) < 2);
  }

  // A save that writes nothing says why under the player the user clicked,
  // inside its frame, until a save works.
  void aFailedSaveIsToldInThePlayer() {
    // The desktop's Downloads folder is a file: nothing can go into it.
    const QString downloads = dir.filePath(QStringLiteral("blocked-downloads"));
    // A plain file under the name that the download folder will get makes saving into it
    // impossible, whatever rights the test user has.
    QFile blocker(downloads);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Qt reads the desktop's folder names from this file in XDG_CONFIG_HOME, so the test
    // environment has to set that variable to a writable folder.
    const QString userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs");
    QFile dirs(userDirs);
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOWNLOAD_DIR=\"" + QFile::encodeName(downloads) + "\"\n");
    dirs.close();
    // Runs on an early return from a failed check too, so the redirected download folder does not
    // reach later tests.
    auto restore = qScopeGuard([&] { QFile::remove(userDirs); });
    // Proves that the redirection took hold before anything is saved; otherwise the test could
    // write into another folder.
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), downloads);
    show();
    QQuickItem* view = item(QStringLiteral("audioView"));
    QQuickItem* error = item(QStringLiteral("audioSaveError"), view);
    QVERIFY(error && !error->isVisible());
    const qreal heightBefore = view->height();
    test::click(item(QStringLiteral("audioSave"), view));
    QTRY_VERIFY(error->isVisible());
    QCOMPARE(error->property("text").toString(), QStringLiteral("Не удалось сохранить файл: папка не найдена"));
    // In the player's frame, which grew to hold it.
    QTRY_VERIFY(view->height() > heightBefore);
    QVERIFY(error->mapRectToItem(view, QRectF(0, 0, error->width(), error->height())).bottom() <= view->height());
    // The error belongs to one player: the other one, shown in the same window, stays without it.
    QVERIFY(!item(QStringLiteral("audioSaveError"), item(QStringLiteral("missingAudioView")))->isVisible());

    // With the blocking file gone nothing exists under that name, so the second save also has to
    // create the folder before it can put speech.wav there.
    QVERIFY(QFile::remove(downloads));
    test::click(item(QStringLiteral("audioSave"), view));
    QTRY_VERIFY(!error->isVisible());
    QTRY_VERIFY(QFileInfo(downloads + QStringLiteral("/speech.wav")).isFile());
    QTRY_COMPARE(view->height(), heightBefore);
  }

  void screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void screenshots() {
    QFETCH(bool, dark);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    show();
    QQuickItem* view = item(QStringLiteral("audioView"));
    // The length arrives asynchronously; waiting for it keeps a picture from being taken with 0:00
    // still showing.
    QVERIFY(test::spinUntil(
        [&] { return item(QStringLiteral("audioTotal"), view)->property("text").toString() == QStringLiteral("0:02"); },
        10000));
    QVERIFY(test::saveSettledScreenshot(window.get(), test::screenshotDir(),
                                 QStringLiteral("agent-tool-views-") + QString::fromLatin1(QTest::currentDataTag())));
  }
};

ZORVA_GUI_TEST_MAIN(AgentToolViewsTest)
#include "tst_agent_tool_views.moc"
