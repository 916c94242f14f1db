/*
 * Turns a search payload into the lists and maps that QML views bind to. A payload is decoded into
 * content_, one changed() signal follows, and the getters then build their lists from content_
 * anew at each read, so nothing derived is stored that could go stale. The selected tab is kept
 * apart from the content and has its own signal. The format helpers use the same map builders, so
 * chips look alike inside the panel and out.
 */
#include "WebSearchBridge.h"

#include "platform/Log.h"
#include "websearch/WebSearchPresentation.h"

#include <QJsonObject>

namespace zorva::ui {

using namespace zorva::websearch;

namespace {

// The position is the number counted from 1, not the place in the list.
QVariantMap resultMap(const WebSearchResult& r, qsizetype position) {
  return {{QStringLiteral("index"), position},
          {QStringLiteral("title"), r.title},
          {QStringLiteral("url"), r.url},
          {QStringLiteral("content"), r.content},
          {QStringLiteral("domain"), displayDomain(r.url)},
          {QStringLiteral("favicon"), loadableImageUrl(r.favicon)}};
}

QVariantMap imageMap(const WebSearchImage& image) {
  return {{QStringLiteral("url"), image.url}, {QStringLiteral("source"), openableUrl(image.url)}};
}

QVariantMap chipMap(const QString& url, const QString& domain) {
  return {{QStringLiteral("url"), url},
          {QStringLiteral("domain"), domain},
          {QStringLiteral("favicon"), faviconRequestUrl(faviconService(), domain)}};
}

}  // namespace

WebSearchPanelModel::WebSearchPanelModel(QObject* parent) : QObject(parent) {}

void WebSearchPanelModel::setPayload(const QVariant& payload) {
  payload_ = payload;
  WebSearchContent content;
  // A payload that is not a map gives an empty object here, which leaves the content at its
  // defaults.
  const QJsonObject object = QJsonObject::fromVariantMap(payload.toMap());
  if (!object.isEmpty()) {
    try {
      // When decoding throws, the assignment does not happen and content stays empty. setContent
      // still runs after it, so the search shown before does not linger.
      content = WebSearchContent::fromJson(json::Object(object));
    } catch (const json::DecodeError&) {
      // A payload that does not decode shows nothing, like an empty one.
      logLine(QStringLiteral("⚠️ [WebSearch] A search payload did not decode"));
    }
  }
  setContent(content);
}

void WebSearchPanelModel::setContent(const WebSearchContent& content) {
  content_ = content;
  Q_EMIT changed();
}

// The order here, answer, sources, images, gives the tab numbers 0 to 2 and must match tabIcons
// and the range in setSelectedTab.
QStringList WebSearchPanelModel::tabLabels() const {
  return {searchTabLabel(SearchTab::Answer, content_), searchTabLabel(SearchTab::Sources, content_),
          searchTabLabel(SearchTab::Images, content_)};
}

QStringList WebSearchPanelModel::tabIcons() const {
  return {searchTabIcon(SearchTab::Answer), searchTabIcon(SearchTab::Sources), searchTabIcon(SearchTab::Images)};
}

void WebSearchPanelModel::setSelectedTab(int tab) {
  if (tab < 0 || tab > 2 || tab == selectedTab_) return;
  selectedTab_ = tab;
  Q_EMIT selectedTabChanged();
}

QVariantList WebSearchPanelModel::results() const {
  QVariantList list;
  if (!content_.results) return list;
  for (qsizetype i = 0; i < content_.results->size(); ++i) list.append(resultMap(content_.results->at(i), i + 1));
  return list;
}

QVariantList WebSearchPanelModel::stripResults() const {
  QVariantList list = results();
  // The size is tested first because resize would also lengthen a short list, filling it with
  // empty values.
  if (list.size() > sourceStripLimit) list.resize(sourceStripLimit);
  return list;
}

bool WebSearchPanelModel::showsSourcesTile() const {
  // Strictly more than the limit: with exactly sourceStripLimit results the strip already shows
  // them all and no tile is needed.
  return content_.results && content_.results->size() > sourceStripLimit;
}

QVariantList WebSearchPanelModel::images() const {
  QVariantList list;
  if (!content_.images) return list;
  for (const WebSearchImage& image : *content_.images) list.append(imageMap(image));
  return list;
}

QVariantList WebSearchPanelModel::stripImages() const {
  QVariantList list = images();
  if (list.size() > imageStripLimit) list.resize(imageStripLimit);
  return list;
}

bool WebSearchPanelModel::showsImagesTile() const {
  return content_.images && content_.images->size() > imageStripLimit;
}

QVariantList WebSearchPanelModel::answer() const {
  QVariantList list;
  if (!content_.answer) return list;
  for (const WebSearchAnswerItem& item : *content_.answer) {
    QVariantList chips;
    if (item.citationSources)
      for (const auto& c : *item.citationSources) chips.append(chipMap(c.url, c.domain));
    QVariantList badges;
    for (const DomainBadge& b : domainBadges(item, content_.results))
      badges.append(QVariantMap{{QStringLiteral("url"), b.url},
                                {QStringLiteral("domain"), displayDomain(b.url)},
                                {QStringLiteral("favicon"), loadableImageUrl(b.favicon)}});
    // The original text stands in only when no cleaned text is set; a cleaned text that is set but
    // empty is shown empty.
    list.append(QVariantMap{{QStringLiteral("text"), item.cleanedText.value_or(item.text)},
                            {QStringLiteral("chips"), chips},
                            {QStringLiteral("badges"), badges}});
  }
  return list;
}

bool WebSearchPanelModel::open(const QString& address) const { return SearchLinkOpener::open(address); }

bool WebSearchFormat::showsQueryLine(const QString& query) { return websearch::showsQueryLine(query); }

QString WebSearchFormat::domain(const QString& address) { return displayDomain(address); }

QUrl WebSearchFormat::citationFavicon(const QString& domain) { return faviconRequestUrl(faviconService(), domain); }

// Chips keep the order of the sources. A key missing from a source reads as an empty string rather
// than dropping its chip.
QVariantList WebSearchFormat::citationChips(const QVariantList& sources) {
  QVariantList chips;
  for (const QVariant& v : sources) chips.append(citationChip(v.toMap()));
  return chips;
}

QVariantMap WebSearchFormat::citationChip(const QVariantMap& source) {
  return chipMap(source.value(QStringLiteral("url")).toString(), source.value(QStringLiteral("domain")).toString());
}

bool WebSearchFormat::open(const QString& address) { return SearchLinkOpener::open(address); }

}  // namespace zorva::ui
