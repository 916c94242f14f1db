#pragma once

#include "chat/ChatRecords.h"
#include "chat/WebSearchRecords.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zorva::streaming {

// Whether the service's tool name denotes a web search.
bool isWebSearchTool(const QString& tool);

// The lists of a web-search tool's result object. Each is none when its key
// is missing or does not hold an array of objects only; elements that lack a
// required field (or hold it with the wrong JSON type) are left out.
std::optional<QList<WebSearchResult>> parseSearchResults(const QJsonObject& content);
std::optional<QList<WebSearchImage>> parseSearchImages(const QJsonObject& content);
std::optional<QList<WebSearchAnswerItem>> parseSearchAnswer(const QJsonObject& content);

// The search part built from a tool's result object; `runningQuery` stands in
// for a missing "query".
WebSearchContent searchContentFrom(const QJsonObject& content, const QString& runningQuery);

// The search parts of one answer. Adding refuses a second search in progress
// (false); finishing replaces every search in progress by the result.
bool addSearchInProgress(QList<MessageContent>& parts, const QString& query);
void setSearchInProgressQuery(QList<MessageContent>& parts, const QString& query);
void finishSearch(QList<MessageContent>& parts, const WebSearchContent& search);

}  // namespace zorva::streaming
