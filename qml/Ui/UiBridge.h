#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include "designsystem/KeyboardShortcutFilter.h"
#include "designsystem/MenuTracker.h"
#include "platform/Appearance.h"

class QQmlEngine;
class QJSEngine;

namespace zorva::ui {

// The design system's tables as the views see them: palette colours, icon
// sources, initials, grapheme helpers and the link opener.
class DesignTables : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(DesignTables)
  QML_SINGLETON
 public:
  // Made per engine through create(), which also installs the icon image provider.
  static DesignTables* create(QQmlEngine* engine, QJSEngine* jsEngine);
  explicit DesignTables(QQmlEngine* engine);

  Q_INVOKABLE QColor paletteColor(const QString& name, bool dark) const;
  Q_INVOKABLE QColor systemBlue(bool dark) const;
  Q_INVOKABLE QColor systemIndigo(bool dark) const;

  // "image://zorvaicon/…" for the symbol's drawing tinted with `color`; empty
  // when the icon set has no drawing for the name.
  Q_INVOKABLE QString iconSourceForSymbol(const QString& systemName, const QColor& color) const;
  // The same for a member of the icon set by raw value ("ArrowUp") or a named image ("FileCode").
  Q_INVOKABLE QString iconSourceForName(const QString& rawValue, const QColor& color) const;
  // The same for a bundled drawing by its SVG name ("model-grok"): drawn in
  // `color` where it uses currentColor, its own colours elsewhere; empty when not bundled.
  Q_INVOKABLE QString iconSourceForDrawing(const QString& svg, const QColor& color) const;
  // True when the symbol name maps to a member of the icon set (drawn in a fixed frame).
  Q_INVOKABLE bool isMemberSymbol(const QString& systemName) const;

  Q_INVOKABLE QString initials(const QVariant& name, const QVariant& email) const;
  Q_INVOKABLE QStringList graphemes(const QString& text) const;
  Q_INVOKABLE QString truncateGraphemes(const QString& text, int count) const;

  Q_INVOKABLE bool openLink(const QUrl& url) const;

  // A shortcut as this desktop writes it in menus ("Ctrl+N"): `shortcut` is
  // what an Action holds (a key sequence text or a standard key); empty for none.
  Q_INVOKABLE QString shortcutText(const QVariant& shortcut) const;
};

// The one appearance flag the palette binds to, with the override the theme
// manager sets (forcedScheme: Appearance.System, Appearance.Light, Appearance.Dark).
class AppearanceBridge : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Appearance)
  QML_SINGLETON
  Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
 public:
  enum Scheme { System = 0, Light = 1, Dark = 2 };
  Q_ENUM(Scheme)

  explicit AppearanceBridge(QObject* parent = nullptr);

  bool dark() const { return zorva::Appearance::shared().dark(); }
  bool systemDark() const { return zorva::Appearance::shared().systemDark(); }
  int forcedScheme() const { return int(zorva::Appearance::shared().forcedScheme()); }
  void setForcedScheme(int scheme);

 Q_SIGNALS:
  void darkChanged();
  void systemDarkChanged();
  void forcedSchemeChanged();
};

// Haptic feedback for the views that ask for it: this desktop has none, so
// isEnabled is always false and every operation does nothing.
class HapticManagerBridge : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(HapticManager)
  QML_SINGLETON
  Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
 public:
  using QObject::QObject;
  bool isEnabled() const { return false; }
  void setEnabled(bool) {}
  Q_INVOKABLE void startStreamingHaptic() {}
  Q_INVOKABLE void stopStreamingHaptic() {}
  Q_INVOKABLE void sidebarOpen() {}
  Q_INVOKABLE void micActivation() {}
  Q_INVOKABLE void light() {}
  Q_INVOKABLE void medium() {}
  Q_INVOKABLE void heavy() {}
  Q_INVOKABLE void success() {}
  Q_INVOKABLE void warning() {}
  Q_INVOKABLE void error() {}
  Q_INVOKABLE void selection() {}

 Q_SIGNALS:
  void isEnabledChanged();
};

// Calls `perform(value)` after each change of `value` by equality, never for
// the value present when the object is created.
class ChangeObserver : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
 public:
  using QObject::QObject;
  QVariant value() const { return value_; }
  void setValue(const QVariant& value);

  void classBegin() override {}
  void componentComplete() override { complete_ = true; }

 Q_SIGNALS:
  void valueChanged();
  void perform(const QVariant& value);

 private:
  QVariant value_;
  bool complete_ = false;
};

// The application's open pop-up menus (one tracker for every engine): each
// menu reports opening and closing, and tooltips stay hidden while any is open.
class MenuTracking : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool anyOpen READ anyOpen NOTIFY anyOpenChanged)
 public:
  explicit MenuTracking(QObject* parent = nullptr);
  bool anyOpen() const { return zorva::MenuTracker::shared().anyOpen(); }
  Q_INVOKABLE void menuOpened(QObject* menu) { zorva::MenuTracker::shared().menuOpened(menu); }
  Q_INVOKABLE void menuClosed(QObject* menu) { zorva::MenuTracker::shared().menuClosed(menu); }
 Q_SIGNALS:
  void anyOpenChanged();
  void menuBegan();
  void menuEnded();
};

// A link, or a file or folder of the app's own, the desktop could not open
// (no browser, no mail program, nothing for the file), or an update check the
// user asked for that failed: what the window says, in the window that was
// active when it failed, until it is closed or the next attempt.
class LinkFailureNotice : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString text READ text NOTIFY changed)
  Q_PROPERTY(QWindow* window READ window NOTIFY changed)
 public:
  explicit LinkFailureNotice(QObject* parent = nullptr);
  QString text() const { return text_; }
  QWindow* window() const { return window_.data(); }
  Q_INVOKABLE void dismiss();
 Q_SIGNALS:
  void changed();

 private:
  void show(const QString& text);
  QString text_;
  QPointer<QWindow> window_;
};

// An invisible item that catches one key combination for the whole window
// while it is shown and enabled, also while a text field has the focus. `key` is one
// letter or one of , . / ; [ ] and `modifiers` a list of "command" (Ctrl), "shift", "option" (Alt),
// "control" (Meta); both are read once, when the item is first shown.
class KeyboardShortcut : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
  Q_PROPERTY(QStringList modifiers READ modifiers WRITE setModifiers NOTIFY modifiersChanged)
  Q_PROPERTY(bool active READ active NOTIFY activeChanged)
 public:
  explicit KeyboardShortcut(QQuickItem* parent = nullptr);

  QString key() const { return key_; }
  void setKey(const QString& key);
  QStringList modifiers() const { return modifiers_; }
  void setModifiers(const QStringList& modifiers);
  bool active() const { return filter_.isInstalled(); }

 Q_SIGNALS:
  void keyChanged();
  void modifiersChanged();
  void activeChanged();
  void activated();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void updateInstallation();

  QString key_;
  QStringList modifiers_;
  bool captured_ = false;
  QString capturedKey_;
  Qt::KeyboardModifiers capturedModifiers_;
  zorva::design::KeyboardShortcutFilter filter_;
};

}  // namespace zorva::ui
