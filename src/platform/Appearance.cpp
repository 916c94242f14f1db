#include "platform/Appearance.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

#include "platform/Log.h"

namespace zorva {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

// The portal's Read wraps the value in one variant more than the signal does.
QVariant unwrapVariant(QVariant value) {
  for (int depth = 0; depth < 4; ++depth) {
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
      value = value.value<QDBusVariant>().variant();
    } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
      QDBusVariant inner;
      value.value<QDBusArgument>() >> inner;
      value = inner.variant();
    } else {
      break;
    }
  }
  return value;
}

}  // namespace

Appearance& Appearance::shared() {
  static Appearance* instance = new Appearance(QDBusConnection::sessionBus());
  return *instance;
}

Appearance::Appearance(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
  if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
  if (bus_.isConnected()) {
    // Matched without a sender filter (Qt's own owner tracking can drop the
    // first signals of a freshly started portal); the slot checks the sender.
    // The slot is matched by its parameters' type names, and the name
    // "QDBusVariant" is known only once its type was registered: in a
    // process that has not used one yet the connection fails, and the
    // desktop's later changes would never arrive.
    qRegisterMetaType<QDBusVariant>();
    if (!bus_.connect(QString(), kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(onPortalSettingChanged(QString, QString, QDBusVariant))))
      logLine(QStringLiteral("[Appearance] Cannot follow the desktop portal's colour scheme: ") +
              bus_.lastError().message());
    readPortal();
  }
  recompute();
}

bool Appearance::dark() const { return dark_; }

bool Appearance::systemDark() const { return systemDark_; }

void Appearance::setForcedScheme(Scheme scheme) {
  if (forced_ == scheme) return;
  forced_ = scheme;
  Q_EMIT forcedSchemeChanged(scheme);
  recompute();
}

void Appearance::readPortal() {
  // Asked without blocking: a portal that starts slowly must not hold up the
  // first window; until it answers the palette decides.
  QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                     QStringLiteral("Read"));
  call << kAppearanceNamespace << kColorSchemeKey;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusMessage reply = w->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      logLine(QStringLiteral("[Appearance] No desktop portal colour scheme, following the palette"));
      return;
    }
    applyPortalValue(reply.arguments().first());
  });
}

void Appearance::onPortalSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value) {
  if (nameSpace != kAppearanceNamespace || key != kColorSchemeKey) return;
  // Only the portal itself may change the appearance, not any peer on the bus.
  if (calledFromDBus()) {
    const auto owner = bus_.interface() ? bus_.interface()->serviceOwner(kPortalService) : QDBusReply<QString>();
    if (!owner.isValid() || owner.value() != message().service()) return;
  }
  applyPortalValue(QVariant::fromValue(value));
}

void Appearance::applyPortalValue(const QVariant& value) {
  const QVariant plain = unwrapVariant(value);
  bool ok = false;
  const uint scheme = plain.toUInt(&ok);
  portalScheme_ = ok ? std::optional<uint>(scheme) : std::nullopt;
  recompute();
}

bool Appearance::paletteIsDark() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void Appearance::recompute() {
  bool system = paletteIsDark();
  if (portalScheme_ == 1u) system = true;
  else if (portalScheme_ == 2u) system = false;

  bool effective = system;
  if (forced_ == Scheme::Light) effective = false;
  else if (forced_ == Scheme::Dark) effective = true;

  if (system != systemDark_) {
    systemDark_ = system;
    Q_EMIT systemDarkChanged(system);
  }
  if (effective != dark_) {
    dark_ = effective;
    Q_EMIT darkChanged(effective);
  }
}

bool Appearance::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) recompute();
  return QObject::eventFilter(watched, event);
}

}  // namespace zorva
