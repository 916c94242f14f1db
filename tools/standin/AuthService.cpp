#include "AuthService.h"

#include "StandInServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTextStream>
#include <QUrl>
#include <QUrlQuery>

namespace zorva::standin {

namespace {

QByteArray toJson(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

Reply message(const char* text, int status) {
  return Reply::json(toJson(QJsonObject{{QStringLiteral("message"), QString::fromUtf8(text)}}), status);
}

// Malformed JSON, or JSON that is not an object, comes out as an empty object. Its fields then
// read as empty strings, so bad bodies end in the handlers' own checks for missing values.
QJsonObject bodyOf(const RecordedRequest& r) { return QJsonDocument::fromJson(r.body).object(); }

QString queryValue(const RecordedRequest& r, const QString& name) {
  // The value comes back fully decoded, and an absent name gives an empty string. Anything copied
  // into another URL therefore has to go through `enc` again.
  return r.query.queryItemValue(name, QUrl::FullyDecoded);
}

// Escapes the separators too, so a value cannot split the query it is put into: "a&b" becomes
// "a%26b".
QByteArray enc(const QString& s) { return QUrl::toPercentEncoding(s); }

Reply redirectTo(const QByteArray& location) {
  Reply r = Reply::empty(302);
  // The location is sent as given, so callers encode the parameter values before building it.
  r.headers.append(qMakePair(QByteArray("Location"), location));
  return r;
}

QString randomHex(int bytes) {
  QByteArray b(bytes, '\0');
  // The upper bound is exclusive, giving bytes 0 to 255. Each byte becomes two hex digits, so
  // `randomHex(8)` returns 16 characters.
  for (char& c : b) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
  return QString::fromLatin1(b.toHex());
}

QByteArray base64Url(const QByteArray& b) {
  // The URL alphabet without padding is what JWT parts use, and it lets the Apple token go into a
  // query without further escaping.
  return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The nonce Apple would put into the identity token it signs.
QString nonceInIdentityToken(const QString& token) {
  const QList<QString> parts = token.split(QLatin1Char('.'));
  // A JWT is header.payload.signature. Any other number of parts gives an empty string, the same
  // result as a payload without a nonce.
  if (parts.size() != 3) return {};
  const QByteArray payload =
      QByteArray::fromBase64(parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  return QJsonDocument::fromJson(payload).object().value(QStringLiteral("nonce")).toString();
}

}  // namespace

AuthService& installAuthService(StandInServer& server) { return *new AuthService(server); }

// `install` registers its routes on `server_`, which the initializer list has already bound by the
// time the body runs.
AuthService::AuthService(StandInServer& server) : QObject(&server), server_(server) { install(); }

// The ids stay the same whatever the address, so every sign-in yields the same user and
// organization and only the e-mail differs.
QJsonObject AuthService::demoUser(const QString& email) {
  const QJsonObject organization{{QStringLiteral("id"), QStringLiteral("org-demo")},
                                 {QStringLiteral("name"), QStringLiteral("Зорва Демо")}};
  const QJsonObject membership{{QStringLiteral("id"), QStringLiteral("member-1")},
                               {QStringLiteral("email"), email},
                               {QStringLiteral("userId"), QStringLiteral("user-demo")},
                               {QStringLiteral("role"), QStringLiteral("OWNER")},
                               {QStringLiteral("organizationId"), QStringLiteral("org-demo")},
                               {QStringLiteral("organization"), organization}};
  return QJsonObject{{QStringLiteral("id"), QStringLiteral("user-demo")},
                     {QStringLiteral("email"), email},
                     {QStringLiteral("isBlocked"), false},
                     {QStringLiteral("firstName"), QStringLiteral("Демо")},
                     {QStringLiteral("lastName"), QStringLiteral("Пользователь")},
                     {QStringLiteral("organizationMembers"), QJsonArray{membership}},
                     {QStringLiteral("createdAt"), QStringLiteral("2026-01-01T00:00:00.000Z")},
                     {QStringLiteral("settings_includeChatHistory"), true}};
}

QJsonObject AuthService::authenticationResponse(const QJsonObject& user, const QString& token) {
  QJsonObject reply = user;
  // The sign-in answer leaves the memberships out. The session keeps the full user, so a client
  // gets them from GET "/user" with the new token.
  reply.remove(QStringLiteral("organizationMembers"));
  reply.insert(QStringLiteral("isRegistration"), false);
  reply.insert(QStringLiteral("session"), QJsonObject{{QStringLiteral("id"), QStringLiteral("session-") + token.left(8)},
                                                      {QStringLiteral("isTrusted"), true},
                                                      {QStringLiteral("opaqueToken"), token},
                                                      {QStringLiteral("createdAt"), QStringLiteral("2026-01-01T00:00:00.000Z")}});
  return reply;
}

QString AuthService::openSession(const QJsonObject& user) {
  // The counter keeps tokens distinct even if the random part repeated. The first one is
  // "standin-session-1-" followed by 32 hex digits.
  const QString token = QStringLiteral("standin-session-%1-").arg(++issued_) + randomHex(16);
  sessions_.insert(token, user);
  return token;
}

QString AuthService::providersURL() const { return server_.origin().toString() + providersPath; }

// Returns the token only while its session is open. A missing header, another scheme, and an
// unknown or closed session all give an empty string, so callers need a single `isEmpty` test.
QString AuthService::sessionToken(const QByteArray& authorization) const {
  if (!authorization.startsWith("Bearer ")) return {};
  const QString token = QString::fromUtf8(authorization.mid(7));
  return sessions_.contains(token) ? token : QString();
}

void AuthService::install() {
  // ---- the user resource ----
  server_.route("GET", QStringLiteral("/user"), [this](const RecordedRequest& r) {
    const QString token = sessionToken(r.header("Authorization"));
    if (token.isEmpty()) return message("Unauthorized", 401);
    return Reply::json(toJson(sessions_.value(token)));
  });
  server_.route("DELETE", QStringLiteral("/user"), [this](const RecordedRequest& r) {
    const QString token = sessionToken(r.header("Authorization"));
    if (token.isEmpty()) return message("Unauthorized", 401);
    // Ends the calling session only. Users are built afresh at sign-in, so the same address can
    // sign in again afterwards.
    sessions_.remove(token);
    return Reply::json(R"({"success":true})");
  });

  // ---- the sign-in endpoints ----
  server_.route("GET", QStringLiteral("/auth"), [this](const RecordedRequest& r) {
    const QString token = sessionToken(r.header("Authorization"));
    if (token.isEmpty()) return message("Unauthorized", 401);
    return Reply::json(toJson(QJsonObject{{QStringLiteral("userId"), sessions_.value(token).value(QStringLiteral("id"))}}));
  });
  server_.route("POST", QStringLiteral("/auth/logout"), [this](const RecordedRequest& r) {
    // An unknown token arrives here as an empty string. `openSession` never stores an empty key,
    // so nothing is removed and logging out twice still succeeds.
    sessions_.remove(sessionToken(r.header("Authorization")));
    return Reply::json(R"({"success":true})");
  });
  server_.route("POST", QStringLiteral("/auth/email"), [this](const RecordedRequest& r) {
    const QString email = bodyOf(r).value(QStringLiteral("email")).toString();
    if (!email.contains(QLatin1Char('@'))) return message("Invalid email", 400);
    // Keyed by the address exactly as sent, so verification must repeat the same spelling,
    // including case.
    pendingCodes_.insert(email, demoCode);
    QTextStream(stdout) << "Demo code: " << demoCode << Qt::endl;
    return Reply::json(R"({"success":true})");
  });
  server_.route("POST", QStringLiteral("/auth/email/verify"), [this](const RecordedRequest& r) {
    const QJsonObject body = bodyOf(r);
    const QString email = body.value(QStringLiteral("email")).toString();
    // The `contains` test has to stay: for an unknown address `value` gives an empty string, which
    // would equal the empty string read from a body without a code.
    if (!pendingCodes_.contains(email) || pendingCodes_.value(email) != body.value(QStringLiteral("code")).toString())
      return message("Invalid code", 400);
    // A code works once. A wrong attempt returns before this line and leaves the code pending, so
    // the user can try again.
    pendingCodes_.remove(email);
    const QJsonObject user = demoUser(email);
    return Reply::json(toJson(authenticationResponse(user, openSession(user))));
  });
  server_.route("POST", QStringLiteral("/auth/google"), [this](const RecordedRequest& r) {
    const QJsonObject body = bodyOf(r);
    // Both fields must be non-empty, but their contents are not compared with what the pretend
    // provider page issued. A test can post values of its own without visiting that page.
    if (body.value(QStringLiteral("code")).toString().isEmpty() ||
        body.value(QStringLiteral("redirectUri")).toString().isEmpty())
      return message("Google code missing", 400);
    const QJsonObject user = demoUser(QStringLiteral("google@zorva.local"));
    return Reply::json(toJson(authenticationResponse(user, openSession(user))));
  });
  server_.route("POST", QStringLiteral("/auth/vk"), [this](const RecordedRequest& r) {
    const QJsonObject body = bodyOf(r);
    if (body.value(QStringLiteral("silentToken")).toString().isEmpty() ||
        body.value(QStringLiteral("uuid")).toString().isEmpty())
      return message("VK token missing", 400);
    const QJsonObject user = demoUser(QStringLiteral("vk@zorva.local"));
    return Reply::json(toJson(authenticationResponse(user, openSession(user))));
  });
  server_.route("POST", QStringLiteral("/auth/yandex"), [this](const RecordedRequest& r) {
    if (bodyOf(r).value(QStringLiteral("oauthToken")).toString().isEmpty()) return message("Yandex token missing", 400);
    const QJsonObject user = demoUser(QStringLiteral("yandex@zorva.local"));
    return Reply::json(toJson(authenticationResponse(user, openSession(user))));
  });
  server_.route("POST", QStringLiteral("/auth/apple"), [this](const RecordedRequest& r) {
    const QJsonObject body = bodyOf(r);
    const QString token = body.value(QStringLiteral("identityToken")).toString();
    if (token.isEmpty() || body.value(QStringLiteral("userID")).toString().isEmpty())
      return message("Apple token missing", 400);
    // Apple signs the nonce it was given into the token; it must be the one sent here.
    const QString signedNonce = nonceInIdentityToken(token);
    // The comparison applies only when the token carries a nonce. The pretend Apple page copies
    // the `nonce` parameter unchanged into the token, so the same string must be posted here.
    if (!signedNonce.isEmpty() && signedNonce != body.value(QStringLiteral("nonce")).toString())
      return message("Nonce mismatch", 401);
    const QJsonObject user = demoUser(QStringLiteral("apple@zorva.local"));
    return Reply::json(toJson(authenticationResponse(user, openSession(user))));
  });

  // ---- the service's redirect pages, forwarding to the app's scheme ----
  server_.route("GET", QStringLiteral("/auth/vk/mobile-callback"), [](const RecordedRequest& r) {
    // The provider's `token` is renamed to `silentToken`, the field name that POST "/auth/vk"
    // reads.
    QByteArray target = "zorvaapp://auth/vk?silentToken=" + enc(queryValue(r, QStringLiteral("token"))) +
                        "&uuid=" + enc(queryValue(r, QStringLiteral("uuid")));
    // The names are optional and left out when empty, while the token, uuid and state parameters
    // are always present, even without a value.
    for (const char* name : {"firstName", "lastName"}) {
      const QString value = queryValue(r, QString::fromLatin1(name));
      if (!value.isEmpty()) target += QByteArray("&") + name + "=" + enc(value);
    }
    target += "&state=" + enc(queryValue(r, QStringLiteral("state")));
    return redirectTo(target);
  });
  // Yandex puts the token into the fragment, which never reaches a server;
  // the browser carries it over to the redirect target.
  server_.route("GET", QStringLiteral("/auth/yandex/mobile-callback"),
                [](const RecordedRequest&) { return redirectTo("zorvaapp://auth/yandex"); });
  server_.route("GET", QStringLiteral("/auth/apple/mobile-callback"), [](const RecordedRequest& r) {
    return redirectTo("zorvaapp://auth/apple?id_token=" + enc(queryValue(r, QStringLiteral("id_token"))) +
                      "&user=" + enc(queryValue(r, QStringLiteral("user"))) +
                      "&state=" + enc(queryValue(r, QStringLiteral("state"))));
  });

  // ---- the pretend providers: sign the user in at once and go back ----
  server_.page("GET", providersPath + QStringLiteral("/google/o/oauth2/v2/auth"), [](const RecordedRequest& r) {
    const QString redirect = queryValue(r, QStringLiteral("redirect_uri"));
    if (redirect.isEmpty()) return message("redirect_uri missing", 400);
    // `state` is echoed unchanged so that the app can match the answer to its request, and the
    // random code differs from one visit to the next.
    return redirectTo(redirect.toUtf8() + "?code=" + enc(QStringLiteral("google-code-") + randomHex(8)) +
                      "&state=" + enc(queryValue(r, QStringLiteral("state"))) + "&scope=email%20profile%20openid");
  });
  server_.page("GET", providersPath + QStringLiteral("/vk/auth"), [](const RecordedRequest& r) {
    const QString redirect = queryValue(r, QStringLiteral("redirect_uri"));
    if (redirect.isEmpty()) return message("redirect_uri missing", 400);
    // The uuid comes from the request, since POST "/auth/vk" needs it along with the token. The
    // Cyrillic names are percent-encoded here as UTF-8, then decoded and encoded again if the
    // redirect leads through the VK callback page.
    return redirectTo(redirect.toUtf8() + "?token=" + enc(QStringLiteral("vk-silent-") + randomHex(8)) + "&uuid=" +
                      enc(queryValue(r, QStringLiteral("uuid"))) + "&firstName=" + enc(QStringLiteral("Иван")) +
                      "&lastName=" + enc(QStringLiteral("Петров")) + "&state=" +
                      enc(queryValue(r, QStringLiteral("state"))));
  });
  server_.page("GET", providersPath + QStringLiteral("/yandex/authorize"), [](const RecordedRequest& r) {
    const QString redirect = queryValue(r, QStringLiteral("redirect_uri"));
    if (redirect.isEmpty()) return message("redirect_uri missing", 400);
    // All parameters follow '#', not '?', so `state` also stays in the browser and no callback
    // handler can read it.
    return redirectTo(redirect.toUtf8() + "#access_token=" + enc(QStringLiteral("yandex-") + randomHex(8)) +
                      "&token_type=bearer&expires_in=31536000&state=" + enc(queryValue(r, QStringLiteral("state"))));
  });
  server_.page("GET", providersPath + QStringLiteral("/apple/auth/authorize"), [](const RecordedRequest& r) {
    const QString redirect = queryValue(r, QStringLiteral("redirect_uri"));
    if (redirect.isEmpty()) return message("redirect_uri missing", 400);
    // The same id goes into the `sub` claim and the `user` parameter, so the two agree within one
    // sign-in.
    const QString sub = QStringLiteral("001234.") + randomHex(8);
    const QJsonObject claims{{QStringLiteral("iss"), QStringLiteral("https://appleid.apple.com")},
                             {QStringLiteral("sub"), sub},
                             {QStringLiteral("nonce"), queryValue(r, QStringLiteral("nonce"))}};
    // Three parts joined by dots, the shape `nonceInIdentityToken` expects. The last part is fixed
    // text, not a computed signature, in line with "alg":"none".
    const QByteArray token = base64Url(R"({"alg":"none","kid":"standin"})") + "." + base64Url(toJson(claims)) + "." +
                             base64Url("standin-signature");
    return redirectTo(redirect.toUtf8() + "?id_token=" + token + "&user=" + enc(sub) + "&state=" +
                      enc(queryValue(r, QStringLiteral("state"))));
  });
}

}  // namespace zorva::standin
