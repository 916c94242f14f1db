/*
 * Converts themes to text labels and back, and keeps the current theme, the stored setting and the
 * applier in step. The same labels are stored, listed for views and accepted by the string form of
 * setTheme. A choice first updates the current theme and notifies, then is stored, then applied.
 */
#include "app/ThemeManager.h"

#include "platform/UserDefaults.h"

namespace zorva {

// These labels are also the stored format: after changing one, a choice saved under the old label
// is no longer recognised at start.
QString rawValue(AppTheme theme) {
  switch (theme) {
    case AppTheme::system: return QStringLiteral("Авто");
    case AppTheme::light: return QStringLiteral("Светлая");
    case AppTheme::dark: return QStringLiteral("Темная");
  }
  return {};
}

std::optional<AppTheme> appThemeFromRaw(const QString& raw) {
  for (AppTheme t : {AppTheme::system, AppTheme::light, AppTheme::dark})
    if (rawValue(t) == raw) return t;
  return std::nullopt;
}

ThemeManager::ThemeManager(UserDefaults& defaults, Applier apply, QObject* parent)
    : QObject(parent), defaults_(defaults), apply_(std::move(apply)) {
  // Nothing stored counts as the system theme and is applied; an unknown label leaves the system
  // default without calling the applier.
  const QString stored = defaults_.string(storageKey).value_or(QStringLiteral("Авто"));
  if (const auto theme = appThemeFromRaw(stored)) {
    setCurrentTheme(*theme);
    if (apply_) apply_(*theme);
  }
}

void ThemeManager::setCurrentTheme(AppTheme theme) {
  currentTheme_ = theme;
  Q_EMIT currentThemeChanged();
}

void ThemeManager::setTheme(AppTheme theme) {
  setCurrentTheme(theme);
  defaults_.set(storageKey, rawValue(theme));
  if (apply_) apply_(theme);
}

void ThemeManager::setTheme(const QString& raw) {
  if (const auto theme = appThemeFromRaw(raw)) setTheme(*theme);
}

std::optional<AppTheme> ThemeManager::colorScheme() const {
  if (currentTheme_ == AppTheme::system) return std::nullopt;
  return currentTheme_;
}

QString ThemeManager::colorSchemeName() const {
  switch (currentTheme_) {
    case AppTheme::light: return QStringLiteral("light");
    case AppTheme::dark: return QStringLiteral("dark");
    default: return QString();
  }
}

QStringList ThemeManager::allThemes() const {
  return {rawValue(AppTheme::system), rawValue(AppTheme::light), rawValue(AppTheme::dark)};
}

}  // namespace zorva
