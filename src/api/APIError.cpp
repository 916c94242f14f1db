/*
 * Builds the two exceptions a service call can end with and the texts they carry. APIError objects
 * come from named factories, as the constructor is private, and each factory fills just the fields
 * its kind uses. TransportError starts from a Qt reply error: awaitReply asks isTransportFailure
 * whether the exchange itself broke, then fromReply picks the code, which isConnectivityFailure
 * can sort into out of reach or not.
 */
#include "api/APIError.h"

namespace zorva {

APIError APIError::network(const QString& underlyingDescription) {
  APIError e(Kind::networkError);
  e.detail_ = underlyingDescription;
  return e;
}

APIError APIError::decoding(const QString& detail) {
  APIError e(Kind::decodingError);
  e.detail_ = detail;
  return e;
}

APIError APIError::server(int statusCode, std::optional<QString> body) {
  APIError e(Kind::serverError);
  e.statusCode_ = statusCode;
  e.body_ = std::move(body);
  return e;
}

APIError APIError::invalidURL() { return APIError(Kind::invalidURL); }
APIError APIError::unknown() { return APIError(Kind::unknown); }
APIError APIError::serviceUnavailable() { return APIError(Kind::serviceUnavailable); }

// Only network errors show their detail to the user; a decoding detail and a server body stay out
// of the text and are read through detail() and body().
QString APIError::message() const {
  switch (kind_) {
    case Kind::networkError:
      return QStringLiteral("Ошибка сети: ") + detail_;
    case Kind::decodingError:
      return QStringLiteral("Не удалось прочитать ответ сервера");
    case Kind::serverError:
      return QStringLiteral("Сервер вернул ошибку (%1)").arg(statusCode_);
    case Kind::invalidURL:
      return QStringLiteral("Некорректный адрес запроса");
    case Kind::unknown:
      return QStringLiteral("Неизвестная ошибка");
    case Kind::serviceUnavailable:
      return QStringLiteral("Сервис временно недоступен. Попробуйте позже.");
  }
  // Reached only by a value outside the enum. With no default in the switch, compilers can warn
  // when a new Kind has no text.
  return {};
}

// The text is kept in the mutable member because c_str() of a temporary would dangle; the pointer
// holds until the next what() call or the object's end.
const char* APIError::what() const noexcept {
  what_ = message().toStdString();
  return what_.c_str();
}

// A cancelled request or a failed TLS handshake falls to the default, so neither is taken for
// being offline.
bool TransportError::isConnectivityFailure() const {
  switch (code_) {
    case Code::notConnectedToInternet:
    case Code::networkConnectionLost:
    case Code::timedOut:
    case Code::cannotFindHost:
    case Code::cannotConnectToHost:
    case Code::dnsLookupFailed:
      return true;
    default:
      return false;
  }
}

const char* TransportError::what() const noexcept {
  // Joined as written: a description quoting an address keeps its "%2F".
  what_ = (description_ + QStringLiteral(" (") + QString::number(static_cast<int>(code_)) + QLatin1Char(')')).toStdString();
  return what_.c_str();
}

// ConnectionRefusedError is 1 and gives true, ContentNotFoundError is 203 and gives false.
// OperationCanceledError is 5, so an aborted reply counts as a transport failure too.
bool TransportError::isTransportFailure(QNetworkReply::NetworkError error) {
  const int e = static_cast<int>(error);
  if (error == QNetworkReply::NoError) return false;
  // 1-199: connection and proxy failures; 301-399: protocol failures.
  // 201-299 and 401-499 are the HTTP statuses Qt reports as errors: not ours.
  return (e >= 1 && e <= 199) || (e >= 301 && e <= 399);
}

TransportError TransportError::fromReply(QNetworkReply::NetworkError error, const QString& description,
                                         bool timedOut) {
  // Tested first because our own time limit ends the reply with abort(), which Qt reports as
  // OperationCanceledError: otherwise an expired limit would come out as cancelled.
  if (timedOut) return {Code::timedOut, QStringLiteral("Превышено время ожидания ответа")};
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
      return {Code::cannotConnectToHost, description};
    case QNetworkReply::RemoteHostClosedError:
      return {Code::networkConnectionLost, description};
    case QNetworkReply::HostNotFoundError:
      return {Code::cannotFindHost, description};
    case QNetworkReply::TimeoutError:
      return {Code::timedOut, description};
    case QNetworkReply::OperationCanceledError:
      return {Code::cancelled, description};
    case QNetworkReply::SslHandshakeFailedError:
      return {Code::secureConnectionFailed, description};
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
      return {Code::notConnectedToInternet, description};
    case QNetworkReply::TooManyRedirectsError:
      return {Code::httpTooManyRedirects, description};
    case QNetworkReply::InsecureRedirectError:
      return {Code::redirectToNonExistentLocation, description};
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
      return {Code::cannotConnectToHost, description};
    case QNetworkReply::ProtocolUnknownError:
      return {Code::unsupportedURL, description};
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolInvalidOperationError:
      return {Code::badServerResponse, description};
    default:
      return {Code::unknown, description};
  }
}

}  // namespace zorva
