#include "chatviewmodel/Citations.h"

#include "chat/WebSearchRecords.h"
#include "platform/AppInfo.h"
#include "platform/Log.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace zorva::streaming {

using Kind = MessageContent::Kind;

CitationSettings CitationSettings::fromAppInfo() {
  CitationSettings s;
  const AppInfo& info = AppInfo::main();
  s.faviconServiceURL = info.text(QStringLiteral("ZorvaFaviconServiceURL"), QStringLiteral("https://www.google.com"));
  const QJsonValue words = info.value(QStringLiteral("ZorvaServiceHostWords"));
  if (words.isArray())
    for (const QJsonValue& w : words.toArray())
      if (w.isString() && !w.toString().isEmpty()) s.ownHostWords.append(w.toString());
  if (s.ownHostWords.isEmpty()) s.ownHostWords = {QStringLiteral("zorva"), QStringLiteral("static.zorva.net")};
  return s;
}

QString CitationSettings::faviconURL(const QString& domain) const {
  QString base = faviconServiceURL;
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base + QStringLiteral("/s2/favicons?sz=32&domain=") + QString::fromLatin1(QUrl::toPercentEncoding(domain));
}

namespace {

QString tidy(QString text) {
  static const QRegularExpression manyNewlines(QStringLiteral("\n{3,}"));
  text.replace(manyNewlines, QStringLiteral("\n\n"));
  return text.trimmed();
}

struct Source {
  qint64 index = 0;
  QString url;
  QString domain;
};

}  // namespace

bool cleanInlineCitations(QList<MessageContent>& parts, const CitationSettings& settings) {
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const MessageContent& p = parts.at(i);
    QString what;
    if (p.kind == Kind::search) {
      what = QStringLiteral(".search");
    } else if (p.kind == Kind::thinking) {
      what = QStringLiteral(".thinking");
    } else if (p.kind == Kind::text) {
      what = QStringLiteral(".text(%1 chars, has[[=%2, first80=")
                 .arg(p.value.size())
                 .arg(p.value.contains(QLatin1String("[[")) ? QStringLiteral("true") : QStringLiteral("false")) +
             p.value.left(80) + QStringLiteral(")");
    } else {
      what = QStringLiteral("other");
    }
    logLine(QStringLiteral("🔗 content[") + QString::number(i) + QStringLiteral("] = ") + what);
  }

  bool hasFile = false;
  for (const MessageContent& p : parts)
    if (p.kind == Kind::file) hasFile = true;

  static const QRegularExpression marker(citationMarkerPattern());
  if (!marker.isValid()) {
    logLine(QStringLiteral("🔗 regex failed"));
    return false;
  }
  QStringList hostWords;
  for (const QString& w : settings.ownHostWords) hostWords.append(QRegularExpression::escape(w));
  const QRegularExpression downloadLink(
      QStringLiteral("(?:Файл готов к скачиванию:\\s*\\n?)?\\[([^\\]]+)\\]\\((https?://[^\\)]*(?:") +
          hostWords.join(QLatin1Char('|')) + QStringLiteral(")[^\\)]*)\\)"),
      QRegularExpression::DotMatchesEverythingOption);

  QHash<QString, Source> sources;
  bool changed = false;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (parts.at(i).kind != Kind::text) continue;
    QString text = parts.at(i).value;
    if (hasFile && downloadLink.isValid() && !hostWords.isEmpty() && text.contains(downloadLink)) {
      text.replace(downloadLink, QString());
      text = tidy(text);
      parts[i].value = text;
      logLine(QStringLiteral("📄 [cleanInlineCitations] Removed file download link from text block ") + QString::number(i));
      changed = true;
    }
    auto it = marker.globalMatch(text);
    if (!it.hasNext()) continue;
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      bool ok = false;
      const qint64 index = m.captured(1).toLongLong(&ok, 10);
      const QString url = m.captured(2);
      if (!ok || url.isEmpty()) continue;
      const QString domain = citationDomain(url);
      if (!sources.contains(domain)) sources.insert(domain, {index, url, domain});
    }
    text.replace(marker, QString());
    parts[i].value = tidy(text);
    changed = true;
  }
  if (!changed) return false;

  logLine(QStringLiteral("🔗 [ChatViewModel] Cleaned ") + QString::number(sources.size()) +
          QStringLiteral(" Grok citation sources from message"));
  QList<Source> ordered = sources.values();
  std::sort(ordered.begin(), ordered.end(), [](const Source& a, const Source& b) {
    return a.index != b.index ? a.index < b.index : a.domain < b.domain;
  });
  if (ordered.isEmpty()) return true;
  QList<WebSearchResult> results;
  for (const Source& s : ordered) results.append({s.domain, s.url, QString(), settings.faviconURL(s.domain)});
  WebSearchContent search;
  search.type = QStringLiteral("search");
  search.results = results;
  const MessageContent part = MessageContent::makeSearch(search);
  for (qsizetype i = 0; i < parts.size(); ++i)
    if (parts.at(i).kind == Kind::text) {
      parts.insert(i, part);
      return true;
    }
  parts.append(part);
  return true;
}

}  // namespace zorva::streaming
