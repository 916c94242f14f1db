#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zorva {

class UserDefaults;

enum class AppTheme { system, light, dark };

QString rawValue(AppTheme theme);
std::optional<AppTheme> appThemeFromRaw(const QString& raw);

// The user's colour theme: kept under "appThemeString", applied to the whole
// app, and offered to views as a preferred scheme.
class ThemeManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString currentTheme READ currentThemeRaw NOTIFY currentThemeChanged)
  // "" (follow the system), "light" or "dark".
  Q_PROPERTY(QStringList allThemes READ allThemes CONSTANT)
 public:
  static inline const QString storageKey = QStringLiteral("appThemeString");
  // Applies a theme to every window: none for system, forced light or dark.
  using Applier = std::function<void(AppTheme)>;

  ThemeManager(UserDefaults& defaults, Applier apply, QObject* parent = nullptr);

  AppTheme currentTheme() const { return currentTheme_; }
  QString currentThemeRaw() const { return rawValue(currentTheme_); }
  // Changes what views show without storing or applying anything.
  void setCurrentTheme(AppTheme theme);
  Q_INVOKABLE void setTheme(const QString& raw);
  void setTheme(AppTheme theme);
  // None follows the system.
  std::optional<AppTheme> colorScheme() const;
  QString colorSchemeName() const;
  QStringList allThemes() const;

 Q_SIGNALS:
  void currentThemeChanged();

 private:
  UserDefaults& defaults_;
  Applier apply_;
  AppTheme currentTheme_ = AppTheme::system;
};

}  // namespace zorva
