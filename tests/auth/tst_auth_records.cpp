// Sign-in records, request bodies, error-body messages, the Apple nonce and
// the reading of provider callbacks: everything that needs no network.
#include "app/AuthViewModel.h"
#include "auth/AppleNonce.h"
#include "auth/AuthenticationRecords.h"
#include "auth/SocialAuthService.h"
#include "auth/User.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace zorva;

namespace {

// Malformed JSON gives an empty object instead of an error, so a typo in a fixture shows up later
// as missing keys.
QJsonObject parseObject(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// A complete reply that the tables below change one key at a time. The unknown key "extra" must be
// tolerated, and lastName and session.deviceId are left out on purpose for the write-back checks
// in settingsKeyIsSpelledExactly.
const char* kAuthReply = R"({
  "id":"u1","email":"a@b.c","isBlocked":false,"firstName":"Анна","createdAt":"2026-01-01",
  "isRegistration":true,"settings_includeChatHistory":true,"extra":{"x":1},
  "session":{"id":"s1","isTrusted":true,"opaqueToken":"tok","createdAt":"2026-01-01",
             "location":{"ip":"1.2.3.4"},"device":{"name":"Linux"}}})";

// One membership for each of the five roles. userMemberships relies on both the order and the ids:
// index 1 is the invited one, and o1, o3 and o5 are expected to count as valid.
const char* kUser = R"({
  "id":"u1","email":"a@b.c","isBlocked":false,"createdAt":"2026-01-01","settings_includeChatHistory":false,
  "organizationMembers":[
    {"id":"m1","email":"a@b.c","role":"OWNER","organizationId":"o1","organization":{"id":"o1","name":"One"}},
    {"id":"m2","email":"a@b.c","role":"INVITED","organizationId":"o2","organization":{"id":"o2","name":"Two"}},
    {"id":"m3","email":"a@b.c","role":"MEMBER","organizationId":"o3","organization":{"id":"o3","name":"Three"}},
    {"id":"m4","email":"a@b.c","role":"DELETED","organizationId":"o4","organization":{"id":"o4","name":"Four"}},
    {"id":"m5","email":"a@b.c","role":"ADMIN","organizationId":"o5","organization":{"id":"o5","name":"Five"}}]})";

// Sets `path` ("session.opaqueToken") in `o` to `value`, or removes it when `value` is undefined.
QJsonObject edited(QJsonObject o, const QString& path, const QJsonValue& value) {
  // Works by recursion, one key per level: "session.location.city" edits session, then location
  // inside it, and sets city there. A parent that is absent or not an object is treated as an
  // empty object and so gets created.
  const QStringList keys = path.split(QLatin1Char('.'));
  if (keys.size() == 1) {
    if (value.isUndefined()) o.remove(keys[0]);
    else o.insert(keys[0], value);
    return o;
  }
  // QJsonObject hands out copies, so the edited child has to be inserted back at each level or the
  // change would be lost.
  o.insert(keys[0], edited(o.value(keys[0]).toObject(), keys.mid(1).join(QLatin1Char('.')), value));
  return o;
}

// Only DecodeError counts as a rejection. Any other exception escapes and fails the test, so a
// crash of another sort can't pass for a correct refusal.
template <class T>
bool decodes(const QJsonObject& o) {
  try {
    json::decode<T>(o);
    return true;
  } catch (const json::DecodeError&) {
    return false;
  }
}

// A byte source that hands out the given batches in turn, and reports a
// failed draw for an empty batch.
RandomByteSource scriptedBytes(QList<QByteArray> batches, int* draws) {
  // The lambda is mutable because it uses up its own list of batches. The count goes through a
  // pointer so that the test can read it afterwards, which means the counter must outlive the
  // source.
  return [batches, draws](unsigned char* data, int size) mutable {
    // Once the script runs out, zero bytes follow. They are usable indexes into the nonce
    // alphabet, so a caller that draws too often ends with a wrong result or count instead of
    // looping forever.
    const QByteArray batch = batches.isEmpty() ? QByteArray(size, '\0') : batches.takeFirst();
    // Counted before the failure check, so failed draws are included in the totals the nonce test
    // compares.
    ++*draws;
    if (batch.isEmpty()) return false;
    // A batch shorter than the request is repeated: three bytes asked for five give 0, 1, 2, 0, 1.
    // A longer one is cut.
    for (int i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(batch.at(i % batch.size()));
    return true;
  };
}

// Fields not set here keep their defaults, and authorizationURLs depends on that: the Google,
// Yandex and Apple client ids it expects come from the defaults, while the base URL shows up in
// the redirect addresses.
SocialAuthConfig testConfig() {
  SocialAuthConfig c;
  c.vkAppId = QStringLiteral("51234567");
  c.serviceBaseURL = QStringLiteral("https://api.example.net/api/v1");
  return c;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table, and the
// slot without that ending runs once per row. The names and types in QFETCH must match the columns
// added there.
class AuthRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Separates three kinds of damage to a key: missing, null and of the wrong type. Nine required
  // keys and ten optional ones with three rows each, plus three single rows, make 60 cases.
  void authenticationResponseDecoding_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("ok");
    const QJsonValue missing(QJsonValue::Undefined);
    const QJsonValue null(QJsonValue::Null);
    // Writes back the value already there, so the fixture stays as it is. This baseline shows that
    // the rows expected to fail do so because of their edit and not because the fixture is bad.
    QTest::newRow("as sent") << "id" << QJsonValue(QStringLiteral("u1")) << true;
    for (const char* key : {"id", "isBlocked", "createdAt", "session", "settings_includeChatHistory",
                            "session.id", "session.isTrusted", "session.opaqueToken", "session.createdAt"}) {
      QTest::addRow("%s missing", key) << key << missing << false;
      QTest::addRow("%s null", key) << key << null << false;
      // An empty array is neither a string, a boolean nor an object, so one value is the wrong
      // type for every key in the list.
      QTest::addRow("%s mistyped", key) << key << QJsonValue(QJsonArray{}) << false;
    }
    // For optional keys null means the same as missing, but a value of the wrong type still fails
    // the whole reply instead of being dropped.
    for (const char* key : {"email", "firstName", "lastName", "phoneNumber", "campaign", "isRegistration",
                            "session.deviceId", "session.locationId", "session.location", "session.device"}) {
      QTest::addRow("%s missing", key) << key << missing << true;
      QTest::addRow("%s null", key) << key << null << true;
      QTest::addRow("%s mistyped", key) << key << QJsonValue(QJsonArray{}) << false;
    }
    // A location may be empty because none of its own fields is required. The next row shows that
    // a bad field two levels down still rejects the whole reply.
    QTest::newRow("empty location") << "session.location" << QJsonValue(QJsonObject{}) << true;
    QTest::newRow("location city mistyped") << "session.location.city" << QJsonValue(3) << false;
  }
  void authenticationResponseDecoding() {
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);
    QFETCH(bool, ok);
    // The fixture is parsed again for each row, so no edit carries over to the next one.
    QCOMPARE(decodes<AuthenticationResponse>(edited(parseObject(kAuthReply), path, value)), ok);
  }

  void settingsKeyIsSpelledExactly() {
    // Takes the real key out and adds two near spellings. Decoding must still fail, which guards
    // against a key conversion that would accept camel case or snake case for this mixed name.
    QJsonObject o = edited(parseObject(kAuthReply), QStringLiteral("settings_includeChatHistory"), QJsonValue::Undefined);
    o.insert(QStringLiteral("settingsIncludeChatHistory"), true);
    o.insert(QStringLiteral("settings_include_chat_history"), true);
    QVERIFY(!decodes<AuthenticationResponse>(o));
    const auto reply = json::decode<AuthenticationResponse>(parseObject(kAuthReply));
    QCOMPARE(reply.session.opaqueToken, QStringLiteral("tok"));
    QCOMPARE(reply.session.location->ip, std::optional<QString>(QStringLiteral("1.2.3.4")));
    QVERIFY(!reply.session.location->city);
    // Written back with the same keys, absent optionals left out.
    const QJsonObject back = reply.toJson();
    QVERIFY(back.contains(QStringLiteral("settings_includeChatHistory")));
    QVERIFY(!back.contains(QStringLiteral("lastName")));
    QVERIFY(!back.value(QStringLiteral("session")).toObject().contains(QStringLiteral("deviceId")));
  }

  // Presence means that the key holds a string, even an empty one: vkId "" counts as linked, while
  // a null googleId and an absent yandex key don't.
  void authenticationRecordPresence() {
    const auto r = json::decode<AuthenticationRecord>(parseObject(R"({"userId":"u","vkId":"","googleId":null})"));
    QVERIFY(r.hasVK());
    QVERIFY(!r.hasGoogle());
    QVERIFY(!r.hasYandex());
    // Here userId is what's missing, so a provider id alone isn't enough for a record. An empty
    // object is likewise no valid logout reply.
    QVERIFY(!decodes<AuthenticationRecord>(parseObject(R"({"vkId":"1"})")));
    QVERIFY(!decodes<LogoutResponse>(parseObject(R"({})")));
  }

  void userDecoding_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("ok");
    const QJsonValue missing(QJsonValue::Undefined);
    // Email isn't in this list because a user may lack one; displayName has rows without it. It
    // only has to be a string when present, as the last row of this table checks.
    for (const char* key : {"id", "isBlocked", "createdAt", "settings_includeChatHistory"}) {
      QTest::addRow("%s missing", key) << key << missing << false;
      QTest::addRow("%s null", key) << key << QJsonValue(QJsonValue::Null) << false;
      // None of these keys holds an object, so an empty object serves as the wrong type for all of
      // them.
      QTest::addRow("%s mistyped", key) << key << QJsonValue(QJsonObject{}) << false;
    }
    // Missing and null both stand for no memberships, but a value that isn't an array is refused
    // and not read as an empty list.
    QTest::newRow("members missing") << "organizationMembers" << missing << true;
    QTest::newRow("members null") << "organizationMembers" << QJsonValue(QJsonValue::Null) << true;
    QTest::newRow("members mistyped") << "organizationMembers" << QJsonValue(QStringLiteral("x")) << false;
    QTest::newRow("email mistyped") << "email" << QJsonValue(1) << false;
  }
  void userDecoding() {
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);
    QFETCH(bool, ok);
    QCOMPARE(decodes<User>(edited(parseObject(kUser), path, value)), ok);
  }

  void userMemberships() {
    const User user = json::decode<User>(parseObject(kUser));
    QStringList valid;
    for (const auto& m : user.validOrganizations()) valid << m.organizationId;
    // Invited and deleted memberships are filtered out, and the rest keep the order in which the
    // service sent them.
    QCOMPARE(valid, (QStringList{QStringLiteral("o1"), QStringLiteral("o3"), QStringLiteral("o5")}));
    QVERIFY(user.hasOrganizations());

    // One membership with a role outside the five fails the whole user.
    QJsonObject o = parseObject(kUser);
    // The array and its elements are copies. Each change has to go back through replace and then
    // insert, or the next decode would still see the old membership.
    QJsonArray members = o.value(QStringLiteral("organizationMembers")).toArray();
    QJsonObject m = members.at(1).toObject();
    m.insert(QStringLiteral("role"), QStringLiteral("GUEST"));
    members.replace(1, m);
    o.insert(QStringLiteral("organizationMembers"), members);
    QVERIFY(!decodes<User>(o));
    // The role is set to a valid one in the same step, so the missing organization is the only
    // thing left that can make this decode fail.
    m.remove(QStringLiteral("organization"));
    m.insert(QStringLiteral("role"), QStringLiteral("MEMBER"));
    members.replace(1, m);
    o.insert(QStringLiteral("organizationMembers"), members);
    QVERIFY(!decodes<User>(o));
    // An empty array decodes without error and simply yields a user with no organizations.
    o.insert(QStringLiteral("organizationMembers"), QJsonArray{});
    QVERIFY(!json::decode<User>(o).hasOrganizations());
  }

  // The choice goes by which fields are present: first and last name, then first name alone, then
  // email, then the fixed word "User". A last name without a first name is passed over in favour
  // of the email.
  void displayName_data() {
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("name");
    QTest::newRow("both names") << R"("firstName":"Анна","lastName":"Ли","email":"a@b.c")" << "Анна Ли";
    QTest::newRow("first only") << R"("firstName":"Анна","email":"a@b.c")" << "Анна";
    QTest::newRow("last and email") << R"("lastName":"Ли","email":"a@b.c")" << "a@b.c";
    QTest::newRow("none") << "" << "User";
    // An empty first name still counts as present, so it's joined with the last name and leaves a
    // leading space. Changing the check to "not empty" would break this row.
    QTest::newRow("empty first") << R"("firstName":"","lastName":"Ли","email":"a@b.c")" << " Ли";
  }
  void displayName() {
    QFETCH(QString, fields);
    QFETCH(QString, name);
    // The comma is added only when there are fields, since a trailing one would be invalid JSON in
    // the "none" row. Passing both arguments in one call keeps a percent sign inside the fields
    // from being taken for a placeholder.
    QString text = QStringLiteral(R"({"id":"u","isBlocked":false,"createdAt":"c","settings_includeChatHistory":true%1%2})")
                       .arg(fields.isEmpty() ? QString() : QStringLiteral(","), fields);
    QCOMPARE(json::decodeBytes<User>(text.toUtf8()).displayName(), name);
  }

  // ---- request bodies: key sets exactly as the service expects ----
  void requestBodies_data() {
    // Expected texts list their keys in alphabetical order because QJsonObject sorts them: the
    // verify body takes the email first but writes code first. Optional fields without a value
    // must leave no key behind, not even a null.
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("email") << EmailAuthBody{QStringLiteral("a@b.c")}.toJson() << QByteArray(R"({"email":"a@b.c"})");
    QTest::newRow("verify") << ValidateBody{QStringLiteral("a@b.c"), QStringLiteral("1234"), true, std::nullopt}.toJson()
                            << QByteArray(R"({"code":"1234","email":"a@b.c","isTrusted":true})");
    QTest::newRow("google as the screen calls it")
        << GoogleLoginBody{std::nullopt, QStringLiteral("c"), QStringLiteral("r:/x"), true, std::nullopt}.toJson()
        << QByteArray(R"({"code":"c","isTrusted":true,"redirectUri":"r:/x"})");
    QTest::newRow("vk without names") << VKLoginBody{QStringLiteral("t"), QStringLiteral("U"), std::nullopt, std::nullopt, std::nullopt}.toJson()
                                      << QByteArray(R"({"silentToken":"t","uuid":"U"})");
    QTest::newRow("vk with names")
        << VKLoginBody{QStringLiteral("t"), QStringLiteral("U"), QStringLiteral("И"), QStringLiteral("П"), std::nullopt}.toJson()
        << QByteArray(R"({"firstName":"И","lastName":"П","silentToken":"t","uuid":"U"})");
    QTest::newRow("yandex") << YandexLoginBody{QStringLiteral("y"), true, std::nullopt}.toJson()
                            << QByteArray(R"({"isTrusted":true,"oauthToken":"y"})");
    QTest::newRow("apple without nonce") << AppleLoginBody{QStringLiteral("jwt"), QStringLiteral("001"), std::nullopt, true, std::nullopt}.toJson()
                                         << QByteArray(R"({"identityToken":"jwt","isTrusted":true,"userID":"001"})");
    // An empty nonce is a value and is sent as "", unlike the row above, where no nonce is given
    // and the key disappears.
    QTest::newRow("apple with empty nonce")
        << AppleLoginBody{QStringLiteral("jwt"), QStringLiteral("001"), QString(), true, std::nullopt}.toJson()
        << QByteArray(R"({"identityToken":"jwt","isTrusted":true,"nonce":"","userID":"001"})");
  }
  void requestBodies() {
    QFETCH(QJsonObject, body);
    QFETCH(QByteArray, expected);
    // Compact output has no whitespace, so the comparison is byte for byte and also catches an
    // extra key.
    QCOMPARE(QJsonDocument(body).toJson(QJsonDocument::Compact), expected);
  }

  // ---- the message of an error reply ----
  void extractMessage_data() {
    // The column type is optional so that a reply with no body can be told apart from one with an
    // empty body, though both give an empty message.
    QTest::addColumn<std::optional<QString>>("body");
    QTest::addColumn<QString>("expected");
    const QString long200 = QString(200, QLatin1Char('x'));
    QTest::newRow("none") << std::optional<QString>() << QString();
    QTest::newRow("message") << std::optional<QString>(R"({"message":"Токен истёк"})") << "Токен истёк";
    // An empty message is taken as it is, with no fall back to the raw body. The next two rows do
    // fall back, because the message isn't a string or the body isn't an object.
    QTest::newRow("empty message") << std::optional<QString>(R"({"message":""})") << "";
    QTest::newRow("numeric message") << std::optional<QString>(R"({"message":5})") << R"({"message":5})";
    QTest::newRow("array") << std::optional<QString>("[1,2]") << "[1,2]";
    QTest::newRow("empty body") << std::optional<QString>("") << "";
    QTest::newRow("short text") << std::optional<QString>(QString(50, QLatin1Char('a'))) << QString(50, QLatin1Char('a'));
    // Raw text is cut to 120 characters; the row of 50 above passes through whole.
    QTest::newRow("long text") << std::optional<QString>(long200) << long200.left(120);
    // 130 flags of two code points each: 120 characters, 240 UTF-16 units.
    QString flags;
    // Each flag takes four QChars, two surrogate pairs, so the text is 520 long and the expected
    // part is 120 * 4 = 480. Cutting by QChar or by code point would keep fewer flags and fail.
    for (int i = 0; i < 130; ++i) flags += QStringLiteral("🇷🇺");
    QTest::newRow("graphemes") << std::optional<QString>(flags) << flags.left(120 * 4);
  }
  void extractMessage() {
    QFETCH(std::optional<QString>, body);
    QFETCH(QString, expected);
    QCOMPARE(AuthViewModel::extractMessage(body), expected);
  }

  // ---- the Apple nonce ----
  void nonceFromInjectedBytes() {
    int draws = 0;
    // First batch fails, second has only unusable bytes, third gives 0..15.
    QByteArray high(16, char(200));
    QByteArray low;
    for (int i = 0; i < 16; ++i) low.append(char(i));
    QByteArray mixed;
    // Alternates 64, the first value refused, with 63, the last one allowed, to pin the border
    // exactly.
    for (int i = 0; i < 16; ++i) mixed.append(char(i % 2 ? 63 : 64));
    // A failed draw is retried rather than reported. The third batch then supplies indexes 0, 1, 2
    // and 3, and its remaining bytes are left unused.
    QCOMPARE(applenonce::randomNonceString(4, scriptedBytes({QByteArray(), high, low}, &draws)), QStringLiteral("0123"));
    QCOMPARE(draws, 3);
    draws = 0;
    // Half of the 16 mixed bytes are usable, giving eight underscores, and the next draw adds "01"
    // to reach ten. The result depends on drawing 16 bytes at a time and on keeping what earlier
    // draws gave.
    QCOMPARE(applenonce::randomNonceString(10, scriptedBytes({mixed, low}, &draws)),
             QString(8, QLatin1Char('_')) + QStringLiteral("01"));
    QCOMPARE(draws, 2);
    QCOMPARE(applenonce::randomNonceString(0), QString());
    QCOMPARE(applenonce::randomNonceString(-5), QString());
    // With exactly 64 characters, the values 0 to 63 serve directly as indexes. W is deliberately
    // absent; adding it would break both this check and the next.
    QCOMPARE(applenonce::alphabet.size(), 64);
    QVERIFY(!applenonce::alphabet.contains(QLatin1Char('W')));
    // Uses the default byte source, so the text can't be predicted and only its length and
    // characters are checked.
    const QString nonce = applenonce::randomNonceString(32);
    QCOMPARE(nonce.size(), 32);
    for (QChar c : nonce) QVERIFY(applenonce::alphabet.contains(c));
  }

  void sha256Hex() {
    // The digest is expected as 64 lowercase hex digits, the form in which it's passed on as text.
    // An empty string is hashed like any other input.
    QCOMPARE(applenonce::sha256(QString()),
             QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    QCOMPARE(applenonce::sha256(QStringLiteral("abc")),
             QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  }

  // ---- provider pages and callbacks ----
  void authorizationURLs() {
    // Addresses are compared fully encoded and as whole strings, so parameter order matters too,
    // and a colon or slash inside a redirect address must appear as %3A or %2F.
    SocialAuthService s(testConfig(), {});
    // The scheme is the client id with its domain part turned round and moved to the front:
    // "X.apps.googleusercontent.com" becomes "com.googleusercontent.apps.X".
    QCOMPARE(s.config().googleRedirectScheme(),
             QStringLiteral("com.googleusercontent.apps.5720463196302-xw2mz7nr5ph0tq3cv6yb1sd8fg4kaeul"));
    QCOMPARE(s.googleAuthorizationURL(QStringLiteral("S1"))->toString(QUrl::FullyEncoded),
             QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth?client_id=5720463196302-xw2mz7nr5ph0tq3cv6yb1sd8"
                            "fg4kaeul.apps.googleusercontent.com&redirect_uri=com.googleusercontent.apps.5720463196302-xw2"
                            "mz7nr5ph0tq3cv6yb1sd8fg4kaeul%3A%2Foauth2callback&response_type=code&scope=openid%20email%20"
                            "profile&state=S1"));
    // VK, Yandex and Apple return to a mobile-callback page under the service's base URL, whereas
    // Google above returns straight to the app's own scheme.
    QCOMPARE(s.vkAuthorizationURL(QStringLiteral("A-B"), QStringLiteral("S2"))->toString(QUrl::FullyEncoded),
             QStringLiteral("https://id.vk.com/auth?app_id=51234567&response_type=silent_token&redirect_uri=https%3A%2F%2F"
                            "api.example.net%2Fapi%2Fv1%2Fauth%2Fvk%2Fmobile-callback&uuid=A-B&state=S2"));
    QCOMPARE(s.yandexAuthorizationURL(QStringLiteral("S3"))->toString(QUrl::FullyEncoded),
             QStringLiteral("https://oauth.yandex.ru/authorize?response_type=token&client_id=f07a9d2c5b8e4f61a3c7d09e2b5f8a46"
                            "&redirect_uri=https%3A%2F%2Fapi.example.net%2Fapi%2Fv1%2Fauth%2Fyandex%2Fmobile-callback&state=S3"));
    QCOMPARE(s.appleAuthorizationURL(QStringLiteral("S4"), QStringLiteral("ab12"))->toString(QUrl::FullyEncoded),
             QStringLiteral("https://appleid.apple.com/auth/authorize?client_id=com.zorvanet.app.signin&redirect_uri=https"
                            "%3A%2F%2Fapi.example.net%2Fapi%2Fv1%2Fauth%2Fapple%2Fmobile-callback&response_type=code%20"
                            "id_token&scope=email%20name&response_mode=form_post&state=S4&nonce=ab12"));
    SocialAuthConfig broken = testConfig();
    // An endpoint with no scheme or host yields no address at all, so callers must check the
    // result before using it.
    broken.googleAuthorizationEndpoint = QUrl(QStringLiteral("not a url"));
    QVERIFY(!SocialAuthService(broken, {}).googleAuthorizationURL(QStringLiteral("s")));
  }

  void parseURLFragment() {
    // A pair counts only if it splits into exactly two parts: "b" has no equals sign and "c=2=3"
    // has two, so both are dropped. For a repeated key the last value wins, and "d=" is kept with
    // an empty value.
    const auto params = SocialAuthService::parseURLFragment(QStringLiteral("a=1&b&c=2=3&a=4&d="));
    QCOMPARE(params.size(), 2);
    QCOMPARE(params.value(QStringLiteral("a")), QStringLiteral("4"));
    QVERIFY(params.contains(QStringLiteral("d")));
    QCOMPARE(params.value(QStringLiteral("d")), QString());
    // Percent escapes are decoded as UTF-8, but a plus sign stays a plus and isn't turned into a
    // space. An invalid escape leaves the text untouched instead of dropping the pair.
    const auto decoded = SocialAuthService::parseURLFragment(QStringLiteral("n=%D0%98%D0%B2%D0%B0%D0%BD&p=a+b&bad=%zz"));
    QCOMPARE(decoded.value(QStringLiteral("n")), QStringLiteral("Иван"));
    QCOMPARE(decoded.value(QStringLiteral("p")), QStringLiteral("a+b"));
    QCOMPARE(decoded.value(QStringLiteral("bad")), QStringLiteral("%zz"));
  }

  // Outcome: the credential read, or the error kind's name.
  void callbacks_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("callback");
    QTest::addColumn<QString>("outcome");
    const QString g = QStringLiteral("com.googleusercontent.apps.1-x:/oauth2callback");
    QTest::newRow("google code") << "google" << g + "?code=4%2F0Ab&state=ST" << "4/0Ab";
    // An empty code is passed on as read, while the next row, with no equals sign, counts as
    // having no code.
    QTest::newRow("google empty code") << "google" << g + "?state=ST&code=" << "";
    QTest::newRow("google code without =") << "google" << g + "?code&state=ST" << "noToken";
    QTest::newRow("google error only") << "google" << g + "?error=access_denied&state=ST" << "noToken";
    QTest::newRow("google wrong state") << "google" << g + "?code=c&state=OTHER" << "stateMismatch";
    // A missing state is treated like a wrong one, so a callback can't skip the check by leaving
    // it out.
    QTest::newRow("google no state") << "google" << g + "?code=c" << "stateMismatch";
    QTest::newRow("vk full") << "vk"
                             << "zorvaapp://auth/vk?silentToken=t1&uuid=U-1&firstName=%D0%98&lastName=P&state=ST"
                             << "t1|U-1|И|P";
    QTest::newRow("vk no names") << "vk" << "zorvaapp://auth/vk?silentToken=t1&uuid=U-1&state=ST" << "t1|U-1|-|-";
    // VK values are read from the query only. The query has no state here either, yet the result
    // is noToken, so the token is looked for before the state is compared.
    QTest::newRow("vk fragment only") << "vk" << "zorvaapp://auth/vk#silentToken=t1&uuid=U-1&state=ST" << "noToken";
    QTest::newRow("vk missing token") << "vk" << "zorvaapp://auth/vk?uuid=U-1&state=ST" << "noToken";
    // The uuid must be the one the session was started with, U-1 in these rows. A different one is
    // reported in the same way as a wrong state.
    QTest::newRow("vk other uuid") << "vk" << "zorvaapp://auth/vk?silentToken=t1&uuid=U-2&state=ST"
                                   << "stateMismatch";
    QTest::newRow("vk wrong state") << "vk" << "zorvaapp://auth/vk?silentToken=t1&uuid=U-1&state=X"
                                    << "stateMismatch";
    QTest::newRow("yandex fragment") << "yandex" << "zorvaapp://auth/yandex#access_token=y1&state=ST" << "y1";
    QTest::newRow("yandex query") << "yandex" << "zorvaapp://auth/yandex?access_token=y1&state=ST" << "y1";
    // Once a query exists the fragment isn't looked at, even when the token is there. The two
    // sources are never merged.
    QTest::newRow("yandex query wins") << "yandex" << "zorvaapp://auth/yandex?state=ST#access_token=y1"
                                       << "noToken";
    // An error parameter outweighs a token that comes with it.
    QTest::newRow("yandex error and token")
        << "yandex" << "zorvaapp://auth/yandex#error=denied&access_token=y1&state=ST" << "noToken";
    QTest::newRow("yandex nothing") << "yandex" << "zorvaapp://auth/yandex" << "noToken";
    QTest::newRow("yandex wrong state") << "yandex" << "zorvaapp://auth/yandex#access_token=y1&state=X"
                                        << "stateMismatch";
    QTest::newRow("apple token") << "apple" << "zorvaapp://auth/apple?id_token=a.b.c&user=001.x&state=ST"
                                 << "a.b.c|001.x";
    // A missing Apple token isn't an error at this stage: the user is still returned, and the dash
    // marks the gap.
    QTest::newRow("apple no token") << "apple" << "zorvaapp://auth/apple?user=001.x&state=ST" << "-|001.x";
    // With no user parameter, the user is taken from inside the token.
    QTest::newRow("apple user from token")
        << "apple" << "zorvaapp://auth/apple?id_token=e30.eyJzdWIiOiIwMDEuenoifQ.c&state=ST"
        << "e30.eyJzdWIiOiIwMDEuenoifQ.c|001.zz";
    // For Apple an error parameter gives cancelled, where Google and Yandex give noToken.
    QTest::newRow("apple refused") << "apple" << "zorvaapp://auth/apple?error=user_cancelled_authorize&state=ST"
                                   << "cancelled";
    QTest::newRow("apple wrong state") << "apple" << "zorvaapp://auth/apple?id_token=a.b.c&state=X"
                                       << "stateMismatch";
  }
  void callbacks() {
    QFETCH(QString, provider);
    QFETCH(QString, callback);
    QFETCH(QString, outcome);
    const QUrl url(callback);
    const QString st = QStringLiteral("ST");
    QString got;
    // Has to exist before the callback is read, or the lines checked at the end would not be
    // captured.
    test::LogCapture log;
    try {
      if (provider == QLatin1String("google")) {
        got = SocialAuthService::readGoogleCallback(url, st);
      } else if (provider == QLatin1String("vk")) {
        const auto r = SocialAuthService::readVKCallback(url, QStringLiteral("U-1"), st);
        // Joins the fields into one text so that all providers share a single outcome column. A
        // dash stands for an absent name, which keeps it distinct from an empty one.
        got = QStringList{r.silentToken, r.uuid, r.firstName.value_or(QStringLiteral("-")),
                          r.lastName.value_or(QStringLiteral("-"))}
                  .join(QLatin1Char('|'));
      } else if (provider == QLatin1String("yandex")) {
        got = SocialAuthService::readYandexCallback(url, st);
      } else {
        const auto r = SocialAuthService::readAppleCallback(url, st);
        got = r.identityToken.value_or(QStringLiteral("-")) + QLatin1Char('|') + r.user;
      }
    } catch (const SocialAuthError& e) {
      // Keeps what follows the first dot of the error text, so a text ending in ".noToken"
      // compares as "noToken". Renaming an error kind therefore breaks these rows.
      got = QString::fromLatin1(e.what()).section(QLatin1Char('.'), 1);
    }
    QCOMPARE(got, outcome);
    // Callback values never reach the log, only URLs without query and fragment and parameter names.
    for (const QString& line : log.lines()) {
      // Searches for the decoded credentials used in the table. A new row with a different
      // credential needs its value added here, or the log check won't cover it. The values are
      // short, so a log text that happens to contain "t1" or "y1" fails as well.
      QVERIFY2(!line.contains(QLatin1String("t1")) && !line.contains(QLatin1String("y1")) &&
                   !line.contains(QLatin1String("a.b.c")) && !line.contains(QLatin1String("4/0Ab")),
               qPrintable(line));
    }
  }
};

// The class is declared with Q_OBJECT in a source file, so its moc file has to be included below,
// after the class definition.
ZORVA_TEST_MAIN(AuthRecordsTest)
#include "tst_auth_records.moc"
