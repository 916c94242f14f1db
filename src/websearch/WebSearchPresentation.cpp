/*
 * Decides how web-search results are labelled, which addresses may be requested or opened, and
 * where a click goes. Addresses pass through openableUrl(), both for payload icons in
 * loadableImageUrl() and for links in SearchLinkOpener::open(). An empty QUrl is the shared sign
 * for "do nothing", so callers test for it instead of handling errors. Icons looked up by site
 * name take another path, from faviconService() through faviconRequestUrl().
 */
#include "websearch/WebSearchPresentation.h"

#include "platform/AppInfo.h"
#include "platform/LinkOpener.h"
#include "platform/Log.h"

#include <QUrlQuery>

namespace zorva::websearch {

QString searchTabTitle(SearchTab tab) {
  switch (tab) {
    case SearchTab::Answer: return QStringLiteral("Ответ");
    case SearchTab::Sources: return QStringLiteral("Источники");
    case SearchTab::Images: return QStringLiteral("Изображения");
  }
  // The switch has no default, so the compiler can warn when a new tab lacks a title; a value
  // outside the enum gives an empty string.
  return {};
}

QString searchTabIcon(SearchTab tab) {
  switch (tab) {
    case SearchTab::Answer: return QStringLiteral("sparkles");
    case SearchTab::Sources: return QStringLiteral("link");
    case SearchTab::Images: return QStringLiteral("photo");
  }
  return {};
}

std::optional<SearchTab> searchTabFromTitle(const QString& title) {
  // A new tab must be added to this list too, or its title will not be recognised.
  for (SearchTab tab : {SearchTab::Answer, SearchTab::Sources, SearchTab::Images})
    if (searchTabTitle(tab) == title) return tab;
  return std::nullopt;
}

QString searchTabLabel(SearchTab tab, const WebSearchContent& content) {
  qsizetype count = 0;
  if (tab == SearchTab::Sources && content.results) count = content.results->size();
  if (tab == SearchTab::Images && content.images) count = content.images->size();
  if (count == 0) return searchTabTitle(tab);
  return searchTabTitle(tab) + QStringLiteral(" · ") + QString::number(count);
}

bool showsQueryLine(const QString& query) {
  return query.size() > 4 && query.contains(QLatin1Char(' '));
}

QString displayDomain(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  // Text such as "example" parses as a valid relative URL without a host, so validity alone is not
  // enough.
  if (!url.isValid() || url.host().isEmpty()) return address;
  return citationDomain(address);
}

QUrl faviconRequestUrl(const QUrl& service, const QString& domain) {
  if (!service.isValid() || domain.isEmpty()) return {};
  // A plain host name: it must survive as the whole authority of a URL.
  const QUrl probe(QStringLiteral("https://") + domain + QLatin1Char('/'), QUrl::StrictMode);
  if (!probe.isValid() || probe.host().compare(domain, Qt::CaseInsensitive) != 0 || probe.port() != -1 ||
      !probe.userInfo().isEmpty())
    return {};
  QUrl url = service;
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("sz"), QStringLiteral("32"));
  query.addQueryItem(QStringLiteral("domain"), domain);
  // Replaces any query the service address already had.
  url.setQuery(query);
  return url;
}

QUrl faviconService() {
  // Worked out once, on first use; later changes to the environment have no effect.
  static const QUrl service = [] {
    QString value = QString::fromUtf8(qgetenv("ZORVA_FAVICON_SERVICE_URL"));
    if (value.isEmpty()) value = AppInfo::main().value(QStringLiteral("ZorvaFaviconServiceURL")).toString();
    const QUrl url(value.isEmpty() ? QStringLiteral("https://www.google.com/s2/favicons") : value, QUrl::StrictMode);
    return url;
  }();
  return service;
}

QUrl openableUrl(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  // The host test turns away "example.com" (a bare path) and "mailto:" addresses; the scheme test
  // below turns away "//example.com", which has a host but no scheme.
  if (!url.isValid() || url.host().isEmpty()) return {};
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
  return url;
}

QUrl loadableImageUrl(const std::optional<QString>& address) {
  if (!address || address->isEmpty()) return {};
  return openableUrl(*address);
}

QList<DomainBadge> domainBadges(const WebSearchAnswerItem& item,
                                const std::optional<QList<WebSearchResult>>& results) {
  QList<DomainBadge> badges;
  if (item.citationSources && !item.citationSources->isEmpty()) return badges;
  if (!item.sources) return badges;
  for (const auto& source : *item.sources) {
    // With three results, index 3 reads at(2), while 0 or 4 falls back to the source's own
    // address.
    if (results && source.index >= 1 && source.index <= results->size()) {
      const WebSearchResult& r = results->at(source.index - 1);
      badges.append({r.url, r.favicon, r.title});
    } else {
      badges.append({source.url, std::nullopt, std::nullopt});
    }
  }
  return badges;
}

namespace {
bool openOnDesktop(const QUrl& url) { return LinkOpener::open(url); }

// Returned by reference so that setHandler() can replace the stored function; being a local
// static, it exists by the first call.
SearchLinkOpener::Handler& handler() {
  static SearchLinkOpener::Handler h = openOnDesktop;
  return h;
}
}  // namespace

void SearchLinkOpener::setHandler(Handler h) { handler() = h ? std::move(h) : Handler(openOnDesktop); }

bool SearchLinkOpener::open(const QString& address) {
  const QUrl url = openableUrl(address);
  if (url.isEmpty()) {
    // The empty result does not say which test failed, so the address is parsed again for its
    // scheme, cut to 32 characters for the log.
    const QUrl parsed(address, QUrl::StrictMode);
    const QString scheme = parsed.scheme().isEmpty() ? QStringLiteral("(none)") : parsed.scheme().toLower().left(32);
    logLine(u"⚠️ [WebSearch] Not opening a link with scheme %1", scheme);
    return false;
  }
  return handler()(url);
}

}  // namespace zorva::websearch
