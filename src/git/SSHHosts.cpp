/*
 * Turns an ssh configuration into a list of hosts in file order. Reading yields an empty list when
 * the file can't be opened or is not valid UTF-8. The parser walks the lines with at most one host
 * block open, which the next Host line or the end of the text closes.
 */
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "git/GitService.h"

namespace zorva {

namespace {

// Spaces, tabs and, as ssh itself reads its configuration, carriage returns.
QString trimBlanks(const QString& text) {
  auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r'); };
  qsizetype start = 0, end = text.size();
  while (start < end && blank(text[start])) ++start;
  while (end > start && blank(text[end - 1])) --end;
  return text.mid(start, end - start);
}

}  // namespace

QList<SSHHost> GitService::parseSSHConfig(const QString& text) {
  QList<SSHHost> hosts;
  std::optional<SSHHost> pending;
  auto close = [&] {
    if (pending) {
      // A block without a HostName line uses its own name as the address: "Host example.org" alone
      // gives example.org for both.
      if (pending->hostname.isEmpty()) pending->hostname = pending->name;
      hosts.append(*pending);
    }
    pending.reset();
  };
  for (const QString& raw : text.split(QLatin1Char('\n'))) {
    const QString line = trimBlanks(raw);
    const QString lower = line.toLower();
    if (lower.startsWith(QLatin1String("host "))) {
      // The previous block must close before the star check; otherwise a HostName line under a
      // skipped pattern would overwrite that block's address. With nothing pending, such a line is
      // ignored.
      close();
      // A pattern with a star stands for many hosts; it is never listed.
      if (line.contains(QLatin1Char('*'))) continue;
      // Keywords match in any case through the lower-cased copy, but values are cut from the
      // original line to keep their case.
      pending = SSHHost{trimBlanks(line.mid(5)), QString()};
    } else if (lower.startsWith(QLatin1String("hostname "))) {
      if (pending) pending->hostname = trimBlanks(line.mid(9));
    }
  }
  close();
  return hosts;
}

QList<SSHHost> GitService::readSSHHosts(const QString& homeFolder) {
  const QString home = homeFolder.isEmpty() ? QDir::homePath() : homeFolder;
  QFile file(home + QStringLiteral("/.ssh/config"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) return {};
  return parseSSHConfig(text);
}

}  // namespace zorva
