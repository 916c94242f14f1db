#include "content/SyntaxHighlighter.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <vector>

namespace zorva::content::SyntaxHighlighter {

namespace {

struct Rule {
  Token token;
  QRegularExpression pattern;
};

const QString doubleQuoted = QStringLiteral(R"("[^"\\]*(\\.[^"\\]*)*")");
const QString singleQuoted = QStringLiteral(R"('[^'\\]*(\\.[^'\\]*)*')");
const QString numberPattern = QStringLiteral(R"(\b\d+(\.\d+)?\b)");

QList<std::pair<Token, QString>> rulesForLanguage(const QString& tag) {
  const QString set = ruleSetName(tag);
  if (set == QLatin1String("swift"))
    return {{Token::comment, QStringLiteral("//.*")},
            {Token::string, doubleQuoted},
            {Token::keyword, QStringLiteral(R"(\b(func|var|let|if|else|guard|return|import|struct|class|enum|extension|public|private|init|try|await|do|catch|switch|case|default|true|false|nil)\b)")},
            {Token::type, QStringLiteral(R"(\b(String|Int|Bool|Double|Float|Array|Dictionary|Set|View|URL|Date)\b)")},
            {Token::number, numberPattern}};
  if (set == QLatin1String("python"))
    return {{Token::comment, QStringLiteral("#.*")},
            {Token::string, doubleQuoted},
            {Token::string, singleQuoted},
            {Token::string, QStringLiteral(R"("""[\s\S]*?""")")},
            {Token::keyword, QStringLiteral(R"(\b(def|class|import|from|return|if|else|elif|for|while|try|except|with|as|pass|lambda|True|False|None|print)\b)")},
            {Token::number, numberPattern}};
  if (set == QLatin1String("javascript"))
    return {{Token::comment, QStringLiteral("//.*")},
            {Token::string, doubleQuoted},
            {Token::string, singleQuoted},
            {Token::keyword, QStringLiteral(R"(\b(function|const|let|var|return|if|else|import|export|from|class|extends|true|false|null|undefined|new|this|async|await|try|catch)\b)")},
            {Token::type, QStringLiteral(R"(\b(console|window|document)\b)")},
            {Token::number, numberPattern}};
  if (set == QLatin1String("html"))
    return {{Token::comment, QStringLiteral(R"(<!--[\s\S]*?-->)")},
            {Token::keyword, QStringLiteral("</?[a-zA-Z0-9]+")},
            {Token::string, doubleQuoted},
            {Token::type, QStringLiteral(R"(\b(class|id|style|src|href|width|height|alt|title)\b)")}};
  return {{Token::comment, QStringLiteral("//.*|#.*")},
          {Token::string, doubleQuoted},
          {Token::number, numberPattern},
          {Token::keyword, QStringLiteral(R"(\b(return|if|else|function|def|class|import)\b)")}};
}

// One compiled list per lowercased tag, kept for the process.
const QList<Rule>& compiledRules(const QString& tag) {
  static QMutex mutex;
  static QHash<QString, QList<Rule>> cache;
  QMutexLocker lock(&mutex);
  auto it = cache.find(tag);
  if (it != cache.end()) return *it;
  QList<Rule> rules;
  for (const auto& [token, source] : rulesForLanguage(tag)) {
    QRegularExpression re(source, QRegularExpression::MultilineOption);
    if (re.isValid()) rules.append({token, re});
  }
  return *cache.insert(tag, rules);
}

}  // namespace

QString ruleSetName(const QString& language) {
  const QString tag = language.toLower();
  if (tag == QLatin1String("swift")) return QStringLiteral("swift");
  if (tag == QLatin1String("python") || tag == QLatin1String("py")) return QStringLiteral("python");
  static const QStringList js{QStringLiteral("javascript"), QStringLiteral("js"),  QStringLiteral("typescript"),
                              QStringLiteral("ts"),         QStringLiteral("react"), QStringLiteral("tsx"),
                              QStringLiteral("jsx")};
  if (js.contains(tag)) return QStringLiteral("javascript");
  if (tag == QLatin1String("html") || tag == QLatin1String("xml")) return QStringLiteral("html");
  return QStringLiteral("fallback");
}

QList<TokenSpan> matches(const QString& code, const QString& language) {
  QList<TokenSpan> spans;
  for (const Rule& rule : compiledRules(language.toLower())) {
    auto it = rule.pattern.globalMatch(code);
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      if (m.capturedLength() > 0) spans.append({m.capturedStart(), m.capturedLength(), rule.token});
    }
  }
  return spans;
}

QList<TokenSpan> highlight(const QString& code, const QString& language) {
  std::vector<Token> painted(code.size(), Token::plain);
  for (const TokenSpan& s : matches(code, language))
    std::fill(painted.begin() + s.start, painted.begin() + s.start + s.length, s.token);
  QList<TokenSpan> runs;
  for (qsizetype i = 0; i < code.size();) {
    qsizetype j = i + 1;
    while (j < code.size() && painted[j] == painted[i]) ++j;
    if (painted[i] != Token::plain) runs.append({i, j - i, painted[i]});
    i = j;
  }
  return runs;
}

}  // namespace zorva::content::SyntaxHighlighter
