#pragma once

#include <QNetworkAccessManager>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class AgentProvisionService;

// The model proxy's list of models (an OpenAI-compatible GET "<proxy>/models"),
// narrowed to the models the app knows. Every failure leaves the caller's list
// as it was: no failure here is the user's to see.
namespace agentmodellist {

// The proxy URL without leading or trailing "/", then "/models"; an invalid
// URL when that does not make an address with a scheme and a host.
QUrl modelsURL(const QString& proxyUrl);

// The ids of the listing's "data" elements that carry a string "id", in order;
// none when the body is not such a listing (a parse failure is logged).
std::optional<QStringList> offeredIds(const QByteArray& body);

// The app's models among `offered`; none when it offers none of them.
std::optional<QSet<QString>> supportedAmong(const QStringList& offered);

// The model to switch to once `available` is known: the default when the
// selected one is no longer offered (even if the default is not offered
// either), none to keep the selection.
std::optional<QString> selectionAfterRefresh(const QSet<QString>& available, const QString& selected);

// GET the listing with the proxy token as bearer; none on any failure. The
// token goes only to an https URL or to this computer.
QCoro::Task<std::optional<QStringList>> fetchOfferedIds(QNetworkAccessManager& network, QString proxyUrl,
                                                        QString proxyToken);

// The whole refresh: the proxy credentials, the listing, the narrowing. None
// when anything failed or nothing known is offered.
QCoro::Task<std::optional<QSet<QString>>> refreshAvailableModels(AgentProvisionService& provisioning,
                                                                 QNetworkAccessManager& network);

}  // namespace agentmodellist

}  // namespace zorva
