#include "agentviewmodel/AgentTextFormat.h"

#include "designsystem/TextGraphemes.h"

#include <cmath>
#include <limits>

namespace zorva::agentformat {

namespace {

// Whole seconds, truncated toward zero; 0 for what is no sensible duration,
// and held well inside an int.
long long wholeSeconds(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  constexpr double cap = double(std::numeric_limits<int>::max());
  return static_cast<long long>(std::trunc(std::min(seconds, cap)));
}

}  // namespace

QString firstCharacters(const QString& text, int count) {
  // A text of no more code units than the count has no more characters:
  // nothing to look at.
  if (count > 0 && text.size() <= count) return text;
  // A long output is looked at only as far as its start: the cut is taken
  // from a generous prefix, and only a cut that reaches that prefix's end
  // (a character may run on past it) looks at the whole text.
  const qsizetype window = qsizetype(count) * 16 + 64;
  if (count > 0 && text.size() > window) {
    const QString cut = design::truncateGraphemes(text.left(window), count);
    if (cut.size() < window) return cut;
  }
  return design::truncateGraphemes(text, count);
}

QString oneLine(const QString& text, int count) {
  QString cut = firstCharacters(text, count);
  cut.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return cut;
}

QString clockText(double seconds) {
  const long long n = wholeSeconds(seconds);
  const long long minutes = n / 60;
  const long long rest = n - minutes * 60;
  return QString::number(minutes) + (rest < 10 ? QStringLiteral(":0") : QStringLiteral(":")) + QString::number(rest);
}

QString secondsText(double seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  return QString::number(seconds, 'f', 1) + QLatin1Char('s');
}

QString workedText(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  if (seconds < 60) return QStringLiteral("Работал ") + QString::number(seconds, 'f', 1) + QStringLiteral("с");
  const long long n = wholeSeconds(seconds);
  return QStringLiteral("Работал ") + QString::number(n / 60) + QStringLiteral("м ") + QString::number(n % 60) +
         QStringLiteral("с");
}

}  // namespace zorva::agentformat
