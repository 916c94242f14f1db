// A desktop portal's settings interface for the appearance tests: owns the
// portal's name on the session bus, answers Read with the colour scheme, and
// for each number read on its input ("1\n" dark, "2\n" light) takes it as the
// scheme and sends SettingChanged, as the portal does when the desktop
// changes. It says "ready" once it owns the name and "sent N" after each signal.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

class Portal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
 public:
  uint scheme = 0;

 public Q_SLOTS:
  // Like the real portal, Read answers a variant holding a variant.
  QDBusVariant Read(const QString& nameSpace, const QString& key) {
    if (nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) return {};
    return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Portal portal;
  portal.scheme = argc > 1 ? QString::fromLocal8Bit(argv[1]).toUInt() : 0;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject(kPath, &portal, QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
    return 2;
  std::printf("ready\n");
  std::fflush(stdout);
  QByteArray pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buffer[64];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      app.quit();
      return;
    }
    pending.append(buffer, n);
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
      portal.scheme = pending.left(end).trimmed().toUInt();
      pending.remove(0, end + 1);
      QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
      signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
             << QVariant::fromValue(QDBusVariant(portal.scheme));
      bus.send(signal);
      std::printf("sent %u\n", portal.scheme);
      std::fflush(stdout);
    }
  });
  return app.exec();
}

#include "StandInPortalMain.moc"
