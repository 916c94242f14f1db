// The appearance flag: the desktop portal's colour scheme over a private
// session bus, its change signal, the palette fallback and the forced scheme.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>

#include "support/TestSupport.h"
#include "platform/Appearance.h"

using zorva::Appearance;

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// A desktop portal's settings interface, served on its own bus connection the
// way the real portal serves it.
class StandInPortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
 public:
  explicit StandInPortal(uint scheme) : scheme_(scheme), bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("standin-portal"))) {
    bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots);
    registered_ = bus_.registerService(kService);
  }
  ~StandInPortal() override {
    bus_.unregisterService(kService);
    bus_.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(QStringLiteral("standin-portal"));
  }
  bool registered() const { return registered_; }

  void change(uint scheme, const QString& nameSpace = QStringLiteral("org.freedesktop.appearance")) {
    scheme_ = scheme;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
    signal << nameSpace << QStringLiteral("color-scheme") << QVariant::fromValue(QDBusVariant(scheme));
    bus_.send(signal);
  }
  QDBusConnection& bus() { return bus_; }

 public Q_SLOTS:
  // Like the real portal, Read answers a variant holding a variant.
  QDBusVariant Read(const QString& nameSpace, const QString& key) {
    if (nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) return {};
    return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme_)));
  }

 private:
  uint scheme_;
  QDBusConnection bus_;
  bool registered_ = false;
};

// The app's own session-bus connection holds back incoming signals until the
// event loop runs exec(), which a test never does: the appearance under test
// gets a connection of its own.
QDBusConnection appBus();

// Once this returns, a signal `from` sent before has been read by this
// process and handed to its receivers: a call on `from` returns after the bus
// passed the signal on, a call on the app's connection after the signal came
// in ahead of its reply, and what that queued is delivered.
void deliveredFrom(QDBusConnection& from) {
  const QString bus = QStringLiteral("org.freedesktop.DBus");
  QVERIFY(from.interface()->isServiceRegistered(bus).isValid());
  QVERIFY(appBus().interface()->isServiceRegistered(bus).isValid());
  zorva::test::deliverQueued();
}

QDBusConnection appBus() {
  return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("appearance-under-test"));
}

void setWindowColour(const QColor& colour) {
  QPalette palette = QGuiApplication::palette();
  palette.setColor(QPalette::Window, colour);
  QGuiApplication::setPalette(palette);
}

}  // namespace

class AppearanceTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init() { setWindowColour(Qt::white); }
  // The first case sends no signal: the first signal of a freshly started
  // bus pair in a process is not always delivered, which is the test's
  // set-up, not the behaviour under test.
  void noPreferenceFallsBackToThePalette();
  void portalPrefersDarkThenFollowsItsSignal();
  void withoutPortalThePaletteDecides();
  void forcedSchemeOverrides();
};

void AppearanceTest::portalPrefersDarkThenFollowsItsSignal() {
  QVERIFY(appBus().isConnected());
  StandInPortal portal(1);
  QVERIFY(portal.registered());

  Appearance appearance(appBus());
  QSignalSpy darkChanged(&appearance, &Appearance::darkChanged);
  QVERIFY(zorva::test::spinUntil([&] { return appearance.dark(); }));
  QCOMPARE(appearance.portalColorScheme(), std::optional<uint>(1));
  QCOMPARE(darkChanged.size(), 1);

  portal.change(2);
  QVERIFY(zorva::test::spinUntil([&] { return !appearance.dark(); }));
  QCOMPARE(darkChanged.size(), 2);

  // Another peer on the bus cannot pose as the portal.
  {
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other-peer"));
    QDBusMessage fake = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
    fake << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
         << QVariant::fromValue(QDBusVariant(1u));
    QVERIFY(other.send(fake));
    deliveredFrom(other);
    QVERIFY(!appearance.dark());
    QDBusConnection::disconnectFromBus(QStringLiteral("other-peer"));
  }

  // Other settings of the portal do not count.
  portal.change(1, QStringLiteral("org.gnome.desktop.interface"));
  deliveredFrom(portal.bus());
  QVERIFY(!appearance.dark());

  portal.change(1);
  QVERIFY(zorva::test::spinUntil([&] { return appearance.dark(); }));
  QVERIFY(appearance.systemDark());
}

void AppearanceTest::noPreferenceFallsBackToThePalette() {
  StandInPortal portal(0);
  QVERIFY(portal.registered());
  setWindowColour(QColor(30, 30, 30));
  Appearance appearance(appBus());
  QVERIFY(zorva::test::spinUntil([&] { return appearance.portalColorScheme().has_value(); }));
  QVERIFY(appearance.dark());  // no preference: the dark window colour decides

  setWindowColour(QColor(250, 250, 250));
  QVERIFY(zorva::test::spinUntil([&] { return !appearance.dark(); }));
}

void AppearanceTest::withoutPortalThePaletteDecides() {
  zorva::test::LogCapture log;
  setWindowColour(QColor(20, 20, 24));
  Appearance appearance(appBus());
  QVERIFY(appearance.dark());
  QVERIFY(zorva::test::spinUntil([&] { return log.contains(QStringLiteral("No desktop portal colour scheme")); }));
  QVERIFY(appearance.dark());
  QVERIFY(!appearance.portalColorScheme());

  // A connection that is not there at all (no session bus) behaves the same.
  Appearance detached(QDBusConnection(QStringLiteral("no-such-connection")));
  QVERIFY(detached.dark());
}

void AppearanceTest::forcedSchemeOverrides() {
  StandInPortal portal(2);
  Appearance appearance(appBus());
  QVERIFY(zorva::test::spinUntil([&] { return appearance.portalColorScheme().has_value(); }));
  QVERIFY(!appearance.dark());

  QSignalSpy forced(&appearance, &Appearance::forcedSchemeChanged);
  appearance.setForcedScheme(Appearance::Scheme::Dark);
  QVERIFY(appearance.dark());
  QVERIFY(!appearance.systemDark());
  QCOMPARE(forced.size(), 1);

  // While forced, the system's changes move systemDark only.
  portal.change(1);
  QVERIFY(zorva::test::spinUntil([&] { return appearance.systemDark(); }));
  appearance.setForcedScheme(Appearance::Scheme::Light);
  QVERIFY(!appearance.dark());
  appearance.setForcedScheme(Appearance::Scheme::System);
  QVERIFY(appearance.dark());
  appearance.setForcedScheme(Appearance::Scheme::System);
  QCOMPARE(forced.size(), 3);
}

ZORVA_GUI_TEST_MAIN(AppearanceTest)
#include "tst_appearance.moc"
