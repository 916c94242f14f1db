#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zorva {

// The command lines the client gives the agent runtime and its marketplace
// tool. Arguments always go to the child one by one, never through a shell.
// Values from outside (a session id, a thinking level, a skill name, a search
// text) become single arguments; one that begins with "-" would read as an
// option, so it is refused and the builder gives nothing.
namespace runtimecommands {

bool isSafeValue(const QString& value);
// Session ids also name the runtime's transcript files: plain identifiers
// (letters, digits, "_" and "-", not first) only.
bool isSessionId(const QString& id);

// One message through the runtime: the entry script, "agent", "-m", the text,
// "--local", "--json", "--session-id", the id, "--timeout", "600", and
// "--thinking" with the level unless the level is absent or "off". The text
// is the value of "-m" and is passed as it is.
std::optional<QStringList> agentRun(const QString& entryScript, const QString& message, const QString& sessionId,
                                    const std::optional<QString>& thinkingLevel);
QStringList skillsList();
std::optional<QStringList> pluginToggle(bool enable, const QString& skillName);
std::optional<QStringList> marketplaceSearch(const QString& query);
std::optional<QStringList> marketplaceInstall(const QString& slug);

}  // namespace runtimecommands

// Finds the system's runtime command ("zudovada") and package runner ("npx"):
// in /opt/homebrew/bin, then /usr/local/bin, then the search path. Tests give
// their own folders and search path, so they never reach the machine's
// programs.
class ProgramLookup {
 public:
  struct Places {
    QStringList folders{QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin")};
    // The search path; the process's PATH when not given.
    std::optional<QStringList> searchPath;
  };

  static ProgramLookup& shared();
  ProgramLookup() = default;
  explicit ProgramLookup(Places places) : places_(std::move(places)) {}

  void setPlaces(Places places) { places_ = std::move(places); }
  // The executable's absolute path, or nothing.
  std::optional<QString> find(const QString& program) const;

 private:
  Places places_;
};

}  // namespace zorva
