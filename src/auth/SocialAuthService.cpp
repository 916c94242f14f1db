/*
 * Runs the browser sign-ins for Google, VK, Yandex and Apple and turns each callback URL into a
 * code, a token or an authorization. Each sign-in draws a fresh state, builds the provider's URL,
 * waits for a web session in runSession and passes the callback to the matching read function,
 * which compares the state before it returns a result. The latest session is kept in current_, so
 * starting another sign-in cancels the one before it, and cancel() reaches whichever provider is
 * open. Callers receive the outcome as a return value or an exception; exchanging it with the
 * app's own service happens elsewhere.
 */
#include "auth/SocialAuthService.h"

#include "api/APIClient.h"
#include "platform/AppInfo.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QUrlQuery>
#include <QUuid>

namespace zorva {

namespace {

// An empty entry counts as a missing one, so the app's settings can replace a default but cannot
// blank it out.
QString configText(const AppInfo& info, const QString& key, const QString& fallback) {
  const QString v = info.text(key);
  return v.isEmpty() ? fallback : v;
}

// Percent-decoding that refuses malformed escapes and bytes that are not
// UTF-8: the value is then taken as written.
QString percentDecodeStrict(const QString& text) {
  // Matches a "%" that is not followed by two hexadecimal digits. The check is needed because
  // fromPercentEncoding does not report malformed input. "a%20b" passes and becomes "a b", while
  // "50%zz" is returned untouched. A "+" also stays a "+", since this is not form decoding.
  static const QRegularExpression badEscape(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
  if (badEscape.match(text).hasMatch()) return text;
  const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The result is stored as a QString on purpose: decode() returns a lazy object, and the
  // conversion to QString does the work. Only after that does hasError() say anything about these
  // bytes. For "%FF" the byte is not valid UTF-8, so the original text "%FF" is returned.
  const QString decoded = decoder.decode(bytes);
  if (decoder.hasError()) return text;
  return decoded;
}

// An unset value means the piece had no "=", while an empty one means that nothing followed it.
struct RawItem {
  QString name;
  std::optional<QString> value;
};

// Query items the way a URL-components reader lists them: split at "&", the
// first "=" separates name and value, a piece without "=" has no value.
QList<RawItem> rawQueryItems(const QString& query) {
  QList<RawItem> items;
  if (query.isEmpty()) return items;
  for (const QString& piece : query.split(QLatin1Char('&'))) {
    // Only the first "=" splits, so "a&b=1&c=x=y" gives a without a value, b with "1" and c with
    // "x=y". The split comes before decoding, so an encoded "%3D" or "%26" inside a value cannot
    // act as a separator.
    const qsizetype eq = piece.indexOf(QLatin1Char('='));
    if (eq < 0) {
      items.append({percentDecodeStrict(piece), std::nullopt});
    } else {
      items.append({percentDecodeStrict(piece.left(eq)), percentDecodeStrict(piece.mid(eq + 1))});
    }
  }
  return items;
}

// The first item of that name wins when there are duplicates. An unset result can mean either that
// the name is absent or that it came without "="; the optional out-parameter tells these apart.
std::optional<QString> firstItem(const QList<RawItem>& items, const QString& name, bool* present = nullptr) {
  for (const RawItem& item : items) {
    if (item.name != name) continue;
    if (present) *present = true;
    return item.value;
  }
  if (present) *present = false;
  return std::nullopt;
}

QString base64UrlState(const RandomByteSource& random) {
  // Sixteen bytes encode to 22 characters once the two padding signs are dropped. The URL variant
  // of Base64 uses "-" and "_" in place of "+" and "/", so the state travels in a query without
  // needing escapes.
  QByteArray bytes(16, '\0');
  // A failed draw is never used: the loop asks again until the source reports success, and the
  // zero-filled buffer is not encoded before that.
  while (!random(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()))) {
  }
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool stateMatches(const std::optional<QString>& got, const QString& expected) {
  // A missing state never matches, and neither does an empty expected one. Without the second
  // test, a callback with "state=" would pass whenever no state had been set up.
  return got && !expected.isEmpty() && *got == expected;
}

std::optional<QUrl> withQuery(const QUrl& endpoint, const QList<QPair<QString, QString>>& items) {
  // An unusable endpoint gives no URL at all, so each sign-in can stop before it opens a session.
  if (!endpoint.isValid() || endpoint.scheme().isEmpty() || endpoint.host().isEmpty()) return std::nullopt;
  QUrl url = endpoint;
  // Names and values are percent-encoded before they reach QUrlQuery, which would leave a plain
  // "+" as it is, and a receiver may read that as a space. Encoded first, "+" travels as "%2B" and
  // "openid email profile" as "openid%20email%20profile". The output is pure ASCII, so the Latin-1
  // conversion loses nothing.
  QUrlQuery query;
  for (const auto& [name, value] : items)
    query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                       QString::fromLatin1(QUrl::toPercentEncoding(value)));
  // Replaces any query the endpoint already had. Strict mode makes the URL invalid instead of
  // silently repairing bad input, which the next check turns into an empty result.
  url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

// Lists the names only, in QMap's sorted order, for log lines. The values can hold tokens and must
// stay out of the log.
QString paramNames(const QMap<QString, QString>& params) { return params.keys().join(QStringLiteral(", ")); }

// The Apple user id is the token's subject; the service verifies the token,
// here it is only read.
QString subjectOfIdentityToken(const QString& token) {
  // A signed token has the form header.payload.signature, and the claims are in the second part.
  // With fewer than two parts there is no subject to read.
  const QStringList parts = token.split(QLatin1Char('.'));
  if (parts.size() < 2) return {};
  const QByteArray payload =
      QByteArray::fromBase64(parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  const QJsonDocument doc = QJsonDocument::fromJson(payload);
  // A payload that is not a JSON object, or one without a text "sub", gives an empty string and no
  // error.
  return doc.isObject() ? doc.object().value(QStringLiteral("sub")).toString() : QString();
}

}  // namespace

// ---- configuration ---------------------------------------------------------

QString SocialAuthConfig::googleRedirectScheme() const {
  // Google expects the client id with its dot-separated parts reversed as the app's scheme:
  // "123-abc.apps.googleusercontent.com" becomes "com.googleusercontent.apps.123-abc".
  QStringList pieces = googleClientId.split(QLatin1Char('.'));
  std::reverse(pieces.begin(), pieces.end());
  return pieces.join(QLatin1Char('.'));
}

// There is a single slash after the colon because this address has a path but no host. The scheme
// part must equal the one signInWithGoogle waits for, which is why both come from
// googleRedirectScheme().
QString SocialAuthConfig::googleRedirectURI() const { return googleRedirectScheme() + QStringLiteral(":/oauth2callback"); }
// VK, Yandex and Apple return to an address on the service, not to an app scheme as Google does.
// These addresses therefore change with serviceBaseURL.
QString SocialAuthConfig::vkRedirectURI() const { return serviceBaseURL + QStringLiteral("/auth/vk/mobile-callback"); }
QString SocialAuthConfig::yandexRedirectURI() const {
  return serviceBaseURL + QStringLiteral("/auth/yandex/mobile-callback");
}
QString SocialAuthConfig::appleRedirectURI() const {
  return serviceBaseURL + QStringLiteral("/auth/apple/mobile-callback");
}

// Values are settled in three layers: the defaults of the struct, then non-empty entries from the
// app's settings, then the environment variable below. Each later layer wins.
SocialAuthConfig SocialAuthConfig::fromAppInfo(const AppInfo& info, const QString& serviceBaseURL) {
  SocialAuthConfig c;
  c.serviceBaseURL = serviceBaseURL;
  c.googleClientId = configText(info, QStringLiteral("GoogleClientID"), c.googleClientId);
  c.vkAppId = configText(info, QStringLiteral("VKAppID"), c.vkAppId);
  c.yandexClientId = configText(info, QStringLiteral("YandexClientID"), c.yandexClientId);
  c.appleServicesId = configText(info, QStringLiteral("AppleServicesID"), c.appleServicesId);
  c.googleAuthorizationEndpoint =
      QUrl(configText(info, QStringLiteral("GoogleAuthorizationURL"), c.googleAuthorizationEndpoint.toString()));
  c.vkAuthorizationEndpoint =
      QUrl(configText(info, QStringLiteral("VKAuthorizationURL"), c.vkAuthorizationEndpoint.toString()));
  c.yandexAuthorizationEndpoint =
      QUrl(configText(info, QStringLiteral("YandexAuthorizationURL"), c.yandexAuthorizationEndpoint.toString()));
  c.appleAuthorizationEndpoint =
      QUrl(configText(info, QStringLiteral("AppleAuthorizationURL"), c.appleAuthorizationEndpoint.toString()));
  const QString providers = qEnvironmentVariable("ZORVA_AUTH_PROVIDER_URL");
  // One base address moves all four authorization endpoints together and overrides the settings
  // read above. Client ids and redirect addresses are unaffected.
  if (!providers.isEmpty()) {
    c.googleAuthorizationEndpoint = QUrl(providers + QStringLiteral("/google/o/oauth2/v2/auth"));
    c.vkAuthorizationEndpoint = QUrl(providers + QStringLiteral("/vk/auth"));
    c.yandexAuthorizationEndpoint = QUrl(providers + QStringLiteral("/yandex/authorize"));
    c.appleAuthorizationEndpoint = QUrl(providers + QStringLiteral("/apple/auth/authorize"));
  }
  return c;
}

SocialAuthConfig SocialAuthConfig::standard() { return fromAppInfo(AppInfo::main(), APIClient::shared().baseURL()); }

const char* SocialAuthError::what() const noexcept {
  // Indexed by the numeric value of the kind, so the names must stay in the order in which Kind
  // declares its values. A kind added there needs a name here, or the index runs past the end of
  // the table.
  static const char* names[] = {"noToken", "sessionStartFailed", "cancelled", "invalidURL", "notConfigured",
                                "stateMismatch"};
  // The text is kept in the exception object because the caller receives a bare pointer. That
  // pointer is valid until the object is destroyed or what() is called on it again.
  what_ = std::string("SocialAuthError.") + names[static_cast<int>(kind_)];
  return what_.c_str();
}

// ---- the service ---------------------------------------------------------------

SocialAuthService& SocialAuthService::shared() {
  // Allocated on first use and never deleted, so no QObject destructor runs during static
  // destruction, after the application object may be gone.
  static SocialAuthService* service = [] {
    auto* s = new SocialAuthService(SocialAuthConfig::standard());
    // The first call may come from a worker thread, and a QObject belongs to the thread that
    // creates it. The move has to happen here, because an object can only be pushed away from its
    // current thread.
    if (QCoreApplication::instance()) s->moveToThread(QCoreApplication::instance()->thread());
    return s;
  }();
  return *service;
}

SocialAuthService::SocialAuthService(SocialAuthConfig config, WebAuthBackendFactory backend, RandomByteSource random,
                                     QObject* parent)
    : QObject(parent), config_(std::move(config)), backend_(std::move(backend)), random_(std::move(random)) {}

// Drawn anew for each sign-in, so a callback left over from an earlier attempt fails the
// comparison.
QString SocialAuthService::newState() const { return base64UrlState(random_); }

// Asks for an authorization code, which readGoogleCallback later looks up as "code". The response
// type and the parameter read there have to change together.
std::optional<QUrl> SocialAuthService::googleAuthorizationURL(const QString& state) const {
  return withQuery(config_.googleAuthorizationEndpoint, {{QStringLiteral("client_id"), config_.googleClientId},
                                                         {QStringLiteral("redirect_uri"), config_.googleRedirectURI()},
                                                         {QStringLiteral("response_type"), QStringLiteral("code")},
                                                         {QStringLiteral("scope"), QStringLiteral("openid email profile")},
                                                         {QStringLiteral("state"), state}});
}

// The uuid is sent next to the state and has to come back unchanged; readVKCallback checks both.
std::optional<QUrl> SocialAuthService::vkAuthorizationURL(const QString& uuid, const QString& state) const {
  return withQuery(config_.vkAuthorizationEndpoint, {{QStringLiteral("app_id"), config_.vkAppId},
                                                     {QStringLiteral("response_type"), QStringLiteral("silent_token")},
                                                     {QStringLiteral("redirect_uri"), config_.vkRedirectURI()},
                                                     {QStringLiteral("uuid"), uuid},
                                                     {QStringLiteral("state"), state}});
}

// Response type "token" asks for the access token itself, so the Yandex callback carries a token
// where Google's carries a code.
std::optional<QUrl> SocialAuthService::yandexAuthorizationURL(const QString& state) const {
  return withQuery(config_.yandexAuthorizationEndpoint, {{QStringLiteral("response_type"), QStringLiteral("token")},
                                                         {QStringLiteral("client_id"), config_.yandexClientId},
                                                         {QStringLiteral("redirect_uri"), config_.yandexRedirectURI()},
                                                         {QStringLiteral("state"), state}});
}

// Asking for name or email obliges Apple to answer by form post, so the result goes to the
// redirect address on the service first. The nonce is sent exactly as passed in and must already
// be hashed.
std::optional<QUrl> SocialAuthService::appleAuthorizationURL(const QString& state, const QString& hashedNonce) const {
  return withQuery(config_.appleAuthorizationEndpoint,
                   {{QStringLiteral("client_id"), config_.appleServicesId},
                    {QStringLiteral("redirect_uri"), config_.appleRedirectURI()},
                    {QStringLiteral("response_type"), QStringLiteral("code id_token")},
                    {QStringLiteral("scope"), QStringLiteral("email name")},
                    {QStringLiteral("response_mode"), QStringLiteral("form_post")},
                    {QStringLiteral("state"), state},
                    {QStringLiteral("nonce"), hashedNonce}});
}

QMap<QString, QString> SocialAuthService::parseURLFragment(const QString& text) {
  QMap<QString, QString> params;
  for (const QString& piece : text.split(QLatin1Char('&'))) {
    const QStringList parts = piece.split(QLatin1Char('='));
    // Requires exactly one "=": "a=" is kept with an empty value, while "a" and "a=b=c" are
    // skipped. Empty input therefore gives an empty map.
    if (parts.size() != 2) continue;
    // Only the value is decoded. A repeated name overwrites the earlier one, so the last wins
    // here, whereas firstItem takes the first.
    params.insert(parts.at(0), percentDecodeStrict(parts.at(1)));
  }
  return params;
}

QString SocialAuthService::withoutQueryAndFragment(const QUrl& url) {
  // Used for log lines, since the state, codes and tokens travel in the removed parts:
  // "app:/done?code=1#x" is logged as "app:/done".
  return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QCoro::Task<QUrl> SocialAuthService::runSession(QUrl url, QString scheme) {
  // Only one session is current at a time, so a new sign-in cancels the one before it, whichever
  // provider that was for.
  if (current_) current_->cancel();
  // The session is held until its completion has run.
  auto* session = new WebAuthSession(backend_, this);
  current_ = session;
  // The session is a child of this service and could be destroyed while the coroutine is
  // suspended. The guarded pointer turns null in that case, so nothing is deleted twice.
  QPointer<WebAuthSession> guard(session);
  try {
    QUrl callback = co_await session->run(url, scheme);
    // Deletion is left to the event loop because this coroutine may have been resumed from inside
    // one of the session's own calls. The failure path below does the same before passing the
    // exception on.
    if (guard) guard->deleteLater();
    co_return callback;
  } catch (...) {
    if (guard) guard->deleteLater();
    throw;
  }
}

void SocialAuthService::cancel() {
  // Does nothing when no session is current.
  if (current_) current_->cancel();
}

// ---- Google ----------------------------------------------------------------

QString SocialAuthService::readGoogleCallback(const QUrl& callback, const QString& expectedState) {
  // Uses the item list, not the map the other providers use, so a value may itself contain "=".
  // The query is taken fully encoded, which keeps escaped separators intact until after the split.
  const QList<RawItem> items = rawQueryItems(callback.query(QUrl::FullyEncoded));
  // The state is checked before the code is looked at, so a callback from another attempt ends as
  // stateMismatch even if it carries a code.
  if (!stateMatches(firstItem(items, QStringLiteral("state")), expectedState)) {
    logLine(QStringLiteral("❌ [SocialAuth] Google macOS: callback state does not match this sign-in"));
    throw SocialAuthError(SocialAuthError::Kind::stateMismatch);
  }
  const std::optional<QString> code = firstItem(items, QStringLiteral("code"));
  // Reached when "code" is absent or has no "=", for instance when the provider returned an error
  // in its place.
  if (!code) {
    logLine(QStringLiteral("❌ [SocialAuth] Google macOS: no code in callback"));
    throw SocialAuthError(SocialAuthError::Kind::noToken);
  }
  return *code;
}

QCoro::Task<QString> SocialAuthService::signInWithGoogle() {
  const QString state = newState();
  const auto url = googleAuthorizationURL(state);
  if (!url) throw SocialAuthError(SocialAuthError::Kind::notConfigured);
  QUrl callback;
  try {
    // Waits on Google's own scheme and not on callbackScheme, which is why this sign-in does not
    // go through openProviderSession.
    callback = co_await runSession(*url, config_.googleRedirectScheme());
  } catch (const WebAuthError& e) {
    if (e.kind() == WebAuthError::Kind::startFailed) {
      logLine(QStringLiteral("❌ [SocialAuth] Google macOS: session.start() failed"));
      throw SocialAuthError(SocialAuthError::Kind::sessionStartFailed);
    }
    // A cancel is logged and then reported as the sign-in's own kind. Any other session error
    // leaves as the original WebAuthError, so callers must be ready for both exception types.
    logLine(u"❌ [SocialAuth] Google macOS error: %1", e.description());
    if (e.kind() == WebAuthError::Kind::cancelled) throw SocialAuthError(SocialAuthError::Kind::cancelled);
    throw;
  }
  if (callback.isEmpty()) {
    logLine(QStringLiteral("❌ [SocialAuth] Google macOS: no callback URL"));
    throw SocialAuthError(SocialAuthError::Kind::noToken);
  }
  co_return readGoogleCallback(callback, state);
}

// The session of a provider that returns to the app's own scheme: a failed
// start or a cancel becomes the sign-in's own error, an empty callback no token.
QCoro::Task<QUrl> SocialAuthService::openProviderSession(const QUrl& url, const QString& provider) {
  // The URL and provider name arrive by reference and are used after the suspension, so they must
  // outlive this coroutine. The callers keep both as locals in their own frames while they wait.
  QUrl callback;
  try {
    const QString scheme = config_.callbackScheme;
    callback = co_await runSession(url, scheme);
  } catch (const WebAuthError& e) {
    // These two outcomes are translated without a log line. Whatever remains is logged with the
    // provider's name and rethrown as it is.
    if (e.kind() == WebAuthError::Kind::startFailed) throw SocialAuthError(SocialAuthError::Kind::sessionStartFailed);
    if (e.kind() == WebAuthError::Kind::cancelled) throw SocialAuthError(SocialAuthError::Kind::cancelled);
    logLine(u"❌ [SocialAuth] %1 session error: %2", provider, logSnippet(e.description()));
    throw;
  }
  if (callback.isEmpty()) {
    logLine(u"❌ [SocialAuth] %1: no callback URL", provider);
    throw SocialAuthError(SocialAuthError::Kind::noToken);
  }
  co_return callback;
}

// ---- VK ---------------------------------------------------------------------

SocialAuthService::VKAuthResult SocialAuthService::readVKCallback(const QUrl& callback, const QString& expectedUuid,
                                                                  const QString& expectedState) {
  logLine(u"🔷 [SocialAuth] VK callback: %1", withoutQueryAndFragment(callback));
  // Only the query is read for VK; values that arrive in a fragment alone end here as noToken.
  if (!callback.hasQuery()) {
    logLine(u"❌ [SocialAuth] VK callback URL has no query: %1", callback.adjusted(QUrl::RemoveFragment).toString());
    throw SocialAuthError(SocialAuthError::Kind::noToken);
  }
  const QMap<QString, QString> params = parseURLFragment(callback.query(QUrl::FullyEncoded));
  // Turns an absent state into an unset optional. It is tested before anything else in the query,
  // so a callback without a state is a mismatch even when the token is missing too.
  if (!stateMatches(params.contains(QStringLiteral("state")) ? std::optional(params.value(QStringLiteral("state")))
                                                             : std::nullopt,
                    expectedState)) {
    logLine(QStringLiteral("❌ [SocialAuth] VK callback state does not match this sign-in"));
    throw SocialAuthError(SocialAuthError::Kind::stateMismatch);
  }
  if (params.contains(QStringLiteral("silentToken")) && params.contains(QStringLiteral("uuid"))) {
    // The comparison is case-sensitive, so the uuid must return exactly as it was sent, in upper
    // case.
    if (params.value(QStringLiteral("uuid")) != expectedUuid) {
      logLine(QStringLiteral("❌ [SocialAuth] VK callback uuid does not match this sign-in"));
      throw SocialAuthError(SocialAuthError::Kind::stateMismatch);
    }
    VKAuthResult result;
    result.silentToken = params.value(QStringLiteral("silentToken"));
    result.uuid = params.value(QStringLiteral("uuid"));
    // The names stay unset unless the callback has them, which keeps "not sent" distinct from an
    // empty name.
    if (params.contains(QStringLiteral("firstName"))) result.firstName = params.value(QStringLiteral("firstName"));
    if (params.contains(QStringLiteral("lastName"))) result.lastName = params.value(QStringLiteral("lastName"));
    return result;
  }
  logLine(u"❌ [SocialAuth] VK callback missing silentToken/uuid. Params: %1", paramNames(params));
  throw SocialAuthError(SocialAuthError::Kind::noToken);
}

QCoro::Task<SocialAuthService::VKAuthResult> SocialAuthService::signInWithVK() {
  // Kept for the whole sign-in, like the state: both go into the URL and both are compared when
  // the callback arrives.
  const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  const QString state = newState();
  const auto url = vkAuthorizationURL(uuid, state);
  if (!url) throw SocialAuthError(SocialAuthError::Kind::invalidURL);
  // The address only: its query carries the sign-in's state and uuid.
  logLine(u"🔷 [SocialAuth] VK ID: opening %1", withoutQueryAndFragment(*url));
  const QUrl authorization = *url;
  const QString provider = QStringLiteral("VK");
  const QUrl callback = co_await openProviderSession(authorization, provider);
  co_return readVKCallback(callback, uuid, state);
}

// ---- Yandex -----------------------------------------------------------------

QString SocialAuthService::readYandexCallback(const QUrl& callback, const QString& expectedState) {
  logLine(u"🟡 [SocialAuth] Yandex callback: %1", withoutQueryAndFragment(callback));
  QString part;
  // The query takes precedence, and the fragment is read only when there is no query at all. If
  // both exist, values in the fragment are ignored.
  if (callback.hasQuery()) {
    part = callback.query(QUrl::FullyEncoded);
  } else if (callback.hasFragment()) {
    part = callback.fragment(QUrl::FullyEncoded);
  } else {
    logLine(u"❌ [SocialAuth] Yandex callback URL has no query or fragment: %1", withoutQueryAndFragment(callback));
    throw SocialAuthError(SocialAuthError::Kind::noToken);
  }
  const QMap<QString, QString> params = parseURLFragment(part);
  // Checked ahead of the error parameter, so an error reply without the right state is reported as
  // stateMismatch and not as noToken.
  if (!stateMatches(params.contains(QStringLiteral("state")) ? std::optional(params.value(QStringLiteral("state")))
                                                             : std::nullopt,
                    expectedState)) {
    logLine(QStringLiteral("❌ [SocialAuth] Yandex callback state does not match this sign-in"));
    throw SocialAuthError(SocialAuthError::Kind::stateMismatch);
  }
  if (params.contains(QStringLiteral("error"))) {
    logLine(u"❌ [SocialAuth] Yandex OAuth error: %1 — %2", params.value(QStringLiteral("error")),
            params.value(QStringLiteral("error_description"), QStringLiteral("no description")));
    throw SocialAuthError(SocialAuthError::Kind::noToken);
  }
  // Returned even when empty, since only the presence of the name is tested.
  if (params.contains(QStringLiteral("access_token"))) return params.value(QStringLiteral("access_token"));
  logLine(u"❌ [SocialAuth] Yandex callback missing access_token. Params: %1", paramNames(params));
  throw SocialAuthError(SocialAuthError::Kind::noToken);
}

QCoro::Task<QString> SocialAuthService::signInWithYandex() {
  const QString state = newState();
  const auto url = yandexAuthorizationURL(state);
  if (!url) throw SocialAuthError(SocialAuthError::Kind::invalidURL);
  logLine(u"🟡 [SocialAuth] Yandex: opening %1", withoutQueryAndFragment(*url));
  const QUrl authorization = *url;
  const QString provider = QStringLiteral("Yandex");
  const QUrl callback = co_await openProviderSession(authorization, provider);
  co_return readYandexCallback(callback, state);
}

// ---- Apple ------------------------------------------------------------------

SocialAuthService::AppleAuthorization SocialAuthService::readAppleCallback(const QUrl& callback,
                                                                           const QString& expectedState) {
  logLine(u"🍎 [SocialAuth] Apple callback: %1", withoutQueryAndFragment(callback));
  // With neither a query nor a fragment, the text is empty and so is the map. The sign-in then
  // fails at the state check below.
  const QString part = callback.hasQuery() ? callback.query(QUrl::FullyEncoded) : callback.fragment(QUrl::FullyEncoded);
  const QMap<QString, QString> params = parseURLFragment(part);
  // Tested before the state, the reverse of the Yandex order, so an error reply ends as cancelled
  // whether or not it carries a state.
  if (params.contains(QStringLiteral("error"))) {
    // Apple's own refusal or the user's cancel: the sign-in simply ends.
    logLine(u"⚠️ [SocialAuth] Apple authorization ended: %1", params.value(QStringLiteral("error")));
    throw SocialAuthError(SocialAuthError::Kind::cancelled);
  }
  if (!stateMatches(params.contains(QStringLiteral("state")) ? std::optional(params.value(QStringLiteral("state")))
                                                             : std::nullopt,
                    expectedState)) {
    logLine(QStringLiteral("❌ [SocialAuth] Apple callback state does not match this sign-in"));
    throw SocialAuthError(SocialAuthError::Kind::stateMismatch);
  }
  AppleAuthorization result;
  const QString token = params.value(QStringLiteral("id_token"));
  // An absent or empty token leaves identityToken unset and raises no error, so the caller has to
  // check for it.
  if (!token.isEmpty()) result.identityToken = token;
  result.user = params.value(QStringLiteral("user"));
  // An explicit "user" value wins, and the token's subject is only the fallback. With neither,
  // user stays empty.
  if (result.user.isEmpty() && result.identityToken) result.user = subjectOfIdentityToken(*result.identityToken);
  return result;
}

// The caller keeps the nonce and passes in its hash, because the same value is needed again when
// the identity token is exchanged with the service.
QCoro::Task<SocialAuthService::AppleAuthorization> SocialAuthService::signInWithApple(QString hashedNonce) {
  const QString state = newState();
  const auto url = appleAuthorizationURL(state, hashedNonce);
  if (!url) throw SocialAuthError(SocialAuthError::Kind::invalidURL);
  QUrl callback;
  try {
    callback = co_await runSession(*url, config_.callbackScheme);
  } catch (const WebAuthError& e) {
    if (e.kind() == WebAuthError::Kind::startFailed) throw SocialAuthError(SocialAuthError::Kind::sessionStartFailed);
    // Every session error other than a failed start counts as a cancel here, so no WebAuthError
    // leaves this sign-in, unlike the other three.
    throw SocialAuthError(SocialAuthError::Kind::cancelled);
  }
  // An empty callback is not singled out: it has no parameters, so readAppleCallback reports it as
  // stateMismatch.
  co_return readAppleCallback(callback, state);
}

}  // namespace zorva
