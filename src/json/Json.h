#pragma once

// The one way records meet JSON in this app.
//
// A record is a struct with
//     static T fromJson(const json::Object& o);   // reads its keys
//     QJsonObject toJson() const;                 // writes them back
// Decoding is strict: a required key that is missing, null or of the wrong
// type fails the whole record (and so the list or reply holding it); an
// optional key that is missing or null is absent, but present with the wrong
// type it fails too; keys not asked for are ignored. Absent optionals are left
// out when writing, never written as null.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>
#include <concepts>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace zorva::json {

class DecodeError : public std::runtime_error {
 public:
  explicit DecodeError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }

 private:
  QString message_;
};

[[noreturn]] inline void fail(const QString& path, const char* expected) {
  throw DecodeError(QStringLiteral("%1: expected %2").arg(path, QLatin1String(expected)));
}

template <class T>
struct Codec;

class Object;

template <class T>
concept Record = requires(const Object& o, const T& t) {
  { T::fromJson(o) } -> std::same_as<T>;
  { t.toJson() } -> std::convertible_to<QJsonObject>;
};

// Read access to one JSON object while decoding a record.
class Object {
 public:
  Object(const QJsonValue& value, QString path = QStringLiteral("$")) : path_(std::move(path)) {
    if (!value.isObject()) fail(path_, "object");
    object_ = value.toObject();
  }

  template <class T>
  T required(const QString& key) const {
    const auto it = object_.constFind(key);
    if (it == object_.constEnd() || it->isNull() || it->isUndefined())
      throw DecodeError(QStringLiteral("%1.%2: required key missing").arg(path_, key));
    return Codec<T>::decode(*it, childPath(key));
  }

  template <class T>
  std::optional<T> optional(const QString& key) const {
    const auto it = object_.constFind(key);
    if (it == object_.constEnd() || it->isNull() || it->isUndefined()) return std::nullopt;
    return Codec<T>::decode(*it, childPath(key));
  }

  // The first key that holds a value wins (camelCase, then snake_case, then a
  // plain key, as the link readers do).
  template <class T>
  std::optional<T> optionalFirstOf(std::initializer_list<QString> keys) const {
    for (const QString& key : keys) {
      if (auto v = optional<T>(key)) return v;
    }
    return std::nullopt;
  }

  // Like optional(), but a value of the wrong type reads as absent instead of
  // failing the record. Only for keys the service is known to send loosely.
  template <class T>
  std::optional<T> lenient(const QString& key) const {
    try {
      return optional<T>(key);
    } catch (const DecodeError&) {
      return std::nullopt;
    }
  }

  bool has(const QString& key) const {
    const auto it = object_.constFind(key);
    return it != object_.constEnd() && !it->isNull() && !it->isUndefined();
  }
  bool contains(const QString& key) const { return object_.contains(key); }
  QJsonValue value(const QString& key) const { return object_.value(key); }
  const QJsonObject& raw() const { return object_; }
  const QString& path() const { return path_; }

 private:
  QString childPath(const QString& key) const { return path_ + QLatin1Char('.') + key; }
  QString path_;
  QJsonObject object_;
};

// Builds a record's JSON object; absent optionals are left out.
class Writer {
 public:
  template <class T>
  Writer& set(const QString& key, const T& value) {
    object_.insert(key, Codec<T>::encode(value));
    return *this;
  }
  template <class T>
  Writer& set(const QString& key, const std::optional<T>& value) {
    if (value) object_.insert(key, Codec<T>::encode(*value));
    return *this;
  }
  Writer& set(const QString& key, const char* value) { return set(key, QString::fromUtf8(value)); }
  QJsonObject object() const { return object_; }
  operator QJsonObject() const { return object_; }

 private:
  QJsonObject object_;
};

// ---- codecs -------------------------------------------------------------

template <>
struct Codec<QString> {
  static QString decode(const QJsonValue& v, const QString& path) {
    if (!v.isString()) fail(path, "string");
    return v.toString();
  }
  static QJsonValue encode(const QString& s) { return s; }
};

template <>
struct Codec<bool> {
  static bool decode(const QJsonValue& v, const QString& path) {
    if (!v.isBool()) fail(path, "boolean");
    return v.toBool();
  }
  static QJsonValue encode(bool b) { return b; }
};

template <>
struct Codec<double> {
  static double decode(const QJsonValue& v, const QString& path) {
    if (!v.isDouble()) fail(path, "number");
    return v.toDouble();
  }
  static QJsonValue encode(double d) { return d; }
};

template <>
struct Codec<qint64> {
  static qint64 decode(const QJsonValue& v, const QString& path) {
    if (!v.isDouble()) fail(path, "integer");
    // Qt keeps integers that fit in 64 bits exact; only fall back to the
    // double for values written with a fraction part of zero.
    const QVariant var = v.toVariant();
    if (var.typeId() == QMetaType::LongLong) return var.toLongLong();
    const double d = v.toDouble();
    if (std::trunc(d) != d || d < -9.2e18 || d > 9.2e18) fail(path, "integer");
    return static_cast<qint64>(d);
  }
  static QJsonValue encode(qint64 n) { return QJsonValue(n); }
};

template <>
struct Codec<int> {
  static int decode(const QJsonValue& v, const QString& path) {
    const qint64 n = Codec<qint64>::decode(v, path);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) fail(path, "32-bit integer");
    return static_cast<int>(n);
  }
  static QJsonValue encode(int n) { return n; }
};

// Any well-formed value, kept as it is.
template <>
struct Codec<QJsonValue> {
  static QJsonValue decode(const QJsonValue& v, const QString&) { return v; }
  static QJsonValue encode(const QJsonValue& v) { return v; }
};

template <>
struct Codec<QJsonObject> {
  static QJsonObject decode(const QJsonValue& v, const QString& path) {
    if (!v.isObject()) fail(path, "object");
    return v.toObject();
  }
  static QJsonValue encode(const QJsonObject& o) { return o; }
};

template <class T>
struct Codec<QList<T>> {
  static QList<T> decode(const QJsonValue& v, const QString& path) {
    if (!v.isArray()) fail(path, "array");
    const QJsonArray array = v.toArray();
    QList<T> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
      out.append(Codec<T>::decode(array.at(i), path + QLatin1Char('[') + QString::number(i) + QLatin1Char(']')));
    return out;
  }
  static QJsonValue encode(const QList<T>& list) {
    QJsonArray array;
    for (const T& item : list) array.append(Codec<T>::encode(item));
    return array;
  }
};

// QStringList is QList<QString> in Qt 6: the list codec above serves it.

template <class T>
struct Codec<std::optional<T>> {
  static std::optional<T> decode(const QJsonValue& v, const QString& path) {
    if (v.isNull() || v.isUndefined()) return std::nullopt;
    return Codec<T>::decode(v, path);
  }
  static QJsonValue encode(const std::optional<T>& v) { return v ? Codec<T>::encode(*v) : QJsonValue(QJsonValue::Null); }
};

template <class T>
  requires Record<T>
struct Codec<T> {
  static T decode(const QJsonValue& v, const QString& path) { return T::fromJson(Object(v, path)); }
  static QJsonValue encode(const T& t) { return QJsonObject(t.toJson()); }
};

// Enums read and write their wire text through two functions found by ADL:
//     QString toJsonText(E);   std::optional<E> fromJsonText(const QString&, E*);
template <class E>
  requires std::is_enum_v<E> && requires(E e, const QString& s) {
    { toJsonText(e) } -> std::convertible_to<QString>;
    { fromJsonText(s, static_cast<E*>(nullptr)) } -> std::same_as<std::optional<E>>;
  }
struct Codec<E> {
  static E decode(const QJsonValue& v, const QString& path) {
    if (!v.isString()) fail(path, "string");
    if (auto e = fromJsonText(v.toString(), static_cast<E*>(nullptr))) return *e;
    throw DecodeError(QStringLiteral("%1: unknown value \"%2\"").arg(path, v.toString()));
  }
  static QJsonValue encode(E e) { return QString(toJsonText(e)); }
};

// ---- entry points -------------------------------------------------------

template <class T>
T decode(const QJsonValue& value) {
  return Codec<T>::decode(value, QStringLiteral("$"));
}

// Parses any JSON text, a bare string or number included; an empty or
// malformed text is a DecodeError.
inline QJsonValue parse(const QByteArray& bytes) {
  QJsonParseError error{};
  // Wrapping in an array lets the parser accept top-level scalars too.
  const QJsonDocument doc = QJsonDocument::fromJson("[" + bytes + "]", &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
    throw DecodeError(QStringLiteral("invalid JSON: %1").arg(error.errorString()));
  return doc.array().at(0);
}

template <class T>
T decodeBytes(const QByteArray& bytes) {
  return decode<T>(parse(bytes));
}

template <class T>
QJsonValue encode(const T& value) {
  return Codec<T>::encode(value);
}

inline QByteArray toBytes(const QJsonValue& value) {
  if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return wrapped.mid(1, wrapped.size() - 2);
}

template <class T>
QByteArray encodeBytes(const T& value) {
  return toBytes(encode(value));
}

// The reply of a call whose body is ignored: any well-formed JSON is accepted.
struct AnyValue {
  QJsonValue value;
};
template <>
struct Codec<AnyValue> {
  static AnyValue decode(const QJsonValue& v, const QString&) { return AnyValue{v}; }
  static QJsonValue encode(const AnyValue& a) { return a.value; }
};

}  // namespace zorva::json
