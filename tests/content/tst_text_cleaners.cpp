// The five cleaners of an answer's raw text, their fixed order, the linear
// marker scan, and the web-search records that share the citation rule.
#include "chat/WebSearchRecords.h"
#include "content/MessageContentModel.h"
#include "content/StreamingCleaner.h"
#include "content/TextCleaners.h"
#include "ContentTestSupport.h"
#include "json/Json.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>

using namespace zorva;
using namespace zorva::content;

class TextCleanersTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void emoji_data();
  void emoji();
  void emojiCache();
  void videoTags_data();
  void videoTags();
  void citations();
  void fileLinks_data();
  void fileLinks();
  void pipeline_data();
  void pipeline();
  void scanTrapsComeOutWhole();
  void streamingEqualsOneShot();
  void videoClosingLongAfterItOpened();
  void streamingStaysLinear_data();
  void streamingStaysLinear();
  void manyCitations();
  void searchRecords();
};

void TextCleanersTest::emoji_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("cleaned");
  QTest::newRow("pictograph") << QStringLiteral("Привет 👋 мир") << QStringLiteral("Привет мир");
  QTest::newRow("kept symbols") << QStringLiteral("A ✅ B ❌ ❤ ⚠ ⌛ → ∑") << QStringLiteral("A ✅ B ❌ ❤ ⚠ ⌛ → ∑");
  QTest::newRow("dropped symbols") << QStringLiteral("a⭐b⚡c☕d⏳e") << QStringLiteral("abcde");
  QTest::newRow("keycap") << QStringLiteral("1️⃣") << QStringLiteral("1\u20e3");
  QTest::newRow("family keeps joiners") << QStringLiteral("x👨‍👩‍👧y") << QStringLiteral("x\u200d\u200dy");
  QTest::newRow("three spaces become two") << QStringLiteral("a 🙂  b") << QStringLiteral("a  b");
  QTest::newRow("flag") << QStringLiteral("RU 🇷🇺!") << QStringLiteral("RU !");
  // Only the space a pictograph leaves doubled goes: code keeps its indentation.
  QTest::newRow("indentation stays") << QStringLiteral("    return x  # a") << QStringLiteral("    return x  # a");
  QTest::newRow("emoji between words") << QStringLiteral("a 🙂 🙂 b") << QStringLiteral("a b");
  QTest::newRow("cjk stays") << QStringLiteral("漢字かな") << QStringLiteral("漢字かな");
}

void TextCleanersTest::emoji() {
  QFETCH(QString, text);
  QFETCH(QString, cleaned);
  QCOMPARE(stripEmojis(text), cleaned);
}

void TextCleanersTest::emojiCache() {
  clearEmojiCache();
  const QString first = stripEmojis(QStringLiteral("один 🙂"));
  QCOMPARE(emojiCacheSize(), 1);
  QCOMPARE(stripEmojis(QStringLiteral("один 🙂")), first);
  QCOMPARE(emojiCacheSize(), 1);
  for (int i = 0; i < 99; ++i) stripEmojis(QString::number(i));
  QCOMPARE(emojiCacheSize(), 100);
  stripEmojis(QStringLiteral("ещё"));
  QCOMPARE(emojiCacheSize(), 1);
}

void TextCleanersTest::videoTags_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("cleaned");
  QTest::newRow("capitals over lines")
      << QStringLiteral("до<VIDEO controls width=\"5\">\n<SOURCE SRC=\"clip.mp4\" type=\"video/mp4\">\n</VIDEO>после")
      << QStringLiteral("до\n\n[Видео](clip.mp4)\n\nпосле");
  QTest::newRow("two videos") << QStringLiteral("<video><source src=\"a\"/></video>|<video><source src=\"b\"></video>")
                              << QStringLiteral("\n\n[Видео](a)\n\n|\n\n[Видео](b)\n\n");
  QTest::newRow("empty src skips to next source")
      << QStringLiteral("<video><source src=\"\"><source src=\"b\"></video>") << QStringLiteral("\n\n[Видео](b)\n\n");
  QTest::newRow("unclosed stays") << QStringLiteral("<video><source src=\"a\">") << QStringLiteral("<video><source src=\"a\">");
  QTest::newRow("no source stays") << QStringLiteral("<video></video>") << QStringLiteral("<video></video>");
}

void TextCleanersTest::videoTags() {
  QFETCH(QString, text);
  QFETCH(QString, cleaned);
  QCOMPARE(cleanVideoTags(text), cleaned);
}

void TextCleanersTest::citations() {
  const auto [text, sources] = cleanCitations(QStringLiteral(
      "A [1](https://www.d.org/x) B [[2]](https://d.org/y) C [3](http://e.com/z)\n\n\n\n[123](https://f.com) "));
  QCOMPARE(text, QStringLiteral("A  B  C \n\n[123](https://f.com)"));
  QVERIFY(sources);
  QCOMPARE(*sources, (QList<CitationSource>{{1, QStringLiteral("https://www.d.org/x"), QStringLiteral("d.org")},
                                            {3, QStringLiteral("http://e.com/z"), QStringLiteral("e.com")}}));
  const QString plain = QStringLiteral("  no markers [1](ftp://x) \n");
  const auto [same, none] = cleanCitations(plain);
  QCOMPARE(same, plain);
  QVERIFY(!none);
  const auto [ordered, list] = cleanCitations(QStringLiteral("[5](https://a.ru)[2](https://b.ru)[9](https://c.ru)"));
  QCOMPARE(ordered, QString());
  QCOMPARE(list->size(), 3);
  QCOMPARE(list->at(0).index, 2);
  QCOMPARE(list->at(2).index, 9);
  QCOMPARE(cleanCitations(QStringLiteral("fact [1](https://a.ru).")).first, QStringLiteral("fact ."));
  // Hosts keep their case, as the chips show them; a capital "WWW." is not
  // the "www." that is cut, and hosts differing in case are two domains.
  const auto [cased, casedSources] = cleanCitations(QStringLiteral(
      "[1](https://www.Docs.Example.COM/a) [2](https://me@WWW.News.RU:8080/b) [3](https://docs.example.com/c)"));
  QCOMPARE(casedSources->size(), 3);
  QCOMPARE(casedSources->at(0).domain, QStringLiteral("Docs.Example.COM"));
  QCOMPARE(casedSources->at(1).domain, QStringLiteral("WWW.News.RU"));
  QCOMPARE(casedSources->at(2).domain, QStringLiteral("docs.example.com"));
}

void TextCleanersTest::fileLinks_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("cleaned");
  QTest::newRow("own host with label") << QStringLiteral("Готово.\n\nФайл готов к скачиванию:\n[отчёт.pdf](https://static.zorva.net/f/1.pdf)\n\n\nДальше")
                                       << QStringLiteral("Готово.\n\nДальше");
  QTest::newRow("other host stays") << QStringLiteral("[doc](https://example.com/a.pdf)") << QStringLiteral("[doc](https://example.com/a.pdf)");
  QTest::newRow("own host, no label") << QStringLiteral(" a [f](http://cdn.zorva.io/x) b ") << QStringLiteral("a  b");
  QTest::newRow("nothing to do keeps blanks") << QStringLiteral("  text  ") << QStringLiteral("  text  ");
}

void TextCleanersTest::fileLinks() {
  QFETCH(QString, text);
  QFETCH(QString, cleaned);
  QCOMPARE(cleanFileDownloadLinks(text, {QStringLiteral("zorva"), QStringLiteral("static.zorva.net")}), cleaned);
}

void TextCleanersTest::pipeline_data() {
  QTest::addColumn<QString>("raw");
  QTest::addColumn<QString>("cleaned");
  QTest::addColumn<int>("sources");
  QTest::newRow("status lines") << QStringLiteral("⏳ Генерирую видео...\nГотово") << QStringLiteral("Готово") << -1;
  QTest::newRow("status without dots stays") << QStringLiteral("Генерирую видео\nСоздаю изображение…")
                                             << QStringLiteral("Генерирую видео\nСоздаю изображение…") << -1;
  QTest::newRow("citation before file link")
      << QStringLiteral("См. [1](https://zorva.net/a) и [файл](https://zorva.net/f.zip) 🎉")
      << QStringLiteral("См.  и") << 1;
  QTest::newRow("video becomes link paragraph")
      << QStringLiteral("Вот:<video><source src=\"https://x.ru/v.mp4\"></video>")
      << QStringLiteral("Вот:\n\n[Видео](https://x.ru/v.mp4)\n\n") << -1;
}

void TextCleanersTest::pipeline() {
  QFETCH(QString, raw);
  QFETCH(QString, cleaned);
  QFETCH(int, sources);
  const CleanedText result = cleanMessageText(raw);
  QCOMPARE(result.text, cleaned);
  QCOMPARE(result.citations ? int(result.citations->size()) : -1, sources);
}

// Text made to trap a scan that starts over at every bracket: markers that
// never close, links without a closing parenthesis, video tags without an
// end. None of it is anything to clean, so it comes out as it went in. (That
// four times the traps cost about four times as much is BM_ScanTraps in
// bench_content.)
void TextCleanersTest::scanTrapsComeOutWhole() {
  const int repeat = 8000;
  const QString text = QStringLiteral("[1](https://a.ru ").repeated(repeat) + QStringLiteral("[x](https://zorva ").repeated(repeat) +
                       QStringLiteral("<video><source src=\"a\">").repeated(repeat) + QStringLiteral("**a *b `c ").repeated(repeat);
  clearEmojiCache();
  const CleanedText cleaned = cleanMessageText(text);
  QCOMPARE(cleaned.text, text);
  QVERIFY(!cleaned.citations);
}

// Answers fed in random chunks (splitting surrogate pairs, markers, links,
// labels and video elements anywhere): after every chunk the streaming clean
// equals cleaning the text so far at once, and what it called unchanged is.
void TextCleanersTest::streamingEqualsOneShot() {
  QRandomGenerator rng(102);
  const QStringList answers =
      test::cleanerFixtureAnswers() + test::fixtureAnswers() + QStringList{test::lateCitationAnswer()};
  for (const QString& answer : answers) {
    for (int round = 0; round < 24; ++round) {
      StreamingTextCleaner cleaner;
      QString before;
      for (qsizetype at = 0; at < answer.size();) {
        const qsizetype next = std::min(answer.size(), at + 1 + qsizetype(rng.bounded(round % 3 ? 24 : 3)));
        cleaner.append(QStringView(answer).mid(at, next - at));
        at = next;
        const CleanedText whole = cleanMessageText(answer.left(at));
        QCOMPARE(cleaner.text(), whole.text);
        QCOMPARE(cleaner.citations(), whole.citations);
        QCOMPARE(cleaner.raw(), answer.left(at));
        const qsizetype same = cleaner.unchangedBefore();
        QCOMPARE(QStringView(cleaner.text()).left(same), QStringView(before).left(same));
        QVERIFY(cleaner.settledSize() <= cleaner.text().size());
        before = cleaner.text();
      }
      // The first settled citation and the first settled file link each
      // start the clean over once, and nothing else does.
      QVERIFY2(cleaner.restarts() <= 2, qPrintable(QString::number(cleaner.restarts())));
    }
  }
}

// A video element still open after thousands of characters lets the text
// after it show as it comes, and turns into the link once it closes after all
// (markers and links inside it go with it): equal to the whole clean after
// every chunk, with one start over.
void TextCleanersTest::videoClosingLongAfterItOpened() {
  const QString answer = QStringLiteral("Вот [2](https://b.ru) видео: <video><source src=\"a.mp4\"> ") +
                         QStringLiteral("Слово **жирное** [1](https://a.ru) 😀\n").repeated(120) +
                         QStringLiteral("</video> после [3](https://c.ru)");
  for (const int chunk : {24, 7}) {
    StreamingTextCleaner cleaner;
    for (qsizetype at = 0; at < answer.size(); at += chunk) {
      cleaner.append(QStringView(answer).mid(at, chunk));
      const CleanedText whole = cleanMessageText(answer.left(at + chunk));
      QCOMPARE(cleaner.text(), whole.text);
      QCOMPARE(cleaner.citations(), whole.citations);
    }
    QVERIFY(cleaner.text().contains(QStringLiteral("[Видео](a.mp4)")));
    QCOMPARE(cleaner.restarts(), 2);  // the first citation, then the element closing
  }
}

// Streaming an answer in 24-character chunks goes over each character a
// bounded number of times, however long the answer: what is held back and
// looked at again on every chunk does not grow with the text. The same unit
// of text repeated a few times and many times costs about the same per
// character (held-back text that grows with the answer would multiply it).
// (Their time is BM_StreamCleaner and BM_StreamCleanerOneLine in
// bench_content.)
void TextCleanersTest::streamingStaysLinear_data() {
  QTest::addColumn<QString>("unit");
  QTest::addColumn<int>("few");
  QTest::addColumn<int>("many");
  QTest::addColumn<double>("mostPerCharacter");
  QString answers;
  for (const QString& a : test::cleanerFixtureAnswers()) answers += a + QStringLiteral("\n\n");
  // An unclosed video element is held back until a later one closes: here,
  // up to one round of the answers.
  QTest::newRow("answers") << answers << 40 << 160 << 24.0;
  // A video element opened early and never closed holds the rest of the
  // answer back, but is not matched again from its start on every chunk.
  QTest::newRow("video left open") << QStringLiteral("<video><source src=\"a\"> Слово **жирное** и `код`.\n") << 200
                                   << 1600 << 4.0;
  // One long line with no break is no status line from its first words, so
  // it is not held back (and cleaned again) whole on every chunk.
  QTest::newRow("one long line") << QStringLiteral("Слово **жирное** и `код` в одной длинной строке. ") << 500 << 4000 << 2.0;
}

void TextCleanersTest::streamingStaysLinear() {
  QFETCH(QString, unit);
  QFETCH(int, few);
  QFETCH(int, many);
  QFETCH(double, mostPerCharacter);
  const auto perCharacter = [&](int repeat) {
    const QString text = unit.repeated(repeat);
    StreamingTextCleaner cleaner;
    for (qsizetype at = 0; at < text.size(); at += 24) cleaner.append(QStringView(text).mid(at, 24));
    [&] {
      QCOMPARE(cleaner.text(), cleanMessageText(text).text);
      QVERIFY2(cleaner.restarts() <= 2, qPrintable(QString::number(cleaner.restarts())));
    }();
    return double(cleaner.charactersCleaned()) / double(text.size());
  };
  const double small = perCharacter(few);
  if (QTest::currentTestFailed()) return;
  const double large = perCharacter(many);
  if (QTest::currentTestFailed()) return;
  const QString figures = QStringLiteral("%1 and %2 characters cleaned per character").arg(small).arg(large);
  QVERIFY2(large < small * 1.25, qPrintable(figures));
  QVERIFY2(large < mostPerCharacter, qPrintable(figures));
}

// Every marker citing a site of its own, numbered downwards (a new source
// goes before most of the others): cleaned in one go and streamed in pieces,
// all of them end as the same sources. (That four times the markers cost
// about four times as much is BM_ManyCitations in bench_content.)
void TextCleanersTest::manyCitations() {
  QString many;
  for (int i = 20000; i > 0; --i) many += QStringLiteral("факт [%1](https://site%2.ru/p).\n\n").arg(i % 99 + 1).arg(i);
  const CleanedText cleaned = cleanMessageText(many);
  QVERIFY(cleaned.citations);
  QCOMPARE(cleaned.citations->size(), 20000);
  QVERIFY(!cleaned.text.contains(QStringLiteral("](")));
  MessageContentModel model;
  model.setStreaming(true);
  QString sofar;
  const qsizetype piece = many.size() / 16 + 1;
  for (qsizetype at = 0; at < many.size(); at += piece) {
    sofar += QStringView(many).mid(at, piece);
    model.setText(sofar);
  }
  model.setStreaming(false);
  QCOMPARE(model.citationSources(), cleaned.citations);
  // In order of their numbers; of equal numbers, the one cited first first.
  const auto [text, sources] = cleanCitations(
      QStringLiteral("[2](https://a.ru)[1](https://b.ru)[2](https://c.ru)[1](https://d.ru)[0](https://a.ru/x)"));
  QStringList domains;
  for (const CitationSource& source : *sources) domains << source.domain;
  QCOMPARE(domains.join(u','), QStringLiteral("b.ru,d.ru,a.ru,c.ru"));
}

void TextCleanersTest::searchRecords() {
  // Decoded and constructed items are equal; only "text" is written back.
  const QByteArray json = R"J({"text":"a [2](https://www.x.ru/1)\n\n\n\nb [1](not a url https://) [3](https://y.ru)"})J";
  const auto decoded = json::decodeBytes<WebSearchAnswerItem>(json);
  QCOMPARE(decoded, WebSearchAnswerItem(decoded.text, std::nullopt));
  QVERIFY(!decoded.sources);
  QCOMPARE(*decoded.cleanedText, QStringLiteral("a \n\nb [1](not a url https://)"));
  QCOMPARE(decoded.citationSources->size(), 2);
  QCOMPARE(decoded.citationSources->at(0).domain, QStringLiteral("x.ru"));
  // An address that does not parse still counts, under its whole text.
  const WebSearchAnswerItem odd(QStringLiteral("[4](http://[bad)"), std::nullopt);
  QCOMPARE(odd.citationSources->at(0).domain, QStringLiteral("http://[bad"));
  QCOMPARE(*odd.cleanedText, QString());
  QVERIFY_THROWS_EXCEPTION(json::DecodeError, json::decodeBytes<WebSearchResult>(R"({"title":"t","url":"u"})"));
  QVERIFY(!json::decodeBytes<WebSearchResult>(R"({"title":"t","url":"u","content":"c"})").favicon);
  const auto empty = json::decodeBytes<WebSearchContent>("{}");
  QVERIFY(!empty.hasResults());
  QCOMPARE(empty, WebSearchContent{});
  QCOMPARE(citationDomain(QStringLiteral("https://www.wwwx.www.a.ru/p")), QStringLiteral("wwwx.a.ru"));
}

ZORVA_TEST_MAIN(TextCleanersTest)
#include "tst_text_cleaners.moc"
