// The web-search views loaded offscreen with fixture payloads: tab titles,
// strips capped with their arrow tile, the full lists behind the tiles, an
// empty payload showing nothing, the query line of a running search, the
// citation footer, opening by keyboard, and screenshots in light and dark.
#include <QDesktopServices>
#include <QDir>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "support/WebEngineTestSupport.h"
#include "platform/Appearance.h"
#include "StandInServer.h"
#include <QBuffer>
#include <QImage>
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"
#include "websearch/WebSearchPresentation.h"

// Loads the search views into real windows, feeds them through their properties and checks the
// model values, visible items, opened links and drawn pixels that result. Tests build a window
// through load() or loadResults(), then reach the view and its model through the root object. They
// share one QML engine, one local favicon server and the lists of opened addresses. initTestCase
// has to run first: it starts the server, publishes its address in the environment and installs
// the recording link handler, all before any view is loaded.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ContentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_WebSearchPlugin)

namespace {

using zorva::test::findItem;

// Visible children of a repeater's parent that are of the given QML type.
int visibleOfType(QQuickItem* parent, const char* type) {
  // A type defined in QML has a generated class name, its own name followed by a suffix, so the
  // start of the name is compared. Only direct children count. isVisible() is also false below a
  // hidden parent, so cards in a hidden strip count as zero.
  int n = 0;
  for (QQuickItem* child : parent->childItems())
    if (child->isVisible() && QString::fromLatin1(child->metaObject()->className()).startsWith(QLatin1String(type))) ++n;
  return n;
}

QVariantMap payload(int results, int images, bool withAnswer) {
  QVariantList r;
  for (int i = 1; i <= results; ++i)
    r.append(QVariantMap{{"title", QStringLiteral("Страница номер %1 о погоде и климате").arg(i)},
                         {"url", QStringLiteral("https://www.Site%1.example/page").arg(i)},
                         {"content", i % 2 ? QStringLiteral("Короткий отрывок текста страницы %1.").arg(i) : QString()}});
  QVariantList im;
  // Image addresses stay on the loopback, so loading the thumbnails asks nothing of an outside
  // host.
  for (int i = 1; i <= images; ++i) im.append(QVariantMap{{"url", QStringLiteral("https://127.0.0.1:9/img%1.png").arg(i)}});
  QVariantMap p{{"type", "webSearch"}, {"query", "погода в Москве"}, {"results", r}, {"images", im}};
  // The first paragraph cites by numbered links, the second by a sources list. There 2 lies within
  // the results of the callers that ask for an answer, and 40 lies past them. Without an answer
  // the key is absent, not empty.
  if (withAnswer)
    p.insert("answer", QVariantList{
                           QVariantMap{{"text", "Сегодня **тепло** [1](https://meteo.example/a) и сухо [2](https://Docs.Example.org/b)."}},
                           QVariantMap{{"text", "Завтра *дождь*, подробнее в [прогнозе на неделю](https://meteo.example/week)."},
                                       {"sources", QVariantList{QVariantMap{{"url", "https://other.example"}, {"index", 2}},
                                                                QVariantMap{{"url", "https://far.example"}, {"index", 40}}}}}});
  return p;
}

}  // namespace

class WebSearchViewsTest : public QObject {
  Q_OBJECT
 private:
  QQmlEngine engine_;
  // Filled by the SearchLinkOpener handler and emptied by init() before each test and each data
  // row.
  QList<QUrl> opened_;
  zorva::standin::StandInServer server_;
  // Filled by desktopOpens(), which QDesktopServices calls by name. That slot is public because Qt
  // Test would take a private slot for a test.
  QList<QUrl> desktopOpened_;

 public Q_SLOTS:
  // What the desktop would have been handed.
  void desktopOpens(const QUrl& url) { desktopOpened_.append(url); }

 private:

  // Wraps the body in a Window. The body must give one item the id "view", because the alias
  // refers to it and creation fails without it. The body is put in by the last arg(), so a percent
  // sign in it is left alone. The caller owns the window; on a QML error the result is null and
  // the error is logged, so callers check it first.
  std::unique_ptr<QObject> load(const QString& body, int width = 640, int height = 900) {
    QQmlComponent component(&engine_);
    component.setData(QStringLiteral("import QtQuick\nimport Zorva.Ui\nimport Zorva.WebSearch\n"
                                     "Window { width: %1; height: %2; visible: true; color: ZorvaColor.background\n"
                                     "  property alias view: view\n%3 }\n")
                          .arg(width)
                          .arg(height)
                          .arg(body)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/tst/View.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root) qWarning() << component.errorString();
    return root;
  }
  // The payload is set after creation, so the view first exists without one and must update when
  // it arrives. A null window is passed on for the caller's QVERIFY.
  std::unique_ptr<QObject> loadResults(const QVariantMap& p, int width = 640) {
    auto root = load(QStringLiteral("  WebSearchResultsView { id: view; x: 16; y: 16; width: parent.width - 32 }"), width);
    if (root) root->property("view").value<QObject*>()->setProperty("payload", p);
    return root;
  }
  // The item belongs to the window, so it may be used only while the caller holds root.
  static QQuickItem* view(QObject* root) { return root->property("view").value<QQuickItem*>(); }
  static QObject* model(QObject* root) { return view(root)->property("model").value<QObject*>(); }

 private Q_SLOTS:
  void initTestCase() {
    // The favicon service is the stand-in: a 16-pixel PNG for any domain.
    QVERIFY(server_.listen());
    server_.page("GET", QStringLiteral("/s2/favicons"), [](const zorva::standin::RecordedRequest&) {
      // One solid colour lets chipFaviconReachesService compare a single pixel of the drawn icon
      // exactly.
      QImage icon(16, 16, QImage::Format_ARGB32);
      icon.fill(QColor(QStringLiteral("#3366cc")));
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      icon.save(&buffer, "PNG");
      return zorva::standin::Reply::text(png, 200, "image/png");
    });
    // The server's address is known only once it listens, so this has to follow listen().
    qputenv("ZORVA_FAVICON_SERVICE_URL", server_.origin().toString().toUtf8() + "/s2/favicons");
    QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10));
    engine_.addImportPath(QStringLiteral("qrc:/"));
    // Recording instead of opening keeps the tests from starting a browser. The lambda uses this
    // object, so cleanupTestCase() removes it before the object goes away.
    zorva::websearch::SearchLinkOpener::setHandler([this](const QUrl& url) {
      opened_.append(url);
      return true;
    });
  }
  void cleanupTestCase() { zorva::websearch::SearchLinkOpener::setHandler({}); }
  void init() { opened_.clear(); }

  // Qt Test runs these in the order declared. chipFaviconReachesService counts on that: its domain
  // must not have been shown by a test above it.
  void stripsAndTiles_data();
  void stripsAndTiles();
  void emptyPayloadShowsNothing();
  void answerChipsAndBadges();
  void answerParagraphIsBodyText();
  void keyboardOpensOnlyWebLinks();
  void progressQueryLine_data();
  void progressQueryLine();
  void citationFooter();
  void chipFaviconReachesService();
  void screenshots_data();
  void screenshots();
};

void WebSearchViewsTest::stripsAndTiles_data() {
  QTest::addColumn<int>("results");
  QTest::addColumn<int>("images");
  QTest::addColumn<QString>("sourcesLabel");
  QTest::addColumn<int>("cards");
  QTest::addColumn<bool>("sourcesTile");
  QTest::addColumn<int>("thumbnails");
  QTest::addColumn<bool>("imagesTile");
  // The three rows lie below, at and one above the caps of 8 cards and 6 thumbnails. At the cap
  // there is no tile. With 9 results the strip holds 8 cards and the tile, while the label still
  // counts 9.
  QTest::newRow("3 results") << 3 << 0 << "Источники · 3" << 3 << false << 0 << false;
  QTest::newRow("8 results, 6 images") << 8 << 6 << "Источники · 8" << 8 << false << 6 << false;
  QTest::newRow("9 results, 7 images") << 9 << 7 << "Источники · 9" << 8 << true << 6 << true;
}

void WebSearchViewsTest::stripsAndTiles() {
  QFETCH(int, results);
  QFETCH(int, images);
  QFETCH(QString, sourcesLabel);
  QFETCH(int, cards);
  QFETCH(bool, sourcesTile);
  QFETCH(int, thumbnails);
  QFETCH(bool, imagesTile);
  auto root = loadResults(payload(results, images, false));
  QVERIFY(root);
  QCOMPARE(model(root.get())->property("tabLabels").toStringList().at(1), sourcesLabel);
  QQuickItem* strip = findItem(view(root.get()), QStringLiteral("sourcesStrip"));
  QVERIFY(strip && strip->isVisible());
  QQuickItem* sourcesRow = strip->childItems().first()->childItems().first();  // contentItem → Row
  QCOMPARE(visibleOfType(sourcesRow, "SourceCard"), cards);
  QCOMPARE(findItem(view(root.get()), QStringLiteral("sourcesTile"))->isVisible(), sourcesTile);
  QQuickItem* imagesStrip = findItem(view(root.get()), QStringLiteral("imagesStrip"));
  QCOMPARE(imagesStrip->isVisible(), thumbnails > 0);
  // With no images the strip is hidden, and its children count as invisible with it, so the
  // expected 0 holds whatever the strip contains.
  QCOMPARE(visibleOfType(imagesStrip->childItems().first()->childItems().first(), "SearchImageCard"), thumbnails);
  QCOMPARE(findItem(view(root.get()), QStringLiteral("imagesTile"))->isVisible(), imagesTile);

  // The tiles switch to the full lists: every page as a numbered row, every image.
  if (sourcesTile) {
    // Invoking the signal needs no mouse position and no visible tile, so the images block below
    // works even after this one has switched tabs.
    QMetaObject::invokeMethod(findItem(view(root.get()), QStringLiteral("sourcesTile")), "clicked");
    QCOMPARE(model(root.get())->property("selectedTab").toInt(), 1);
    QQuickItem* list = findItem(view(root.get()), QStringLiteral("sourcesView"));
    QVERIFY(list->isVisible());
    // The full list has no cap: in the last row all 9 results are expected here, and all 7 images
    // in the grid below.
    QCOMPARE(visibleOfType(list, "SearchResultRow"), results);
  }
  if (imagesTile) {
    QMetaObject::invokeMethod(findItem(view(root.get()), QStringLiteral("imagesTile")), "clicked");
    QCOMPARE(model(root.get())->property("selectedTab").toInt(), 2);
    QQuickItem* grid = findItem(view(root.get()), QStringLiteral("imagesView"))->childItems().first();
    QCOMPARE(visibleOfType(grid, "SearchImageCard"), images);
  }
}

void WebSearchViewsTest::emptyPayloadShowsNothing() {
  // Three ways to have nothing: no keys at all, the right keys with empty lists, and a string
  // where a list belongs. The last must be read as no results.
  for (const QVariantMap& p : {QVariantMap{}, payload(0, 0, false), QVariantMap{{"results", "not a list"}}}) {
    auto root = loadResults(p);
    QVERIFY(root);
    QVERIFY(!view(root.get())->isVisible());
    // Hiding is not enough: a parent that sizes itself by implicit height would otherwise keep a
    // gap.
    QCOMPARE(view(root.get())->implicitHeight(), 0.0);
  }
}

void WebSearchViewsTest::answerChipsAndBadges() {
  auto root = loadResults(payload(2, 0, true));
  QVERIFY(root);
  const QVariantList answer = model(root.get())->property("answer").toList();
  QCOMPARE(answer.size(), 2);
  // The cited paragraph: two chips, the markers cut out, no badges.
  const QVariantMap first = answer[0].toMap();
  // Only the link markers are cut. The spaces around them stay, hence the double space and the one
  // before the full stop; the bold marks are left for the text view to style.
  QCOMPARE(first["text"].toString(), QStringLiteral("Сегодня **тепло**  и сухо ."));
  QCOMPARE(first["chips"].toList().size(), 2);
  QVERIFY(first["badges"].toList().isEmpty());
  // The plain one: source 2 from the second result, source 40 from its own address.
  const QVariantList badges = answer[1].toMap()["badges"].toList();
  QCOMPARE(badges.size(), 2);
  QCOMPARE(badges[0].toMap()["domain"].toString(), QStringLiteral("Site2.example"));
  QCOMPARE(badges[1].toMap()["domain"].toString(), QStringLiteral("far.example"));
  QCOMPARE(badges[1].toMap()["favicon"].toUrl(), QUrl());
}

// An answer paragraph is body text: the primary colour at the body size,
// its spans styled, and its links work, through the link opener.
void WebSearchViewsTest::answerParagraphIsBodyText() {
  // An answer with no results or images must be enough to show the view.
  QVariantMap p{{"type", "search"},
                {"answer", QVariantList{QVariantMap{
                               {"text", "**Тепло** и сухо, подробнее в [прогнозе](https://meteo.example/week) "
                                        "или [файле](file:///etc/passwd)."}}}}};
  auto root = loadResults(p);
  QVERIFY(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  // Clicks go to a window position, so the window has to be on screen and laid out first.
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QQuickItem* paragraph = findItem(window->contentItem(), QStringLiteral("paragraph"));
  QVERIFY(paragraph);
  QTextDocument* doc = paragraph->property("textDocument").value<QQuickTextDocument*>()->textDocument();
  const QString shown = QStringLiteral("Тепло и сухо, подробнее в прогнозе или файле.");
  // The document may be filled after the payload is set, so the text is waited for. Later
  // positions are counted in this plain text, where the marks and addresses are gone.
  QTRY_COMPARE(doc->toPlainText(), shown);
  QTextCursor at(doc);
  // A text cursor reports the format of the character before it. One past the start of the word
  // therefore reads its first letter, not the space in front.
  at.setPosition(int(shown.indexOf(QStringLiteral("сухо"))) + 1);
  QCOMPARE(at.charFormat().font().pixelSize(), 13);
  QCOMPARE(at.charFormat().foreground().color(), QColor(Qt::black));  // the light theme's primary text
  at.setPosition(int(shown.indexOf(QStringLiteral("файле"))) + 1);
  QVERIFY(!at.charFormat().isAnchor());  // a file link stays text

  // A click on the link hands its address to the desktop.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "desktopOpens");
  desktopOpened_.clear();
  QRectF r;
  // Gives the cursor rectangle two characters into the link, in the paragraph's own coordinates.
  // The click thus lands inside the word however the line is laid out.
  QMetaObject::invokeMethod(paragraph, "positionToRectangle", Q_RETURN_ARG(QRectF, r),
                            Q_ARG(int, int(shown.indexOf(QStringLiteral("прогнозе"))) + 2));
  const QPoint click = paragraph->mapToScene(r.center()).toPoint();
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, click);
  // Removed before the comparisons, because a failing QCOMPARE leaves the function at once and the
  // handler would stay installed.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QCOMPARE(desktopOpened_, QList<QUrl>{QUrl(QStringLiteral("https://meteo.example/week"))});
  // Links in paragraph text go out through QDesktopServices, not through the SearchLinkOpener
  // handler that the cards use.
  QVERIFY(opened_.isEmpty());
}

// Tab reaches a source card; Return opens its address once. A card of a
// file: or smb: address opens nothing.
void WebSearchViewsTest::keyboardOpensOnlyWebLinks() {
  QVariantMap p = payload(1, 0, false);
  // toList() returns a copy, so the longer list has to be put back into the payload.
  QVariantList r = p["results"].toList();
  r.append(QVariantMap{{"title", "Local"}, {"url", "file:///etc/passwd"}, {"content", ""}});
  r.append(QVariantMap{{"title", "Share"}, {"url", "smb://server/share"}, {"content", ""}});
  p["results"] = r;
  auto root = loadResults(p);
  QVERIFY(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QVERIFY(QTest::qWaitForWindowExposed(window));
  // Key events follow the active focus item, which needs an active window.
  window->requestActivate();
  QQuickItem* focused = nullptr;
  // Other controls may come before the cards in the tab order, so Tab is pressed until a card has
  // the focus. The limit of 12 turns an unreachable card into a failure instead of an endless
  // loop.
  for (int i = 0; i < 12 && !(focused && QString::fromLatin1(focused->metaObject()->className()).startsWith("SourceCard")); ++i) {
    QTest::keyClick(window, Qt::Key_Tab);
    focused = window->activeFocusItem();
  }
  QVERIFY(focused);
  QVERIFY(QString::fromLatin1(focused->metaObject()->className()).startsWith("SourceCard"));
  QTest::keyClick(window, Qt::Key_Return);
  QCOMPARE(opened_, QList<QUrl>{QUrl(QStringLiteral("https://www.Site1.example/page"))});
  // The next two cards hold the file: and smb: addresses. Had either been opened, the list would
  // have grown past the one entry from the first card.
  for (int i = 0; i < 2; ++i) {
    QTest::keyClick(window, Qt::Key_Tab);
    QTest::keyClick(window, Qt::Key_Return);
  }
  QCOMPARE(opened_.size(), 1);
}

void WebSearchViewsTest::progressQueryLine_data() {
  QTest::addColumn<QString>("query");
  QTest::addColumn<bool>("shown");
  QTest::newRow("one word") << "погода" << false;
  QTest::newRow("a b") << "a b" << false;
  QTest::newRow("empty") << "" << false;
  QTest::newRow("query") << "погода в Москве на неделю" << true;
}

void WebSearchViewsTest::progressQueryLine() {
  QFETCH(QString, query);
  QFETCH(bool, shown);
  auto root = load(QStringLiteral("  WebSearchInProgressView { id: view; x: 16; y: 16; width: parent.width - 32 }"));
  QVERIFY(root);
  // The query is set on a view that already exists, so this also shows that the line's visibility
  // follows later changes.
  view(root.get())->setProperty("query", query);
  QCOMPARE(findItem(view(root.get()), QStringLiteral("queryLine"))->isVisible(), shown);
}

void WebSearchViewsTest::citationFooter() {
  auto root = load(QStringLiteral("  CitationFooterView { id: view; x: 16; y: 16; width: 300 }"));
  QVERIFY(root);
  QVariantList sources;
  // The numbers have gaps so that a chip's position and its source number differ: the second chip
  // is source 3. A mix-up of the two would open another address.
  for (int i : {1, 3, 7})
    sources.append(QVariantMap{{"index", i}, {"url", QStringLiteral("https://s%1.example/x").arg(i)}, {"domain", QStringLiteral("s%1.example").arg(i)}});
  sources.append(QVariantMap{{"index", 9}, {"url", "not a url"}, {"domain", "bad domain"}});
  view(root.get())->setProperty("sources", sources);
  QQuickItem* flow = findItem(view(root.get()), QStringLiteral("chips"));
  // The source with the bad address still gets its chip; it only loses its icon and its link.
  QCOMPARE(visibleOfType(flow, "CitationChip"), 4);
  const QVariantList chips = view(root.get())->property("chips").toList();
  QCOMPARE(chips[3].toMap()["favicon"].toUrl(), QUrl());  // the globe, nothing requested
  // The second chip opens source 3; the bad one opens nothing.
  QList<QQuickItem*> chipItems;
  // The flow also holds children that are not chips, such as a Repeater, so chips are picked by
  // type before being indexed.
  for (QQuickItem* c : flow->childItems())
    if (QString::fromLatin1(c->metaObject()->className()).startsWith("CitationChip")) chipItems.append(c);
  QMetaObject::invokeMethod(chipItems[1], "clicked");
  QMetaObject::invokeMethod(chipItems[3], "clicked");
  // The exact list proves both halves: source 3 was opened once, and the click on the bad chip
  // added nothing.
  QCOMPARE(opened_, QList<QUrl>{QUrl(QStringLiteral("https://s3.example/x"))});
}

// The chip's favicon is asked of the service with the domain as a query
// value, its case kept, and shown once it arrives.
void WebSearchViewsTest::chipFaviconReachesService() {
  // The server keeps requests from earlier tests, which would spoil the count below.
  server_.clearRequests();
  auto root = load(QStringLiteral("  CitationFooterView { id: view; x: 16; y: 16; width: 300 }"));
  QVERIFY(root);
  // The domain is given apart from the address and in another case, so the request shows which was
  // used. The second domain tries to add a parameter of its own and must cause no request.
  view(root.get())->setProperty("sources", QVariantList{QVariantMap{{"index", 1}, {"url", "https://chip.example.org/a"},
                                                                   {"domain", "Chip.Example.org"}},
                                                       QVariantMap{{"index", 2}, {"url", "https://x.example"},
                                                                   {"domain", "x.example&sz=999"}}});
  QQuickItem* favicon = findItem(view(root.get()), QStringLiteral("favicon"));
  QVERIFY(favicon);
  QTRY_VERIFY(favicon->isVisible());
  // The icon is drawn with its 2-point corners cut, not square.
  QQuickWindow* window = favicon->window();
  // The grab is in device pixels, so scene positions are multiplied by the pixel ratio. The centre
  // must have the icon's exact colour and the corner must not, which fails both for a missing icon
  // and for a square one. It is retried because the icon may be drawn a frame later.
  QTRY_VERIFY([&] {
    const QImage shot = window->grabWindow();
    const qreal dpr = shot.devicePixelRatio();
    const QPointF corner = favicon->mapToScene(QPointF(0, 0));
    const QPointF centre = favicon->mapToScene(QPointF(favicon->width() / 2, favicon->height() / 2));
    const QColor icon(QStringLiteral("#3366cc"));
    return shot.pixelColor((centre * dpr).toPoint()) == icon && shot.pixelColor((corner * dpr).toPoint()) != icon;
  }());
  QStringList queries;  // earlier tests' chips may still be asking
  for (const auto& r : server_.requestsTo(QStringLiteral("/s2/favicons"))) queries.append(r.rawQuery);
  // A site no earlier test showed: its icon is not in the image cache yet.
  QCOMPARE(queries.count(QStringLiteral("sz=32&domain=Chip.Example.org")), 1);
  // filter() looks for the text anywhere in a query, so an escaped or shortened form of the bad
  // domain would be caught too.
  QVERIFY(queries.filter(QStringLiteral("x.example")).isEmpty());
}

void WebSearchViewsTest::screenshots_data() {
  QTest::addColumn<bool>("dark");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("tab");
  // The row name becomes the file name, so renaming a row renames its picture. Tab 0 is the answer
  // and 1 the sources.
  QTest::newRow("light") << false << 640 << 0;
  QTest::newRow("dark") << true << 640 << 0;
  QTest::newRow("sources-light") << false << 640 << 1;
  QTest::newRow("sources-dark") << true << 640 << 1;
  QTest::newRow("narrow") << false << 380 << 0;
}

void WebSearchViewsTest::screenshots() {
  QFETCH(bool, dark);
  QFETCH(int, width);
  QFETCH(int, tab);
  // Set before loading, so the window is built in the wanted scheme from its first frame.
  zorva::Appearance::shared().setForcedScheme(dark ? zorva::Appearance::Scheme::Dark : zorva::Appearance::Scheme::Light);
  auto root = load(QStringLiteral(
                       "  Column { x: 16; y: 16; width: parent.width - 32; spacing: 16\n"
                       "    WebSearchInProgressView { width: parent.width; query: \"погода в Москве на неделю\" }\n"
                       "    WebSearchResultsView { id: view; width: parent.width }\n"
                       "    CitationFooterView { width: parent.width; sources: [{index: 1, url: \"https://a.example\", domain: \"a.example\"},"
                       " {index: 2, url: \"https://b.example\", domain: \"Docs.Example.org\"}] } }"),
                   width, 1000);
  QVERIFY(root);
  // Nine results and seven images are one over each cap, so the arrow tiles appear in the pictures
  // of the answer tab.
  view(root.get())->setProperty("payload", payload(9, 7, true));
  model(root.get())->setProperty("selectedTab", tab);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QVERIFY(zorva::test::settleForScreenshot(window));
  const QImage shot = window->grabWindow();
  // QImage::save() does not create directories.
  QDir().mkpath(zorva::test::screenshotDir());
  // The picture is saved for people to look at and is compared with nothing. This test fails only
  // when loading, settling or saving fails.
  QVERIFY(shot.save((zorva::test::screenshotDir() + QStringLiteral("/websearch-%1.png")).arg(QString::fromLatin1(QTest::currentDataTag()))));
  // The scheme is shared by the whole process, so it is handed back to the system once the picture
  // is taken.
  zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::System);
}

ZORVA_WEBENGINE_TEST_MAIN(WebSearchViewsTest)
#include "tst_websearch_views.moc"
