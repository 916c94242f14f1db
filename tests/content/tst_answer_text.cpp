// A web-search answer paragraph: its inline links (only those that may be
// opened become links), read back per character from the filled document
// with the body text's size and colour.
#include "content/AnswerText.h"
#include "content/StyledDocument.h"
#include "support/TestSupport.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace zorva;
using namespace zorva::content;

Q_DECLARE_METATYPE(QList<zorva::content::LinkPiece>)

class AnswerTextTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void links_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<LinkPiece>>("pieces");
    QTest::newRow("plain") << QStringLiteral("просто текст") << QList<LinkPiece>{{QStringLiteral("просто текст"), {}}};
    QTest::newRow("https link")
        << QStringLiteral("См. [сводку](https://meteo.example/a) и далее.")
        << QList<LinkPiece>{{QStringLiteral("См. "), {}},
                            {QStringLiteral("сводку"), QStringLiteral("https://meteo.example/a")},
                            {QStringLiteral(" и далее."), {}}};
    QTest::newRow("mailto") << QStringLiteral("[почта](mailto:a@b.example)")
                            << QList<LinkPiece>{{QStringLiteral("почта"), QStringLiteral("mailto:a@b.example")}};
    QTest::newRow("refused schemes keep their label")
        << QStringLiteral("[файл](file:///etc/passwd) [код](javascript:alert(1)) [x](zorva://a)")
        << QList<LinkPiece>{{QStringLiteral("файл [код](javascript:alert(1)) x"), {}}};
    QTest::newRow("no address, space, unclosed")
        << QStringLiteral("[a]() [b](https://x.example/a b) [c](https://x.example")
        << QList<LinkPiece>{{QStringLiteral("[a]() [b](https://x.example/a b) [c](https://x.example"), {}}};
    QTest::newRow("bracket inside label starts anew")
        << QStringLiteral("[a [b](http://x.example)")
        << QList<LinkPiece>{{QStringLiteral("[a "), {}}, {QStringLiteral("b"), QStringLiteral("http://x.example")}};
    QTest::newRow("two links") << QStringLiteral("[1](https://a.example)[2](https://b.example)")
                               << QList<LinkPiece>{{QStringLiteral("1"), QStringLiteral("https://a.example")},
                                                   {QStringLiteral("2"), QStringLiteral("https://b.example")}};
  }
  void links() {
    QFETCH(QString, text);
    QFETCH(QList<LinkPiece>, pieces);
    QCOMPARE(splitMarkdownLinks(text), pieces);
  }

  // Texts made to be slow for a scanner that starts over at every bracket or
  // every unclosed address: each character is read a few times at most.
  void linksAreLinear_data() {
    QTest::addColumn<QString>("unit");
    QTest::newRow("nested openings") << QStringLiteral("[[[[](");
    QTest::newRow("openings never closed") << QStringLiteral("[ab");
    QTest::newRow("labels without address") << QStringLiteral("[label]");
    QTest::newRow("unclosed addresses") << QStringLiteral("[a](https://x.example/");
    QTest::newRow("addresses broken by a bracket") << QStringLiteral("[a](https://x.example[");
    QTest::newRow("links") << QStringLiteral("[a](https://x.example) ");
  }
  void linksAreLinear() {
    QFETCH(QString, unit);
    const QString text = unit.repeated(20000);
    qsizetype reads = -1;
    const QList<LinkPiece> pieces = splitMarkdownLinks(text, &reads);
    QVERIFY(!pieces.isEmpty());
    QVERIFY2(reads >= text.size() && reads <= 3 * text.size(),
             qPrintable(QStringLiteral("%1 reads of %2 characters").arg(reads).arg(text.size())));
  }

  // Body text in the primary colour at the body size with 5 between lines;
  // bold, italic and code spans; a link underlined in the link colour and
  // carrying its address.
  void fillsTheParagraph() {
    QTextDocument doc;
    const AnswerColors colors = AnswerColors::forAppearance(false);
    fillAnswerParagraph(doc, QStringLiteral("Сегодня **тепло**, см. [прогноз](https://meteo.example/a) и `x`."), colors);
    QCOMPARE(doc.toPlainText(), QStringLiteral("Сегодня тепло, см. прогноз и x."));
    const auto formatAt = [&](const QString& word) {
      QTextCursor c(&doc);
      c.setPosition(int(doc.toPlainText().indexOf(word)) + 1);
      return c.charFormat();
    };
    const QTextCharFormat plain = formatAt(QStringLiteral("Сегодня"));
    QCOMPARE(plain.foreground().color(), colors.text);
    QCOMPARE(plain.font().pixelSize(), int(answerFontSize));
    QVERIFY(!plain.isAnchor());
    QCOMPARE(formatAt(QStringLiteral("тепло")).font().weight(), QFont::Bold);
    const QTextCharFormat link = formatAt(QStringLiteral("прогноз"));
    QVERIFY(link.isAnchor());
    QCOMPARE(link.anchorHref(), QStringLiteral("https://meteo.example/a"));
    QCOMPARE(link.foreground().color(), colors.link);
    QVERIFY(link.fontUnderline());
    QCOMPARE(formatAt(QStringLiteral("x.")).foreground().color(), colors.inlineCodeText);
    QCOMPARE(doc.begin().blockFormat().lineHeight(), answerLineSpacing);
    // The dark appearance: the primary text of the dark palette.
    QCOMPARE(AnswerColors::forAppearance(true).text, ContentColors::forAppearance(Qt::black, true).label);
  }
};

ZORVA_GUI_TEST_MAIN(AnswerTextTest)
#include "tst_answer_text.moc"
