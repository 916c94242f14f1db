#pragma once

#include <QNetworkReply>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace zorva {

// A failure of the service call itself: what the service answered, or that
// its answer could not be used. Each kind has the Russian text shown to users.
class APIError : public std::exception {
 public:
  enum class Kind { networkError, decodingError, serverError, invalidURL, unknown, serviceUnavailable };

  static APIError network(const QString& underlyingDescription);
  static APIError decoding(const QString& detail);
  static APIError server(int statusCode, std::optional<QString> body);
  static APIError invalidURL();
  static APIError unknown();
  static APIError serviceUnavailable();

  Kind kind() const { return kind_; }
  int statusCode() const { return statusCode_; }
  // The reply's body text of a server error: absent when it was not UTF-8.
  const std::optional<QString>& body() const { return body_; }
  const QString& detail() const { return detail_; }
  QString message() const;
  const char* what() const noexcept override;

 private:
  explicit APIError(Kind kind) : kind_(kind) {}
  Kind kind_;
  int statusCode_ = 0;
  std::optional<QString> body_;
  QString detail_;
  mutable std::string what_;
};

// A failure to reach the service at all. Callers test the code to tell an
// offline state from a service error; the values follow the URL-loading codes
// the service's other clients use.
class TransportError : public std::exception {
 public:
  enum class Code {
    unknown = -1,
    cancelled = -999,
    badURL = -1000,
    timedOut = -1001,
    unsupportedURL = -1002,
    cannotFindHost = -1003,
    cannotConnectToHost = -1004,
    networkConnectionLost = -1005,
    dnsLookupFailed = -1006,
    httpTooManyRedirects = -1007,
    redirectToNonExistentLocation = -1010,
    badServerResponse = -1011,
    notConnectedToInternet = -1009,
    secureConnectionFailed = -1200,
  };

  TransportError(Code code, QString description) : code_(code), description_(std::move(description)) {}

  Code code() const { return code_; }
  const QString& description() const { return description_; }
  // No connection, lost connection, time-out or a host that cannot be found
  // or reached: the computer is offline or the service is out of reach.
  bool isConnectivityFailure() const;
  const char* what() const noexcept override;

  // The one place where Qt's network errors become these codes. `timedOut`
  // says that the reply was aborted by our own time limit.
  static TransportError fromReply(QNetworkReply::NetworkError error, const QString& description, bool timedOut);
  // Whether a reply's error is a transport failure rather than an HTTP status.
  static bool isTransportFailure(QNetworkReply::NetworkError error);

 private:
  Code code_;
  QString description_;
  mutable std::string what_;
};

}  // namespace zorva
