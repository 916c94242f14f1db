#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>

#include <optional>

namespace zorva {

// The appearance the views draw in: one `dark` flag the palette follows.
//
// The system's preference comes from the desktop portal's
// "org.freedesktop.appearance" "color-scheme" setting (1 prefers dark,
// 2 prefers light), followed through its change signal; without a portal, or
// when it states no preference, the lightness of the application palette's
// window colour decides. The theme manager can force light or dark on top.
class Appearance : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
  Q_PROPERTY(bool systemDark READ systemDark NOTIFY systemDarkChanged)
  Q_PROPERTY(Scheme forcedScheme READ forcedScheme WRITE setForcedScheme NOTIFY forcedSchemeChanged)
 public:
  enum class Scheme { System, Light, Dark };
  Q_ENUM(Scheme)

  // The one instance the app and its views share (on the session bus).
  static Appearance& shared();

  explicit Appearance(QDBusConnection bus, QObject* parent = nullptr);

  bool dark() const;
  bool systemDark() const;
  Scheme forcedScheme() const { return forced_; }
  void setForcedScheme(Scheme scheme);

  // What the portal said last: 0 no preference, 1 dark, 2 light; none before
  // an answer or without a portal.
  std::optional<uint> portalColorScheme() const { return portalScheme_; }

 Q_SIGNALS:
  void darkChanged(bool dark);
  void systemDarkChanged(bool dark);
  void forcedSchemeChanged(zorva::Appearance::Scheme scheme);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private Q_SLOTS:
  void onPortalSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

 private:
  void readPortal();
  void applyPortalValue(const QVariant& value);
  void recompute();
  static bool paletteIsDark();

  QDBusConnection bus_;
  std::optional<uint> portalScheme_;
  Scheme forced_ = Scheme::System;
  bool dark_ = false;
  bool systemDark_ = false;
};

}  // namespace zorva
