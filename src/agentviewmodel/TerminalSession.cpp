#include "agentviewmodel/TerminalSession.h"

#include "platform/Log.h"
#include "platform/Pty.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSocketNotifier>

#include <clocale>

namespace zorva {

namespace {

// Where the shell starts: the folder asked for when it is one, else home.
QString startFolder(const QString& folder) {
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return QDir::homePath();
}

}  // namespace

TerminalSession::TerminalSession(QObject* parent) : QObject(parent), screen_(24, 80) {}

TerminalSession::~TerminalSession() {
  // The notifiers go before the descriptor they watch is closed.
  delete readNotifier_;
  delete writeNotifier_;
  readNotifier_ = writeNotifier_ = nullptr;
  pty_.reset();
}

qint64 TerminalSession::pid() const { return pty_ ? pty_->pid() : 0; }

QString TerminalSession::utf8Locale() {
  static const QString name = [] {
    if (locale_t l = ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", nullptr)) {
      ::freelocale(l);
      return QStringLiteral("en_US.UTF-8");
    }
    return QStringLiteral("C.UTF-8");
  }();
  return name;
}

QStringList TerminalSession::shellEnvironment(const QStringList& base) {
  QStringList env;
  env.reserve(base.size() + 2);
  for (const QString& entry : base)
    if (!entry.startsWith(QLatin1String("TERM=")) && !entry.startsWith(QLatin1String("LANG="))) env.append(entry);
  env.append(QStringLiteral("TERM=xterm-256color"));
  env.append(QStringLiteral("LANG=") + utf8Locale());
  return env;
}

bool TerminalSession::start(const QString& folder) {
  if (started_) return pty_ != nullptr;
  started_ = true;
  PtySpawn spawn;
  spawn.program = PtyProcess::userShell();
  spawn.argv0 = QFileInfo(spawn.program).fileName();
  spawn.environment = shellEnvironment(QProcessEnvironment::systemEnvironment().toStringList());
  spawn.workingDirectory = startFolder(folder);
  spawn.fallbackDirectory = QDir::homePath();
  spawn.rows = screen_.rows();
  spawn.columns = screen_.columns();
  QString error;
  pty_ = PtyProcess::start(spawn, &error);
  if (!pty_) {
    logLine(u"❌ [Terminal] No pseudo-terminal: %1", error);
    exited_ = true;
    screen_.feed(QByteArrayLiteral("\x1b[31m[Терминал не запустился]\x1b[0m\r\n"));
    Q_EMIT screenChanged();
    return false;
  }
  logLine(u"[Terminal] Shell started: %1", spawn.argv0);
  readNotifier_ = new QSocketNotifier(pty_->masterFd(), QSocketNotifier::Read, this);
  connect(readNotifier_, &QSocketNotifier::activated, this, &TerminalSession::readAvailable);
  writeNotifier_ = new QSocketNotifier(pty_->masterFd(), QSocketNotifier::Write, this);
  writeNotifier_->setEnabled(false);
  connect(writeNotifier_, &QSocketNotifier::activated, this, &TerminalSession::writePending);
  return true;
}

void TerminalSession::readAvailable() {
  if (!pty_) return;
  bool closed = false;
  const QByteArray chunk = pty_->read(readChunk, &closed);
  if (!chunk.isEmpty()) {
    screen_.feed(chunk);
    // The emulation may answer the program (a cursor report, a device status).
    flushOutput();
    if (screen_.takeChanged()) Q_EMIT screenChanged();
  }
  if (closed) finish();
}

void TerminalSession::finish() {
  if (exited_) return;
  exited_ = true;
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  pending_.clear();
  pty_->hasExited();
  screen_.feed(QByteArrayLiteral("\r\n\x1b[2m[Процесс завершён]\x1b[0m"));
  screen_.takeOutput();
  screen_.takeChanged();
  Q_EMIT screenChanged();
  Q_EMIT exited();
}

void TerminalSession::resize(int rows, int columns, int pixelWidth, int pixelHeight) {
  const bool same = rows == screen_.rows() && columns == screen_.columns();
  screen_.resize(rows, columns);
  if (!same && pty_ && !exited_) pty_->resize(screen_.rows(), screen_.columns(), pixelWidth, pixelHeight);
  if (screen_.takeChanged()) Q_EMIT screenChanged();
}

bool TerminalSession::key(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  const bool used = screen_.key(qtKey, modifiers, text);
  flushOutput();
  return used;
}

void TerminalSession::typeText(const QString& text) {
  screen_.typeText(text);
  flushOutput();
}

void TerminalSession::paste(const QString& text) {
  screen_.paste(text);
  flushOutput();
}

void TerminalSession::mouseMove(int line, int column, Qt::KeyboardModifiers modifiers) {
  screen_.mouseMove(line, column, modifiers);
  flushOutput();
}

void TerminalSession::mouseButton(int button, bool pressed, Qt::KeyboardModifiers modifiers) {
  screen_.mouseButton(button, pressed, modifiers);
  flushOutput();
}

void TerminalSession::flushOutput() {
  QByteArray out = screen_.takeOutput();
  if (out.isEmpty() || !pty_ || exited_) return;
  pending_.append(out);
  writePending();
}

void TerminalSession::writePending() {
  while (!pending_.isEmpty()) {
    const qsizetype n = pty_->write(pending_.constData(), pending_.size());
    if (n < 0) {
      pending_.clear();
      break;
    }
    if (n == 0) break;  // the terminal is full: the rest goes when it drains
    pending_.remove(0, n);
  }
  writeNotifier_->setEnabled(!pending_.isEmpty());
}

}  // namespace zorva
