#pragma once

#include "chat/ChatRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zorva::streaming {

// Where the cleaning of a finished answer looks for the service's own file
// links and builds the favicons of cited sites. Read from the bundled
// application information ("ZorvaFaviconServiceURL", "ZorvaServiceHostWords"
// as a list), with the service's values as defaults.
struct CitationSettings {
  QString faviconServiceURL;
  QStringList ownHostWords;

  static CitationSettings fromAppInfo();
  // The favicon address of a cited domain; the domain is one encoded query value.
  QString faviconURL(const QString& domain) const;
};

// Rewrites the parts of a finished answer once: drops the download links of
// files the message already carries (only when it holds a file part), removes
// the numbered citation markers from every text part and lists the cited
// sites, one per domain in the order of their numbers, in one search part
// placed before the first text part. Returns whether anything changed.
bool cleanInlineCitations(QList<MessageContent>& parts, const CitationSettings& settings);

}  // namespace zorva::streaming
