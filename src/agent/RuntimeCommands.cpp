/*
 * Builds the argument lists for the agent runtime and its marketplace tool, and finds programs on
 * disk. The builders that take outside values check them and return either the whole list or
 * nothing, so a caller must test the result before starting a child. ProgramLookup works apart
 * from them and looks at the disk anew on each call.
 */
#include "agent/RuntimeCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace zorva {

namespace runtimecommands {

// An empty text passes, so builders that need a value test isEmpty() as well.
bool isSafeValue(const QString& value) { return !value.startsWith(QLatin1Char('-')); }

bool isSessionId(const QString& id) {
  // The first character may not be "-", so an accepted id cannot read as an option and agentRun
  // needs no isSafeValue for it.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_-]{0,127}$"));
  return plain.match(id).hasMatch();
}

std::optional<QStringList> agentRun(const QString& entryScript, const QString& message, const QString& sessionId,
                                    const std::optional<QString>& thinkingLevel) {
  if (!isSessionId(sessionId)) return std::nullopt;
  QStringList arguments{entryScript,
                        QStringLiteral("agent"),
                        QStringLiteral("-m"),
                        message,
                        QStringLiteral("--local"),
                        QStringLiteral("--json"),
                        QStringLiteral("--session-id"),
                        sessionId,
                        QStringLiteral("--timeout"),
                        QStringLiteral("600")};
  // "off" adds no option, "high" adds "--thinking" and "high", and "-x" gives up the whole command
  // line.
  if (thinkingLevel && *thinkingLevel != QLatin1String("off")) {
    if (!isSafeValue(*thinkingLevel)) return std::nullopt;
    arguments << QStringLiteral("--thinking") << *thinkingLevel;
  }
  return arguments;
}

QStringList skillsList() { return {QStringLiteral("skills"), QStringLiteral("list"), QStringLiteral("--json")}; }

std::optional<QStringList> pluginToggle(bool enable, const QString& skillName) {
  if (skillName.isEmpty() || !isSafeValue(skillName)) return std::nullopt;
  return QStringList{QStringLiteral("plugins"), enable ? QStringLiteral("enable") : QStringLiteral("disable"),
                     skillName};
}

std::optional<QStringList> marketplaceSearch(const QString& query) {
  if (!isSafeValue(query)) return std::nullopt;
  return QStringList{QStringLiteral("zudohub"), QStringLiteral("search"), query, QStringLiteral("--limit"),
                     QStringLiteral("20")};
}

std::optional<QStringList> marketplaceInstall(const QString& slug) {
  if (slug.isEmpty() || !isSafeValue(slug)) return std::nullopt;
  return QStringList{QStringLiteral("zudohub"), QStringLiteral("install"), slug};
}

}  // namespace runtimecommands

ProgramLookup& ProgramLookup::shared() {
  static ProgramLookup lookup;
  return lookup;
}

std::optional<QString> ProgramLookup::find(const QString& program) const {
  // A name with "/" could lead filePath() out of the listed folder, so only bare names are looked
  // up.
  if (program.isEmpty() || program.contains(QLatin1Char('/'))) return std::nullopt;
  QStringList folders = places_.folders;
  // A given search path replaces PATH even when it is an empty list.
  folders += places_.searchPath ? *places_.searchPath
                                : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
  for (const QString& folder : folders) {
    // A relative entry of the search path would depend on the current folder.
    if (!QDir::isAbsolutePath(folder)) continue;
    const QFileInfo candidate(QDir(folder).filePath(program));
    // The first match wins, so the order of the folders decides. A link to an executable file
    // counts, and its own path is returned, not its target's.
    if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
  }
  return std::nullopt;
}

}  // namespace zorva
