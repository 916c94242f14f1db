#pragma once

#include "chat/WebSearchRecords.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace zorva::websearch {

// The tabs of a finished search, in the order they are shown.
enum class SearchTab { Answer, Sources, Images };

QString searchTabTitle(SearchTab tab);
QString searchTabIcon(SearchTab tab);
// Only the exact titles name a tab; case names ("sources") do not.
std::optional<SearchTab> searchTabFromTitle(const QString& title);
// The title with its count ("Источники · 12") when the tab's list is non-empty.
QString searchTabLabel(SearchTab tab, const WebSearchContent& content);

// How many items the answer tab's strips show before the arrow tile.
inline constexpr qsizetype sourceStripLimit = 8;
inline constexpr qsizetype imageStripLimit = 6;

// The running search's query line is shown only for something that reads
// like a query: more than 4 characters and at least one space.
bool showsQueryLine(const QString& query);

// The site of an address as cards, rows and badges show it: the host as it
// is written in the address (its case kept), every "www." removed; the
// address unchanged when it does not parse or has no host.
QString displayDomain(const QString& address);

// The icon of a site named by `domain`, from the favicon service at `service`
// (?sz=32&domain=…, the query encoded). Empty when `domain` is not a plain
// host name, so that nothing is requested and the globe shows.
QUrl faviconRequestUrl(const QUrl& service, const QString& domain);
// The favicon service: ZORVA_FAVICON_SERVICE_URL, else the application
// information's "ZorvaFaviconServiceURL", else a public service.
QUrl faviconService();

// An address from a search payload or an answer, when it may be opened:
// parsed strictly, http or https with a host. Empty otherwise.
QUrl openableUrl(const QString& address);

// A favicon address from a payload, when it may be loaded (http or https).
QUrl loadableImageUrl(const std::optional<QString>& address);

// One badge under an answer paragraph without citation markers.
struct DomainBadge {
  QString url;
  std::optional<QString> favicon;
  std::optional<QString> title;
  bool operator==(const DomainBadge&) const = default;
};

// The badges of a paragraph: each source enriched from the n-th result
// (counting from 1) when there is one, else from its own address. Empty when
// the paragraph has citation chips, which take precedence.
QList<DomainBadge> domainBadges(const WebSearchAnswerItem& item,
                                const std::optional<QList<WebSearchResult>>& results);

// Opens web-search addresses in the browser: http and https only; anything
// else does nothing and is logged by scheme only.
class SearchLinkOpener {
 public:
  using Handler = std::function<bool(const QUrl&)>;
  // The desktop's handler through LinkOpener; tests install their own (an
  // empty handler puts the desktop's back).
  static void setHandler(Handler handler);
  static bool open(const QString& address);
};

}  // namespace zorva::websearch
