// The block model a message's view binds to: a row per run of text and per
// special block, rows that keep their place while an answer streams, settled rows that never change, the
// image link policy and the citations taken out of the text.
#include "content/MessageContentModel.h"
#include "ContentTestSupport.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardItemModel>

using namespace zorva;
using namespace zorva::content;

class ContentModelTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void rowsAndRoles();
  void streamingTouchesOnlyTheTail();
  void citationsArriveRowByRow();
  void lateCitationTidiesEverything();
  void endOfStreamChecksEverything();
  void textFromAnotherModel();
  void imageLinks_data();
  void imageLinks();
  void linkedImagesLeadOnlyToWebPages_data();
  void linkedImagesLeadOnlyToWebPages();
};

void ContentModelTest::rowsAndRoles() {
  MessageContentModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  QCOMPARE(model.rowCount(), 0);
  QVERIFY(model.citations().isEmpty());
  QSignalSpy citations(&model, &MessageContentModel::citationsChanged);
  model.setText(QStringLiteral("Текст [1](https://www.a.ru/x) 👋\n\n```py\nx = 1\n```\n\n| a | b |\n|--|:-:|\n| 1 |\n"));
  QCOMPARE(model.rowCount(), 3);
  QCOMPARE(model.data(model.index(0), MessageContentModel::KindRole).toString(), QStringLiteral("text"));
  QCOMPARE(model.data(model.index(0), MessageContentModel::SpecialRole).toBool(), false);
  QCOMPARE(test::describe(model.data(model.index(0), MessageContentModel::BlockRole).value<TextRun>().blocks),
           QStringLiteral("p:Текст"));
  QCOMPARE(model.data(model.index(1), MessageContentModel::LanguageRole).toString(), QStringLiteral("py"));
  QCOMPARE(model.data(model.index(1), MessageContentModel::SpecialRole).toBool(), true);
  QCOMPARE(model.data(model.index(2), MessageContentModel::RowsRole).toList().at(0).toStringList(), QStringList{QStringLiteral("1")});
  QCOMPARE(model.data(model.index(2), MessageContentModel::AlignmentsRole).toList(), (QVariantList{0, 1}));
  QCOMPARE(citations.count(), 1);
  QCOMPARE(model.citations().at(0).toMap().value(QStringLiteral("domain")).toString(), QStringLiteral("a.ru"));
  model.setText(QString());
  QCOMPARE(model.rowCount(), 0);
  QCOMPARE(citations.count(), 2);

  // Consecutive text blocks share one row; special blocks split the runs,
  // a paragraph with an inline formula among them.
  model.setText(QStringLiteral("# Заголовок\n\nАбзац.\n\n- пункт\n1. шаг\n\n```\nкод\n```\n\nПосле.\n\nФормула $x$ тут.\n\nКонец."));
  QStringList rows;
  for (int r = 0; r < model.rowCount(); ++r) {
    const QVariant block = model.data(model.index(r), MessageContentModel::BlockRole);
    rows << model.data(model.index(r), MessageContentModel::KindRole).toString() + u'[' +
                test::describe(block.canConvert<TextRun>() ? block.value<TextRun>().blocks : QList<Block>{block.value<Block>()}) + u']';
  }
  QCOMPARE(rows.join(u','), QStringLiteral("text[h1:Заголовок ¦ p:Абзац. ¦ li:пункт ¦ n1:шаг],codeBlock[code(-):код],"
                                           "text[p:После.],paragraph[p:Формула $x$ тут.],text[p:Конец.]"));
  QCOMPARE(model.data(model.index(3), MessageContentModel::SpecialRole).toBool(), true);
}

// For fixture answers streamed in random chunks, the cleaned text, the
// blocks and the rows equal a one-shot clean, parse and grouping after every
// chunk; a row below the settled count is never changed, removed or moved;
// rows appear only at the end.
void ContentModelTest::streamingTouchesOnlyTheTail() {
  QRandomGenerator rng(15);
  for (const QString& answer : test::fixtureAnswers() + test::cleanerFixtureAnswers()) {
    MessageContentModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStreaming(true);
    qsizetype settled = 0;
    bool touchedSettled = false;
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex& from, const QModelIndex&) { touchedSettled |= from.row() < settled; });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex&, int first, int) { touchedSettled |= first < settled; });
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex&, int first, int) { touchedSettled |= first < settled; });
    qsizetype at = 0;
    while (at < answer.size()) {
      at = std::min(answer.size(), at + 1 + qsizetype(rng.bounded(12)));
      model.setText(answer.left(at));
      QVERIFY(!touchedSettled);
      const CleanedText whole = cleanMessageText(answer.left(at));
      QCOMPARE(model.cleanedText(), whole.text);
      QCOMPARE(model.citationSources(), whole.citations);
      QCOMPARE(static_cast<CitationListModel*>(model.citationModel())->sources(), whole.citations.value_or(QList<CitationSource>{}));
      QCOMPARE(model.blocks(), parseBlocks(whole.text));
      QCOMPARE(model.segments(), groupSegments(model.blocks()));
      settled = model.sealedRows();
    }
    model.setStreaming(false);
    QCOMPARE(test::describe(model.blocks()), test::describe(parseBlocks(cleanMessageText(answer).text)));
  }
}

// Citation markers streamed one by one: the sources' rows follow the text,
// each beat touching only its new sources (a source numbered below the last
// one moves only those after it), and their map is what the footer shows.
void ContentModelTest::citationsArriveRowByRow() {
  QString answer;
  for (int i = 1; i <= 95; ++i) {
    const int number = i % 15 == 0 ? i - 10 : i;  // now and then one out of order
    answer += QStringLiteral("Факт %1 [%2](https://site%1.example/page). ").arg(i).arg(number);
  }
  MessageContentModel model;
  auto* rows = static_cast<CitationListModel*>(model.citationModel());
  QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
  qsizetype touched = 0;
  connect(rows, &QAbstractItemModel::dataChanged, this,
          [&](const QModelIndex& from, const QModelIndex& to) { touched += to.row() - from.row() + 1; });
  connect(rows, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int first, int last) { touched += last - first + 1; });
  model.setStreaming(true);
  for (qsizetype at = 0; at < answer.size();) {
    at = std::min(answer.size(), at + 16);
    model.setText(answer.left(at));
    QCOMPARE(rows->sources(), cleanMessageText(answer.left(at)).citations.value_or(QList<CitationSource>{}));
  }
  QCOMPARE(rows->count(), 95);
  // 95 rows added; each of the 6 out of order moves the 10 after it.
  QVERIFY2(touched <= 95 + 6 * 11, qPrintable(QString::number(touched)));
  const QVariantMap first = rows->data(rows->index(0), CitationListModel::SourceRole).toMap();
  QCOMPARE(first.value(QStringLiteral("domain")).toString(), QStringLiteral("site1.example"));
  QCOMPARE(first.value(QStringLiteral("index")).toLongLong(), 1);
}

// A first citation late in the answer tidies the whole text, blank runs in
// an earlier code block included: the rows follow, and the citations too.
void ContentModelTest::lateCitationTidiesEverything() {
  const QString answer = test::lateCitationAnswer();
  MessageContentModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  QSignalSpy citations(&model, &MessageContentModel::citationsChanged);
  model.setStreaming(true);
  for (qsizetype at = 0; at < answer.size();) {
    at = std::min(answer.size(), at + 7);
    model.setText(answer.left(at));
    QCOMPARE(model.blocks(), parseBlocks(cleanMessageText(answer.left(at)).text));
  }
  QCOMPARE(test::describe(model.blocks().mid(0, 2)), QStringLiteral("p:Начало без маркеров ¦ code(-):код⏎⏎ещё"));
  QCOMPARE(citations.count(), 1);
  QCOMPARE(model.citations().size(), 1);
  model.setStreaming(false);
  QCOMPARE(model.cleanedText(), cleanMessageText(answer).text);
  QCOMPARE(citations.count(), 1);
}

// While streaming, the text is checked only at its ends (a stream only
// grows); an edit in its middle is put right when the whole text is set
// again after the stream.
void ContentModelTest::endOfStreamChecksEverything() {
  QString text;
  for (int i = 0; i < 40; ++i) text += QStringLiteral("Абзац номер %1.\n\n```\nкод\n```\n\n").arg(i, 2, 10, QLatin1Char('0'));
  MessageContentModel model;
  model.setStreaming(true);
  model.setText(text);
  QCOMPARE(model.sealedCount(), 80);
  QCOMPARE(model.sealedRows(), 80);
  QString edited = text;
  edited.replace(QStringLiteral("номер 20"), QStringLiteral("НОМЕР 20"));
  // A streaming text only grows: with its ends in place it is taken as grown.
  model.setText(edited + QStringLiteral("хвост"));
  QCOMPARE(model.text(), text + QStringLiteral("хвост"));
  QCOMPARE(model.blocks().at(40).content, QStringLiteral("Абзац номер 20."));
  model.setStreaming(false);
  QCOMPARE(model.blocks(), parseBlocks(model.cleanedText()));
  // A text that is not streaming is compared whole at once: the edit shows,
  // in its one row.
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  model.setText(edited + QStringLiteral("хвост"));
  QCOMPARE(changed.count(), 1);
  QCOMPARE(changed.first().first().toModelIndex().row(), 40);
  QCOMPARE(model.blocks().at(40).content, QStringLiteral("Абзац НОМЕР 20."));
}

// The text can come from the "text" role of a row of another model: it
// follows that row (and only it) as it changes, grows and moves.
void ContentModelTest::textFromAnotherModel() {
  QStandardItemModel parts;
  parts.setItemRoleNames({{Qt::UserRole + 1, "text"}, {Qt::UserRole + 2, "view"}});
  for (const QString& t : {QStringLiteral("раздумья"), QStringLiteral("Ответ")}) {
    auto* item = new QStandardItem;
    item->setData(t, Qt::UserRole + 1);
    parts.appendRow(item);
  }
  MessageContentModel model;
  model.setStreaming(true);
  model.setTextModel(&parts);
  model.setTextRow(1);
  QCOMPARE(model.text(), QStringLiteral("Ответ"));
  QSignalSpy texts(&model, &MessageContentModel::textChanged);
  parts.item(1)->setData(QStringLiteral("Ответ **растёт**\n\nи ещё"), Qt::UserRole + 1);
  QCOMPARE(texts.count(), 1);
  QCOMPARE(test::describe(model.blocks()), QStringLiteral("p:Ответ **растёт** ¦ p:и ещё"));
  // Another row or another role leaves it alone.
  parts.item(0)->setData(QStringLiteral("другое"), Qt::UserRole + 1);
  parts.item(1)->setData(QStringLiteral("markdown"), Qt::UserRole + 2);
  QCOMPARE(texts.count(), 1);
  // A row inserted before it moves it: the view gives it its new row.
  parts.insertRow(0, new QStandardItem);
  model.setTextRow(2);
  QCOMPARE(model.text(), QStringLiteral("Ответ **растёт**\n\nи ещё"));
  model.setStreaming(false);
  QCOMPARE(model.blocks(), parseBlocks(model.cleanedText()));
}

void ContentModelTest::imageLinks_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<QString>("source");
  QTest::addColumn<bool>("logged");
  QTest::newRow("empty") << QString() << QStringLiteral("skeleton") << false;
  QTest::newRow("https") << QStringLiteral("https://e.com/a.png") << QStringLiteral("remote") << false;
  QTest::newRow("http") << QStringLiteral("http://e.com/a.png") << QStringLiteral("remote") << false;
  QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QStringLiteral("none") << true;
  QTest::newRow("data") << QStringLiteral("data:image/png;base64,AAAA") << QStringLiteral("none") << true;
  QTest::newRow("relative") << QStringLiteral("a.png") << QStringLiteral("none") << true;
  QTest::newRow("not a url") << QStringLiteral("http://[x") << QStringLiteral("none") << true;
}

// Pictures come only over http(s); other schemes in an answer are refused
// and logged by their scheme alone.
void ContentModelTest::imageLinks() {
  QFETCH(QString, url);
  QFETCH(QString, source);
  QFETCH(bool, logged);
  test::LogCapture log;
  MessageContentModel model;
  model.setText(QStringLiteral("![a](%1)").arg(url));
  QCOMPARE(model.rowCount(), 1);
  QCOMPARE(model.data(model.index(0), MessageContentModel::ImageSourceRole).toString(), source);
  QCOMPARE(model.data(model.index(0), MessageContentModel::ImageUrlRole).toUrl().isValid(), source == QLatin1String("remote"));
  QCOMPARE(log.lines().size(), logged ? 1 : 0);
  if (logged && url.size() > 8) QVERIFY(!log.lines().first().contains(url.mid(5)));
}

void ContentModelTest::linkedImagesLeadOnlyToWebPages_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("opens");
  QTest::newRow("https") << QStringLiteral("[![a](https://i.e/b.png)](https://e.com/p?q=1)")
                         << QStringLiteral("https://e.com/p?q=1");
  QTest::newRow("http, with a title") << QStringLiteral("[![a](https://i.e/b.png)](http://e.com/p \"t\")")
                                      << QStringLiteral("http://e.com/p");
  QTest::newRow("not linked") << QStringLiteral("![a](https://i.e/b.png)") << QString();
  QTest::newRow("javascript") << QStringLiteral("[![a](https://i.e/b.png)](javascript:alert(1))") << QString();
  QTest::newRow("file") << QStringLiteral("[![a](https://i.e/b.png)](file:///etc/passwd)") << QString();
  QTest::newRow("mailto") << QStringLiteral("[![a](https://i.e/b.png)](mailto:a@e.com)") << QString();
  QTest::newRow("relative") << QStringLiteral("[![a](https://i.e/b.png)](/docs)") << QString();
  QTest::newRow("no host") << QStringLiteral("[![a](https://i.e/b.png)](https:///x)") << QString();
}

// A linked image (a badge) keeps its picture and leads to its link, but
// only to a web page; any other link is logged by its scheme alone.
void ContentModelTest::linkedImagesLeadOnlyToWebPages() {
  QFETCH(QString, text);
  QFETCH(QString, opens);
  test::LogCapture log;
  MessageContentModel model;
  model.setText(text);
  QCOMPARE(model.rowCount(), 1);
  QCOMPARE(model.data(model.index(0), MessageContentModel::KindRole).toString(), QStringLiteral("image"));
  QCOMPARE(model.data(model.index(0), MessageContentModel::ImageUrlRole).toUrl(),
           QUrl(QStringLiteral("https://i.e/b.png")));
  QCOMPARE(model.data(model.index(0), MessageContentModel::ImageLinkRole).toUrl().toString(), opens);
  // A link refused is logged by its scheme alone.
  const bool refused = opens.isEmpty() && text.startsWith(u'[');
  QCOMPARE(log.lines().size(), refused ? 1 : 0);
  const QString link = text.mid(text.lastIndexOf(QStringLiteral("](")) + 2).chopped(1);
  if (refused) QVERIFY(!log.lines().first().contains(link.mid(link.indexOf(u':') + 1)));
}

ZORVA_TEST_MAIN(ContentModelTest)
#include "tst_content_model.moc"
