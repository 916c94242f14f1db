// The typesetting page and its batches: what any source does to the batch
// call (nothing but reach KaTeX or Mermaid unchanged), which reports of the
// page are believed, the stamp that tells a picture of the newest batch, how
// a job's picture is cut out, and the store that keeps pictures.
#include "support/TestSupport.h"
#include "webpages/Typesetting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

using namespace zorva;
using namespace zorva::webpages;

namespace {

// The batch object a batch call hands the page.
QJsonObject batchOf(const QString& script) {
  const QString prefix = QStringLiteral("zorvaTypeset(");
  if (!script.startsWith(prefix) || !script.endsWith(QStringLiteral(");"))) return {};
  return QJsonDocument::fromJson(script.mid(prefix.size(), script.size() - prefix.size() - 2).toUtf8()).object();
}

TypesetJob formula(const QString& source, bool block = true, const QString& color = QStringLiteral("#ffffff")) {
  TypesetJob job;
  job.source = source;
  job.isBlock = block;
  job.color = color;
  return job;
}

TypesetJob diagram(const QString& source, bool dark = false, int width = 600) {
  TypesetJob job;
  job.kind = TypesetJob::Kind::diagram;
  job.source = source;
  job.dark = dark;
  job.width = width;
  return job;
}

// A page picture whose stamp shows `batch`.
QImage stamped(int batch, double scale) {
  QImage page(QSize(200, 100) * scale, QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::transparent);
  QPainter p(&page);
  for (int k = 0; k < stampSquares; ++k) {
    const int b = (batch >> (3 * k)) & 7;
    p.fillRect(QRectF(k * stampSquareSize * scale, 0, stampSquareSize * scale, stampSquareSize * scale),
               QColor(b & 1 ? 255 : 0, b & 2 ? 255 : 0, b & 4 ? 255 : 0));
  }
  return page;
}

}  // namespace

class WebPagesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void sourcesReachTheScriptsUnchanged_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("quote backslash LF CR") << QStringLiteral("\\frac{a}{b}\n'x' \"y\"\r\nz");
    QTest::newRow("script end") << QStringLiteral("a</script><script>alert(1)</script>");
    QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c");
    QTest::newRow("percent and dollar") << QStringLiteral("%1 %2 $x$ ${y}");
    QTest::newRow("emoji and Cyrillic") << QStringLiteral("Σ 😀 формула");
    QTest::newRow("control chars") << QString::fromUtf16(u"a\u0000b\u0007c\u001fd");
    QTest::newRow("a call of its own") << QStringLiteral("\"}]}); alert(1); zorvaTypeset({\"id\":1,\"jobs\":[");
  }
  // A formula reaches KaTeX character for character; a diagram reaches
  // Mermaid without its carriage returns; the call stays one call.
  void sourcesReachTheScriptsUnchanged() {
    QFETCH(QString, source);
    const QString script = batchScript(7, {formula(source), diagram(source)});
    const QJsonObject batch = batchOf(script);
    QCOMPARE(batch.value(QStringLiteral("id")).toInt(), 7);
    const QJsonArray jobs = batch.value(QStringLiteral("jobs")).toArray();
    QCOMPARE(jobs.size(), 2);
    QCOMPARE(jobs.at(0).toObject().value(QStringLiteral("source")).toString(), source);
    QString withoutCR = source;
    withoutCR.remove(QLatin1Char('\r'));
    QCOMPARE(jobs.at(1).toObject().value(QStringLiteral("source")).toString(), withoutCR);
  }

  void jobsCarryTheirLook() {
    const QJsonArray jobs = batchOf(batchScript(1, {formula(QStringLiteral("x"), false, QStringLiteral("red; } body { x")),
                                                   formula(QStringLiteral("x"), true, QStringLiteral("#1a1a1a")),
                                                   diagram(QStringLiteral("graph TD"), true, 100000)}))
                                .value(QStringLiteral("jobs"))
                                .toArray();
    QCOMPARE(jobs.at(0).toObject().value(QStringLiteral("color")).toString(), QStringLiteral("#ffffff"));  // not a colour: white
    QCOMPARE(jobs.at(0).toObject().value(QStringLiteral("block")).toBool(), false);
    QCOMPARE(jobs.at(1).toObject().value(QStringLiteral("color")).toString(), QStringLiteral("#1a1a1a"));
    QCOMPARE(jobs.at(2).toObject().value(QStringLiteral("dark")).toBool(), true);
    QCOMPARE(jobs.at(2).toObject().value(QStringLiteral("width")).toInt(), 4000);  // bounded
    // Jobs that give another picture have another key.
    QSet<QString> keys{formula(QStringLiteral("x")).key(), formula(QStringLiteral("x"), false).key(),
                       formula(QStringLiteral("x"), true, QStringLiteral("#000000")).key(),
                       diagram(QStringLiteral("x")).key(), diagram(QStringLiteral("x"), true).key(),
                       diagram(QStringLiteral("x"), false, 601).key()};
    QCOMPARE(keys.size(), 6);
  }

  void pageLoadsOnlyTheBundle() {
    const QString page = typesetterPage();
    QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
    QVERIFY(!page.contains(QStringLiteral("http")));
    QVERIFY(page.contains(QStringLiteral("securityLevel: 'strict'")));
    QVERIFY(page.contains(QStringLiteral("throwOnError: false")));
    QCOMPARE(page.count(QStringLiteral("</script>")), 2);
    QCOMPARE(bundleBaseUrl(), QUrl(QStringLiteral("qrc:/zorva/web/")));
  }

  void reports_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("batch");  // -1: not a report
    QTest::addColumn<int>("jobs");
    const QString job = QStringLiteral("{\"x\":4,\"y\":12,\"w\":60,\"h\":30,\"boxH\":70,\"top\":16,\"left\":16}");
    QTest::newRow("two jobs") << QStringLiteral("zorva-batch:{\"id\":3,\"jobs\":[%1,%1]}").arg(job) << 3 << 2;
    QTest::newRow("failed batch") << QStringLiteral("zorva-batch:{\"id\":4,\"failed\":true}") << 4 << 0;
    QTest::newRow("other console line") << QStringLiteral("batch:{\"id\":3,\"jobs\":[]}") << -1 << 0;
    QTest::newRow("not JSON") << QStringLiteral("zorva-batch:{id:3}") << -1 << 0;
    QTest::newRow("no id") << QStringLiteral("zorva-batch:{\"jobs\":[]}") << -1 << 0;
    QTest::newRow("absurd size") << QStringLiteral("zorva-batch:{\"id\":3,\"jobs\":[{\"x\":4,\"y\":12,\"w\":1e9,\"h\":30,\"boxH\":70,\"top\":0,\"left\":0}]}") << -1 << 0;
    QTest::newRow("negative height") << QStringLiteral("zorva-batch:{\"id\":3,\"jobs\":[{\"x\":4,\"y\":12,\"w\":5,\"h\":-30,\"boxH\":70,\"top\":0,\"left\":0}]}") << -1 << 0;
    QTest::newRow("missing field") << QStringLiteral("zorva-batch:{\"id\":3,\"jobs\":[{\"x\":4,\"y\":12,\"w\":5,\"h\":30}]}") << -1 << 0;
    QTest::newRow("text number") << QStringLiteral("zorva-batch:{\"id\":3,\"jobs\":[{\"x\":\"4\",\"y\":12,\"w\":5,\"h\":30,\"boxH\":70,\"top\":0,\"left\":0}]}") << -1 << 0;
  }
  void reports() {
    QFETCH(QString, message);
    QFETCH(int, batch);
    QFETCH(int, jobs);
    const std::optional<BatchReport> report = parseBatchReport(message);
    QCOMPARE(report.has_value(), batch >= 0);
    if (!report) return;
    QCOMPARE(report->batchId, batch);
    QCOMPARE(report->jobs.size(), jobs);
    if (jobs) {
      QCOMPARE(report->jobs.at(0).crop, QRectF(4, 12, 60, 30));
      QCOMPARE(report->jobs.at(0).boxHeight, 70.0);
      QCOMPARE(report->jobs.at(0).imageTop, 16.0);
    }
  }

  // A picture shows a batch only when every square of its stamp says so, at
  // the screen's scale; an older batch, an empty picture or a picture
  // without a stamp is taken again.
  void stampTellsTheBatch_data() {
    QTest::addColumn<double>("scale");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("2x") << 2.0;
    QTest::newRow("1.25x") << 1.25;
  }
  void stampTellsTheBatch() {
    QFETCH(double, scale);
    for (int batch : {1, 2, 7, 8, 511, 2048, stampBatchModulo - 1}) {
      const QImage page = stamped(batch, scale);
      QVERIFY2(showsStamp(page, scale, batch), qPrintable(QString::number(batch)));
      QVERIFY(!showsStamp(page, scale, batch - 1));
      QVERIFY(!showsStamp(page, scale, (batch + 1) % stampBatchModulo));
    }
    QImage blank(QSize(200, 100), QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    QVERIFY(!showsStamp(blank, scale, 0));
    QVERIFY(!showsStamp(QImage(), scale, 1));
  }

  void cutsAJobsPicture() {
    QImage page(QSize(400, 300), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    QPainter(&page).fillRect(QRect(20, 40, 100, 60), Qt::white);
    // At twice the scale: the job's 50 × 30 page pixels are 100 × 60 image pixels.
    const TypesetPicture p = cutPicture(page, 2.0, {QRectF(10, 20, 50, 30), 62, 16, -2});
    QCOMPARE(p.image.size(), QSize(100, 60));
    QCOMPARE(p.image.pixelColor(50, 30), QColor(Qt::white));
    QCOMPARE(p.imageRect, QRectF(-2, 16, 50, 30));
    QCOMPARE(p.boxHeight, 62.0);
    // A crop past the page's edge is cut at the edge; nothing to cut: no image, the box stays.
    QCOMPARE(cutPicture(page, 1.0, {QRectF(350, 250, 100, 100), 100, 0, 0}).image.size(), QSize(50, 50));
    const TypesetPicture empty = cutPicture(page, 1.0, {QRectF(), 0, 0, 0});
    QVERIFY(empty.image.isNull());
    QVERIFY(empty.typeset);
  }

  // The store keeps the pictures used last within its budget.
  void storeKeepsTheRecent() {
    PictureStore store(3 * 100 * 100 * 4);
    const auto picture = [] {
      TypesetPicture p;
      p.image = QImage(100, 100, QImage::Format_ARGB32_Premultiplied);
      return p;
    };
    store.insert(QStringLiteral("a"), picture());
    store.insert(QStringLiteral("b"), picture());
    store.insert(QStringLiteral("c"), picture());
    QVERIFY(store.find(QStringLiteral("a")));  // a is now the most recent
    store.insert(QStringLiteral("d"), picture());
    QVERIFY(!store.find(QStringLiteral("b")));
    QVERIFY(store.find(QStringLiteral("a")) && store.find(QStringLiteral("c")) && store.find(QStringLiteral("d")));
    QCOMPARE(store.bytes(), 3 * 100 * 100 * 4);
    store.insert(QStringLiteral("d"), picture());  // the same key again counts once
    QCOMPARE(store.size(), 3);
    QCOMPARE(store.bytes(), 3 * 100 * 100 * 4);
  }
};

QTEST_GUILESS_MAIN(WebPagesTest)
#include "tst_web_pages.moc"
