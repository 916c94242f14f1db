// What the web-search views show and open: tab titles with counts, the query
// rule, the site shown for an address, the favicon request, the badges of an
// answer paragraph and the opener that hands over only web addresses.
#include <QTest>

#include "support/TestSupport.h"
#include "websearch/WebSearchPresentation.h"

using namespace zorva;
using namespace zorva::websearch;

namespace {

// Checks the functions behind the search views without loading a view. Most slots are tables: the
// _data slot adds rows of input and expected value, and its partner runs once per row. The label
// and badge checks take their pages from one numbered fixture, so an expected value follows from a
// page's number. The opener check replaces a static handler with one that records, and clears it
// when the row ends.
QList<WebSearchResult> results(int n) {
  QList<WebSearchResult> list;
  // Numbering starts at 1, as source numbers do: the page at index 1 is "Page 2" on site2.example.
  for (int i = 1; i <= n; ++i)
    list.append({QStringLiteral("Page %1").arg(i), QStringLiteral("https://site%1.example/p").arg(i), QString(),
                 QStringLiteral("https://site%1.example/favicon.ico").arg(i)});
  return list;
}

}  // namespace

// Qt Test runs the private slots as tests. Q_OBJECT in a .cpp file needs the .moc include at the
// end, or the class does not link.
class WebSearchPresentationTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void tabLabels_data() {
    QTest::addColumn<int>("resultCount");  // -1: absent
    QTest::addColumn<int>("imageCount");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("3 results") << 3 << -1 << QStringList{"Ответ", "Источники · 3", "Изображения"};
    QTest::newRow("12 and 7") << 12 << 7 << QStringList{"Ответ", "Источники · 12", "Изображения · 7"};
    QTest::newRow("empty lists") << 0 << 0 << QStringList{"Ответ", "Источники", "Изображения"};
    QTest::newRow("absent lists") << -1 << -1 << QStringList{"Ответ", "Источники", "Изображения"};
  }
  void tabLabels() {
    QFETCH(int, resultCount);
    QFETCH(int, imageCount);
    QFETCH(QStringList, labels);
    WebSearchContent content;
    // A count of -1 leaves the field as constructed, while 0 assigns an empty list. The last two
    // rows expect the same bare titles for both, so a label never reads "· 0".
    if (resultCount >= 0) content.results = results(resultCount);
    // Only the number of images matters to the label, so one image is repeated.
    if (imageCount >= 0) content.images = QList<WebSearchImage>(imageCount, {QStringLiteral("https://i.example/a.png"), {}});
    const QStringList got{searchTabLabel(SearchTab::Answer, content), searchTabLabel(SearchTab::Sources, content),
                          searchTabLabel(SearchTab::Images, content)};
    QCOMPARE(got, labels);
  }

  void tabFromTitle() {
    QCOMPARE(searchTabFromTitle(QStringLiteral("Источники")), std::optional(SearchTab::Sources));
    QCOMPARE(searchTabFromTitle(QStringLiteral("Изображения")), std::optional(SearchTab::Images));
    QCOMPARE(searchTabFromTitle(QStringLiteral("sources")), std::nullopt);
    // A label that carries its count is not a title. Code that goes from a tab back to its value
    // must pass the bare word.
    QCOMPARE(searchTabFromTitle(QStringLiteral("Источники · 3")), std::nullopt);
  }

  void queryLine_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("shown");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one long word") << QStringLiteral("антидизестаблишментарианизм") << false;
    QTest::newRow("two one-letter words") << QStringLiteral("a b") << false;
    // This row and the next fix the limit: "ab c" has four characters and gets no line, "ab cd"
    // has five and does. Length alone is not enough, as the long single word shows.
    QTest::newRow("four with a space") << QStringLiteral("ab c") << false;
    QTest::newRow("five with a space") << QStringLiteral("ab cd") << true;
    QTest::newRow("a real query") << QStringLiteral("погода в Москве") << true;
  }
  void queryLine() {
    QFETCH(QString, query);
    QFETCH(bool, shown);
    QCOMPARE(showsQueryLine(query), shown);
  }

  void displayDomain_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("domain");
    QTest::newRow("www removed") << "https://www.example.com/a?b=c" << "example.com";
    // QUrl lower-cases the host it parses, so the expected spelling can only come from the text of
    // the address itself.
    QTest::newRow("case kept") << "https://Docs.Example.COM/x" << "Docs.Example.COM";
    QTest::newRow("WWW in capitals stays") << "https://WWW.Example.org" << "WWW.Example.org";
    QTest::newRow("user and port") << "http://me@News.example:8080/p" << "News.example";
    // When no host can be found, the whole input comes back unchanged, so the view still has
    // something to show.
    QTest::newRow("not a url") << "просто текст" << "просто текст";
    QTest::newRow("no host") << "mailto:a@b.example" << "mailto:a@b.example";
    QTest::newRow("empty") << "" << "";
  }
  void displayDomain() {
    QFETCH(QString, address);
    QFETCH(QString, domain);
    // The qualifier is needed: inside the class the plain name finds this slot, which hides the
    // function under test.
    QCOMPARE(websearch::displayDomain(address), domain);
  }

  void faviconRequest_data() {
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("request");  // empty: nothing requested, the globe shows
    QTest::newRow("plain host") << "example.com" << "http://127.0.0.1:9/s2/favicons?sz=32&domain=example.com";
    QTest::newRow("case kept") << "Docs.Example.COM" << "http://127.0.0.1:9/s2/favicons?sz=32&domain=Docs.Example.COM";
    // Each refused row holds a character that would end the domain or change the request, such as
    // "&" adding a second sz. The domain is dropped whole rather than escaped.
    QTest::newRow("query smuggled") << "evil.example&sz=999" << "";
    QTest::newRow("space") << "a b.example" << "";
    QTest::newRow("path") << "example.com/x" << "";
    QTest::newRow("port") << "example.com:80" << "";
    QTest::newRow("user") << "me@example.com" << "";
    QTest::newRow("empty") << "" << "";
  }
  void faviconRequest() {
    QFETCH(QString, domain);
    QFETCH(QString, request);
    const QUrl url = faviconRequestUrl(QUrl(QStringLiteral("http://127.0.0.1:9/s2/favicons")), domain);
    // The fully encoded form is compared because it is what goes over the wire. An empty QUrl
    // prints as an empty string, so the same line covers the refused domains.
    QCOMPARE(url.toString(QUrl::FullyEncoded), request);
  }

  // Which badges a paragraph gets: chips win; a source number picks the n-th
  // result only when there is one.
  void badges() {
    // With two results, source number 2 is the last that finds a page and 3 is the first past the
    // end.
    const auto all = results(2);
    WebSearchAnswerItem cited(QStringLiteral("A [1](https://a.example/x) and [2](https://b.example/y)."),
                              QList<WebSearchAnswerItem::WebSearchSource>(5, {QStringLiteral("https://s.example"), 1}));
    // All five sources carry the valid number 1 and could give badges. The numbered links in the
    // text become chips, and those leave no room for badges.
    QVERIFY(domainBadges(cited, all).isEmpty());

    // The numbers cover past the end (3), zero, negative and valid (2). Only 2 finds a page,
    // all[1], whose address, icon and title replace the source's own; the others keep their
    // address alone, in the order given.
    WebSearchAnswerItem plain(QStringLiteral("Plain text."), QList<WebSearchAnswerItem::WebSearchSource>{
                                                                 {QStringLiteral("https://three.example"), 3},
                                                                 {QStringLiteral("https://zero.example"), 0},
                                                                 {QStringLiteral("https://minus.example"), -1},
                                                                 {QStringLiteral("https://two.example"), 2}});
    const QList<DomainBadge> expected{{QStringLiteral("https://three.example"), {}, {}},
                                      {QStringLiteral("https://zero.example"), {}, {}},
                                      {QStringLiteral("https://minus.example"), {}, {}},
                                      {all[1].url, all[1].favicon, all[1].title}};
    QCOMPARE(domainBadges(plain, all), expected);
    // Without a result list even number 2 has nothing to point at, so the badge falls back to the
    // source's own address.
    QCOMPARE(domainBadges(plain, std::nullopt).last(), (DomainBadge{QStringLiteral("https://two.example"), {}, {}}));
  }

  // Only http and https reach the desktop; everything else is refused.
  void opener_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://example.com/page" << true;
    QTest::newRow("http") << "http://example.com" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("smb") << "smb://server/share" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("mailto") << "mailto:a@b.example" << false;
    // The space in the host makes the QUrl invalid, so an accepted scheme at the front is not
    // enough.
    QTest::newRow("not a url") << "http://exa mple.com" << false;
    QTest::newRow("empty") << "" << false;
  }
  void opener() {
    QFETCH(QString, address);
    QFETCH(bool, opened);
    QList<QUrl> calls;
    // The handler stands in for the desktop. Counting its calls shows more than the return value
    // does: a refused address must not reach it at all.
    SearchLinkOpener::setHandler([&](const QUrl& url) {
      calls.append(url);
      return true;
    });
    QCOMPARE(SearchLinkOpener::open(address), opened);
    QCOMPARE(calls.size(), opened ? 1 : 0);
    if (opened) QCOMPARE(calls.first(), QUrl(address));
    // The lambda refers to the local list, so it must not be called once this row has ended.
    SearchLinkOpener::setHandler({});
  }
};

ZORVA_TEST_MAIN(WebSearchPresentationTest)
#include "tst_websearch_presentation.moc"
