/*
 * Asks the model proxy which models it offers and reduces the answer to ids the app's own table
 * holds. refreshAvailableModels drives the chain: credentials first, then fetchOfferedIds, which
 * gets its address from modelsURL and hands the body to offeredIds, and last supportedAmong.
 * Failures along the way become an empty optional, so a caller has one result that means "keep
 * what you have". selectionAfterRefresh stands outside the chain and is applied to the resulting
 * set. Nothing is remembered between calls.
 */
#include "agent/AgentModelList.h"

#include "agent/AgentModelOptions.h"
#include "agent/AgentProvisionService.h"
#include "api/APIError.h"
#include "api/HttpTransfer.h"
#include "platform/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

namespace zorva::agentmodellist {

namespace {

const QString failurePrefix = QStringLiteral("[AgentViewModel] Could not refresh available agent models: ");

// A listing of every model a proxy may hold is a few kilobytes.
constexpr qint64 maxListingBytes = 4 * 1024 * 1024;

}  // namespace

QUrl modelsURL(const QString& proxyUrl) {
  qsizetype start = 0;
  qsizetype end = proxyUrl.size();
  while (start < end && proxyUrl.at(start) == QLatin1Char('/')) ++start;
  while (end > start && proxyUrl.at(end - 1) == QLatin1Char('/')) --end;
  const QUrl url(proxyUrl.mid(start, end - start) + QStringLiteral("/models"), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return {};
  return url;
}

std::optional<QStringList> offeredIds(const QByteArray& body) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError) {
    logLine(failurePrefix + error.errorString());
    return std::nullopt;
  }
  if (!document.isObject()) return std::nullopt;
  const QJsonValue data = document.object().value(QLatin1String("data"));
  if (!data.isArray()) return std::nullopt;
  // An element that is not an object rejects the whole listing, while an object without a string
  // id is only skipped: [{"id":"a"},{"id":7}] gives ["a"]. An empty "data" array gives an empty
  // list, not a failure.
  QStringList ids;
  for (const QJsonValue element : data.toArray()) {
    if (!element.isObject()) return std::nullopt;
    const QJsonValue id = element.toObject().value(QLatin1String("id"));
    if (id.isString()) ids << id.toString();
  }
  return ids;
}

// A returned set is never empty, so a caller that replaces its list with it cannot end up with no
// models. Ids offered twice collapse into one.
std::optional<QSet<QString>> supportedAmong(const QStringList& offered) {
  QSet<QString> known;
  for (const QString& id : offered)
    if (agentmodels::supportedModelIds().contains(id)) known.insert(id);
  if (known.isEmpty()) return std::nullopt;
  return known;
}

std::optional<QString> selectionAfterRefresh(const QSet<QString>& available, const QString& selected) {
  if (available.contains(selected)) return std::nullopt;
  return agentmodels::defaultModelId;
}

// The strings are taken by value because the coroutine suspends and needs its own copies. The
// network manager is only referenced and must outlive the transfer.
QCoro::Task<std::optional<QStringList>> fetchOfferedIds(QNetworkAccessManager& network, QString proxyUrl,
                                                        QString proxyToken) {
  const QUrl url = modelsURL(proxyUrl);
  if (!url.isValid()) co_return std::nullopt;
  // Checked before the request exists, so the token is never put into a header for a refused
  // address.
  if (!mayCarryProxyToken(url)) {
    logLine(QStringLiteral("⚠️ [AgentViewModel] The model proxy is not reached over https; its model list is not asked for (scheme ") +
            logSnippet(url.scheme(), 16) + QLatin1Char(')'));
    co_return std::nullopt;
  }
  QNetworkRequest request(url);
  request.setRawHeader("Authorization", "Bearer " + proxyToken.toUtf8());
  // A redirect would carry the token on to wherever it points.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  TransferLimits limits;
  limits.idle = std::chrono::seconds(60);
  limits.whole = std::chrono::seconds(60);
  limits.maxBytes = maxListingBytes;
  HttpResponse reply;
  try {
    reply = co_await sendHttp(network, request, "GET", {}, limits);
  } catch (const TransportError& e) {
    logLine(failurePrefix + e.description());
    co_return std::nullopt;
  } catch (const APIError&) {
    co_return std::nullopt;  // not an HTTP answer
  }
  // Redirects are not followed, so a 3xx answer ends here as a failure, as does any other status
  // than 200.
  if (reply.status != 200) co_return std::nullopt;
  co_return offeredIds(reply.body);
}

QCoro::Task<std::optional<QSet<QString>>> refreshAvailableModels(AgentProvisionService& provisioning,
                                                                 QNetworkAccessManager& network) {
  AgentProvisionResponse credentials;
  try {
    credentials = co_await provisioning.provision();
  } catch (const AgentProvisionError& e) {
    logLine(failurePrefix + e.message());
    co_return std::nullopt;
  } catch (const APIError& e) {
    logLine(failurePrefix + e.message());
    co_return std::nullopt;
  } catch (const TransportError& e) {
    logLine(failurePrefix + e.description());
    co_return std::nullopt;
  } catch (const std::exception& e) {
    logLine(failurePrefix + QString::fromUtf8(e.what()));
    co_return std::nullopt;
  }
  const std::optional<QStringList> offered =
      co_await fetchOfferedIds(network, credentials.proxyUrl, credentials.proxyToken);
  if (!offered) co_return std::nullopt;
  co_return supportedAmong(*offered);
}

}  // namespace zorva::agentmodellist
