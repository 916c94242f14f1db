#pragma once

#include <QString>

namespace zorva {

// Where the agent runtime and its files live. Every path is computed from the
// environment at the moment of the call (HOME, XDG_DATA_HOME), never cached,
// so a test can give each case a fresh home folder.
struct AgentPaths {
  // The user's home folder.
  static QString home();
  // The application's agent folder: the data folder followed by
  // "ZorvaApp/Agent", or the temporary folder's when there is no data folder.
  // The runtime bundle and the client's agent stores live in it.
  static QString agentDirectory();
  // The runtime's own folder, ~/.zudovada, and the files in it.
  static QString zudoVadaDirectory();
  static QString configPath();
  static QString execApprovalsPath();
  static QString agentWorkspaceDirectory();
  static QString transcriptsDirectory();
  // Where the application ships its own copy of the runtime, if it does.
  static QString bundledResourcesDirectory();
  // Private (0700) folder of the per-run configuration copies.
  static QString runConfigsDirectory();

  // Inside a runtime bundle folder.
  static inline const QString entryScript = QStringLiteral("zudovada/node_modules/zudovada/dist/index.js");
  static inline const QString templatesFolder = QStringLiteral("zudovada/node_modules/zudovada/docs/reference/templates");
};

}  // namespace zorva
