#pragma once
// The private PulseAudio daemon of a test that stops, kills or restarts its
// sound server (scripts/with-pulseaudio points PULSE_SERVER at its socket):
// where it listens, who answers there, and how to start one whose default
// microphone hears a steady tone.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QString>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace zorva::test {

// Points the sound server's folders and socket into `home`, before anything
// (Qt Multimedia among them) first looks for a server.
inline void useSoundServerIn(const QTemporaryDir& home) {
  const QString run = home.filePath(QStringLiteral("run"));
  QDir().mkpath(run + QStringLiteral("/pulse"));
  QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
  qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(run + QStringLiteral("/pulse")));
  qputenv("PULSE_STATE_PATH", QFile::encodeName(home.filePath(QStringLiteral("state"))));
  qputenv("PULSE_COOKIE", QFile::encodeName(home.filePath(QStringLiteral("cookie"))));
  qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(run + QStringLiteral("/pulse/native")));
}

inline QString soundServerSocket() { return qEnvironmentVariable("PULSE_SERVER").mid(5); }  // "unix:<path>"

// The process that answers on the sound server's socket; 0 when none does.
inline pid_t soundServerPid() {
  const QByteArray path = QFile::encodeName(soundServerSocket());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path)) return 0;
  std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  pid_t pid = 0;
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) pid = peer.pid;
  }
  if (fd >= 0) close(fd);
  return pid;
}

// A PulseAudio daemon on the test's socket whose default microphone hears a
// steady 440 Hz tone.
inline void startSoundServer(QProcess& server) {
  server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server.start(QStringLiteral("pulseaudio"),
               {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"),
                QStringLiteral("--log-level=error"),
                QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + soundServerSocket(),
                QStringLiteral("--load=module-null-sink sink_name=zorva_null rate=16000 channels=1"),
                QStringLiteral("--load=module-sine-source source_name=zorva_mic rate=16000 frequency=440")});
}

}  // namespace zorva::test
