/*
 * Colours code by running a language's regular expressions over the text and painting their
 * matches, in list order, into one token per character. ruleSetName() maps a tag to a rule list,
 * which is compiled once and cached. highlight() paints a whole text and joins equal neighbours
 * into runs, while GrowingHighlight keeps matches and tokens between updates and resumes each rule
 * after the matches it can keep. Both must paint in the same rule order, or their results would
 * differ.
 */
#include "content/SyntaxHighlighter.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace zorva::content::syntaxhighlighter {

namespace {

struct Rule {
  Token token;
  QRegularExpression pattern;
  // For a rule whose match may span lines: the character every match starts with.
  QChar opener;
};

// Strings, triple-quoted blocks and markup comments may span lines; each of
// those patterns starts with a literal character.
QChar multiLineOpener(const QString& source) {
  // A negated class also accepts line breaks, so quoted strings count as spanning. A new spanning
  // pattern written with some other class would not be recognised here, and update() would wrongly
  // resume it at a line start.
  const bool spans = source.contains(QStringLiteral("[\\s\\S]")) || source.contains(QStringLiteral("[^\"\\\\]")) ||
                     source.contains(QStringLiteral("[^'\\\\]"));
  return spans ? source.at(0) : QChar();
}

// Plain characters, then escapes each followed by more plain characters, so an escaped quote does
// not end the string: "a\"b" is one match of six characters. A quote without its partner matches
// nothing.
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
  // The plain quote rules split a triple-quoted block: in """a"b""" they match "", "a" and "",
  // missing the b and the last quote. The triple-quote rule covers those gaps.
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
  // Held through the compile as well, so two threads asking for a new tag do not both compile it.
  QMutexLocker lock(&mutex);
  auto it = cache.find(tag);
  if (it != cache.end()) return *it;
  QList<Rule> rules;
  for (const auto& [token, source] : rulesForLanguage(tag)) {
    // The dot must not match line breaks: line comments end with their line, and update() relies
    // on that when it resumes such rules at a line start.
    QRegularExpression re(source, QRegularExpression::MultilineOption);
    if (re.isValid()) rules.append({token, re, multiLineOpener(source)});
  }
  return *cache.insert(tag, rules);
}

}  // namespace

// Ignores case, so "TSX" selects "javascript"; a tag that is not listed, or an empty one, selects
// "fallback".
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

// Spans are ordered by position only within one rule; those of different rules may overlap, and
// the caller settles that by painting them in order.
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

void GrowingHighlight::reset() {
  language_.clear();
  started_ = false;
  matches_.clear();
  painted_.clear();
}

// Trusts `unchangedBefore`: a value too high leaves stale tokens in place. The result may lie
// before it, as when a closing quote turns earlier text into a string.
qsizetype GrowingHighlight::update(const QString& code, const QString& language, qsizetype unchangedBefore) {
  const QString tag = language.toLower();
  const QList<Rule>& rules = compiledRules(tag);
  if (!started_ || tag != language_ || matches_.size() != rules.size()) {
    language_ = tag;
    started_ = true;
    matches_ = QList<QList<TokenSpan>>(rules.size());
    unchangedBefore = 0;
  }
  // Limited by the old length too, since only that many tokens were painted, and by the new one in
  // case the text shrank.
  unchangedBefore = std::clamp(unchangedBefore, qsizetype(0), std::min(code.size(), qsizetype(painted_.size())));
  // No rule looks more than two characters past what it matched; one that
  // stays on its line looks no further than the line's end.
  const qsizetype settled = std::max(qsizetype(0), unchangedBefore - 2);
  const qsizetype lastLine = settled == 0 ? 0 : QStringView(code).left(settled).lastIndexOf(u'\n') + 1;
  qsizetype from = unchangedBefore;
  for (qsizetype r = 0; r < rules.size(); ++r) {
    const Rule& rule = rules.at(r);
    QList<TokenSpan>& found = matches_[r];
    // The two characters of margin cover a number that may still grow: in "3." the match "3" ends
    // at 1, and 1 + 2 > 2 drops it, so that a following 1 can make it "3.1".
    qsizetype keep = found.size();
    while (keep > 0 && found.at(keep - 1).start + found.at(keep - 1).length + 2 > unchangedBefore) --keep;
    const QList<TokenSpan> dropped = found.mid(keep);
    found.resize(keep);
    const qsizetype lastEnd = found.isEmpty() ? 0 : found.last().start + found.last().length;
    // No match can start between the last one kept and `resume`: a rule
    // that may span lines starts only at its first character, and an
    // attempt on a finished line was decided by that line.
    qsizetype resume = lastEnd;
    if (rule.opener.isNull()) {
      resume = std::max(lastEnd, lastLine);
    } else if (lastEnd < settled) {
      // With s = "ab growing by its closing quote, `settled` is 5 and the search resumes at the
      // open quote at 4, finding a match of four characters. An opener at or after `settled` is
      // met by the search itself.
      const qsizetype open = QStringView(code).mid(lastEnd, settled - lastEnd).indexOf(rule.opener);
      resume = open < 0 ? settled : lastEnd + open;
    }
    // Searching from an offset, not in a substring, keeps positions absolute and lets \b see the
    // character before `resume`.
    auto it = rule.pattern.globalMatch(code, resume);
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      if (m.capturedLength() > 0) found.append({m.capturedStart(), m.capturedLength(), rule.token});
    }
    // Matches found again as they were paint nothing new.
    qsizetype same = 0;
    while (same < dropped.size() && keep + same < found.size() && dropped.at(same) == found.at(keep + same)) ++same;
    // A match that vanished needs repainting as much as a new one: when "12" grows to "12a" the
    // number is gone, and `from` goes back to 0.
    if (same < dropped.size()) from = std::min(from, dropped.at(same).start);
    if (keep + same < found.size()) from = std::min(from, found.at(keep + same).start);
  }
  // Repainted from `from` in rule order: later rules over earlier ones.
  painted_.resize(size_t(code.size()));
  // Tokens kept by the resize may belong to dropped matches, so they are cleared before painting.
  std::fill(painted_.begin() + from, painted_.end(), Token::plain);
  for (const QList<TokenSpan>& found : std::as_const(matches_)) {
    // One rule's matches run left to right without overlapping, so their ends ascend and a binary
    // search finds the first that reaches past `from`.
    auto m = std::partition_point(found.begin(), found.end(), [from](const TokenSpan& s) { return s.start + s.length <= from; });
    for (; m != found.end(); ++m) {
      // A match that straddles `from` is painted only from there on; its earlier part still has
      // the right tokens.
      const qsizetype b = std::max(from, m->start);
      std::fill(painted_.begin() + b, painted_.begin() + m->start + m->length, m->token);
    }
  }
  return from;
}

QList<TokenSpan> highlight(const QString& code, const QString& language) {
  std::vector<Token> painted(code.size(), Token::plain);
  for (const TokenSpan& s : matches(code, language))
    std::fill(painted.begin() + s.start, painted.begin() + s.start + s.length, s.token);
  QList<TokenSpan> runs;
  for (qsizetype i = 0; i < code.size();) {
    // Runs join across matches of the same token: in Python, "a"'b' is two matches but one run of
    // six characters.
    qsizetype j = i + 1;
    while (j < code.size() && painted[j] == painted[i]) ++j;
    if (painted[i] != Token::plain) runs.append({i, j - i, painted[i]});
    i = j;
  }
  return runs;
}

}  // namespace zorva::content::syntaxhighlighter
