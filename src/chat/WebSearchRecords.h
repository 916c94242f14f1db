#pragma once

#include "json/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace zorva {

// A page found by a web search.
struct WebSearchResult {
  QString title;
  QString url;
  QString content;
  std::optional<QString> favicon;

  // The host of `url` without "www.", or the whole address when it has no host.
  QString domain() const;

  static WebSearchResult fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const WebSearchResult&) const = default;
};

struct WebSearchImage {
  QString url;
  std::optional<QString> description;

  static WebSearchImage fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const WebSearchImage&) const = default;
};

// One paragraph of a search answer. The citation fields are derived from the
// text whenever an item is made, never read from or written to JSON.
struct WebSearchAnswerItem {
  struct WebSearchSource {
    QString url;
    qint64 index = 0;

    static WebSearchSource fromJson(const json::Object& o);
    QJsonObject toJson() const;
    bool operator==(const WebSearchSource&) const = default;
  };

  struct CitationSource {
    qint64 index = 0;
    QString url;
    QString domain;

    static CitationSource fromJson(const json::Object& o);
    QJsonObject toJson() const;
    bool operator==(const CitationSource&) const = default;
  };

  WebSearchAnswerItem(QString text, std::optional<QList<WebSearchSource>> sources);

  QString text;
  std::optional<QList<WebSearchSource>> sources;
  std::optional<QString> cleanedText;
  std::optional<QList<CitationSource>> citationSources;

  static WebSearchAnswerItem fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const WebSearchAnswerItem&) const = default;
};

// The host of an address with every "www." removed; the address itself when
// it does not parse or has no host.
QString citationDomain(const QString& address);

// The numbered inline link marker of answers: "[1](https://…)", "[[12]](…)".
const QString& citationMarkerPattern();

// One marker found in a text: [start, end) of the whole marker, its number
// and its address as written.
struct CitationMarker {
  qsizetype start = 0;
  qsizetype end = 0;
  QString number;
  QString url;
};

// Every marker of citationMarkerPattern() in `text`, leftmost first and not
// overlapping, as the pattern's global match finds them; in time proportional
// to the text (the pattern run by a regular-expression engine rescans the
// rest of the text from every "[" when no ")" follows).
QList<CitationMarker> findCitationMarkers(QStringView text);

// `text` without the ranges [start, end) of `cuts` (sorted, not overlapping).
template <class Range>
QString withoutRanges(QStringView text, const QList<Range>& cuts) {
  QString out;
  out.reserve(text.size());
  qsizetype at = 0;
  for (const Range& r : cuts) {
    out += text.mid(at, r.start - at);
    at = r.end;
  }
  out += text.mid(at);
  return out;
}

struct WebSearchContent {
  std::optional<QString> type;
  std::optional<QString> query;
  std::optional<QList<WebSearchAnswerItem>> answer;
  std::optional<QList<WebSearchResult>> results;
  std::optional<QList<WebSearchImage>> images;
  std::optional<double> responseTime;

  bool hasResults() const;

  static WebSearchContent fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const WebSearchContent&) const = default;
};

struct WebSearchState {
  bool isSearching = false;
  QString query;
  std::optional<WebSearchContent> content;

  static WebSearchState empty() { return {}; }
  bool operator==(const WebSearchState&) const = default;
};

}  // namespace zorva
