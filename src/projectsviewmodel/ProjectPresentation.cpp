/*
 * Turns project values into what the screens show: token counts, ages, file sizes, icon names, the
 * token bar's figures and the search and name checks. The functions keep no state, and the current
 * time comes in as an argument. The token bar functions share the two limits from the header, and
 * the bar's text is built with formatTokenCount.
 */
#include "projectsviewmodel/ProjectPresentation.h"

#include "api/DateFormatters.h"
#include "designsystem/TextGraphemes.h"


#include <algorithm>
#include <cmath>

namespace zorva::projectview {

namespace {

QString withComma(double value, int decimals) {
  return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

QString formatTokenCount(qint64 count) {
  // 5000000 gives "5.0M", while 999999 still takes the grouped path as "999 999".
  if (count >= 1'000'000) return QString::asprintf("%.1fM", static_cast<double>(count) / 1'000'000.0);
  // Negative counts leave here too, so a minus sign never reaches the grouping below.
  if (count < 1000) return QString::number(count);
  // Thousands grouped by a plain space, whatever the desktop's locale uses.
  QString digits = QString::number(count);
  // Goes from right to left so that an insertion does not move the places still to come. "12345"
  // gets its space at 2; "123456" gets one at 3 and stops at 0, without a leading space.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(' '));
  return digits;
}

QString relativeTime(const QString& createdAt, double nowSeconds) {
  const auto date = dateformatters::parseServiceDate(createdAt);
  if (!date) return QString();
  // A date ahead of `nowSeconds` gives a negative difference and reads as "только что".
  const double d = nowSeconds - static_cast<double>(date->toMSecsSinceEpoch()) / 1000.0;
  if (d < 60) return QStringLiteral("только что");
  // Units are cut, not rounded: 119 seconds are 1 minute and 7199 seconds are 1 hour.
  if (d < 3600) return QString::number(static_cast<qint64>(d / 60)) + QStringLiteral(" мин. назад");
  if (d < 86400) return QString::number(static_cast<qint64>(d / 3600)) + QStringLiteral(" ч. назад");
  return QString::number(static_cast<qint64>(d / 86400)) + QStringLiteral(" дн. назад");
}

QString pageFileIcon(const std::optional<QString>& mimetype) {
  if (!mimetype) return QStringLiteral("doc.text");
  if (mimetype->contains(QLatin1String("pdf"))) return QStringLiteral("doc.richtext");
  if (mimetype->contains(QLatin1String("image"))) return QStringLiteral("photo");
  if (mimetype->contains(QLatin1String("json"))) return QStringLiteral("curlybraces");
  return QStringLiteral("doc.text");
}

// Differs from pageFileIcon in the fallback: application/json ends as "doc" here, and text/plain
// needs its own test to get "doc.text".
QString sheetFileIcon(const std::optional<QString>& mimetype) {
  if (!mimetype) return QStringLiteral("doc");
  if (mimetype->contains(QLatin1String("pdf"))) return QStringLiteral("doc.richtext");
  if (mimetype->contains(QLatin1String("image"))) return QStringLiteral("photo");
  if (mimetype->contains(QLatin1String("text"))) return QStringLiteral("doc.text");
  return QStringLiteral("doc");
}

QString fileSizeText(qint64 bytes) {
  if (bytes < 1000) return QString::number(bytes) + QStringLiteral(" байт");
  // The unit is chosen before rounding, so 1500 bytes give "2 КБ" and 999999 give "1000 КБ".
  if (bytes < 1'000'000) return QString::number(std::llround(static_cast<double>(bytes) / 1e3)) + QStringLiteral(" КБ");
  if (bytes < 1'000'000'000) return withComma(static_cast<double>(bytes) / 1e6, 1) + QStringLiteral(" МБ");
  return withComma(static_cast<double>(bytes) / 1e9, 2) + QStringLiteral(" ГБ");
}

double tokenBarFraction(qint64 total) {
  if (total <= 0) return 0;
  return static_cast<double>(std::min(total, tokenLimit)) / static_cast<double>(tokenLimit);
}

// Strictly above the threshold: exactly 4000000 tokens give no warning yet.
bool tokenBarWarning(qint64 total) { return total > tokenWarning; }

QString tokenBarText(qint64 total) {
  return formatTokenCount(total) + QStringLiteral(" / ") + formatTokenCount(tokenLimit) + QStringLiteral(" токенов");
}

qint64 instructionsTokenEstimate(const QString& text) {
  // Counted in graphemes, so an emoji made of several code units is one character. 3 characters
  // give 1 and 11 give 2.
  const qint64 n = design::graphemes(text).size();
  if (n == 0) return 0;
  return std::max<qint64>(1, n / 4);
}

bool matchesSearch(const QString& name, const QString& searchText) {
  return searchText.isEmpty() || name.contains(searchText, Qt::CaseInsensitive);
}

QString trimmedProjectName(const QString& name) { return name.trimmed(); }

bool canCreateProject(const QString& name) { return !trimmedProjectName(name).isEmpty(); }

}  // namespace zorva::projectview
