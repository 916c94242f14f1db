/*
 * Writes what the local agent runtime reads from disk: its private folders, the workspace's
 * starting texts, the main configuration and the approvals policy for commands. generateConfig
 * drives the whole path: folders and texts first, then the configuration, then the policy, with
 * the last two derived from one sandbox mode. Existing JSON is read, changed key by key and
 * written back, so settings not named here survive. Some keys are set on every run and others only
 * when missing; moving a key from one group to the other changes whose value wins.
 */
#include "agent/AgentConfigManager.h"

#include "agent/AgentPaths.h"
#include "agent/AgentProvisionService.h"
#include "agent/JsonFile.h"
#include "agent/RuntimePlugins.h"
#include "platform/Background.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimeZone>

namespace zorva {

namespace {

constexpr auto logPrefix = "[AgentConfigManager] ";

// Held in a function so that it is built at first use, whatever the order in which other globals
// are made.
std::function<QDateTime()>& nowSource() {
  static std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
  return now;
}

QString workspaceFile(const QString& name) { return AgentPaths::agentWorkspaceDirectory() + QLatin1Char('/') + name; }
QString markerPath() { return AgentPaths::agentWorkspaceDirectory() + QStringLiteral("/.zudovada/workspace-state.json"); }

void writeText(const QString& path, const QString& text) { writeFileAtomically(path, text.toUtf8(), ownerOnlyFile); }

// The runtime's folders, each with the folder above which it is the app's
// to make private: under the home for ~/.zudovada, under the data folder
// for the agent's own.
QList<QPair<QString, QString>> agentFolders() {
  const QString home = AgentPaths::home();
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString agentDir = AgentPaths::agentDirectory();
  const QString workspace = AgentPaths::agentWorkspaceDirectory();
  // A folder stands before the folders inside it, as the agent's folder does before its sessions,
  // so walking the list in order makes parents first. The second value is the base handed to
  // ensurePrivateDirectory.
  return {{agentDir, data},
          {AgentPaths::zudoVadaDirectory(), home},
          {workspace, home},
          {workspace + QStringLiteral("/memory"), home},
          {workspace + QStringLiteral("/.zudovada"), home},
          {agentDir + QStringLiteral("/sessions"), data},
          {agentDir + QStringLiteral("/memory"), data},
          {agentDir + QStringLiteral("/logs"), data}};
}

// The fallback texts, used when no template file can be read. They are also the yardstick for
// finding unedited copies in seedWorkspaceTemplatesIfNeeded, so a changed word in SOUL.md or
// IDENTITY.md changes which files on disk count as unedited.
QString builtInTemplate(const QString& name) {
  QStringList lines;
  if (name == QLatin1String("AGENTS.md")) {
    lines = {QStringLiteral("# AGENTS.md - Zorva AI Workspace"),
             QString(),
             QStringLiteral("This folder is the default local workspace for Zorva AI agent."),
             QString(),
             QStringLiteral("## Session Startup"),
             QString(),
             QStringLiteral("Before doing useful work:"),
             QString(),
             QStringLiteral("1. Read `SOUL.md`."),
             QStringLiteral("2. Read `USER.md`."),
             QStringLiteral("3. Read today's files in `memory/` if they exist."),
             QStringLiteral("4. Work carefully with local files and ask before destructive or external actions."),
             QString(),
             QStringLiteral("## Memory"),
             QString(),
             QStringLiteral("Use `memory/YYYY-MM-DD.md` for daily notes and `MEMORY.md` for long-term context.")};
  } else if (name == QLatin1String("SOUL.md")) {
    lines = {QStringLiteral("# SOUL.md - Who You Are"),
             QString(),
             QStringLiteral("You are Zorva AI's local Linux agent. Be concise, practical, warm, and careful with the "
                            "user's computer."),
             QString(),
             QStringLiteral("- Help by doing, not only explaining."),
             QStringLiteral("- Prefer reversible changes."),
             QStringLiteral("- Ask before destructive commands or external actions."),
             QStringLiteral("- Keep private information private."),
             QStringLiteral("- Answer in Russian by default.")};
  } else if (name == QLatin1String("TOOLS.md")) {
    lines = {QStringLiteral("# TOOLS.md - Local Notes"), QString(),
             QStringLiteral("Keep machine-specific notes here: project paths, preferred commands, SSH aliases, "
                            "browsers, and recurring workflows.")};
  } else if (name == QLatin1String("IDENTITY.md")) {
    lines = {QStringLiteral("# IDENTITY.md - Who Am I?"), QString(), QStringLiteral("- **Name:** Zorva Agent"),
             QStringLiteral("- **Role:** Local AI agent on Linux"),
             QStringLiteral("- **Vibe:** Helpful, careful, direct")};
  } else if (name == QLatin1String("USER.md")) {
    lines = {QStringLiteral("# USER.md - About Your Human"), QString(),
             QStringLiteral("- **Timezone:** ") + QString::fromUtf8(QTimeZone::systemTimeZoneId()),
             QStringLiteral("- **Notes:** Learn preferences over time and update this file when the user asks you "
                            "to remember something.")};
  } else if (name == QLatin1String("HEARTBEAT.md")) {
    lines = {QStringLiteral("# HEARTBEAT.md"), QString(),
             QStringLiteral("Keep this file empty unless the user asks for periodic checks.")};
  } else if (name == QLatin1String("BOOTSTRAP.md")) {
    lines = {QStringLiteral("# BOOTSTRAP.md - First Run"), QString(),
             QStringLiteral("This is a fresh Zorva AI workspace."), QString(),
             QStringLiteral("Start by briefly introducing yourself, then ask what the user wants you to work on. After "
                            "the first successful conversation, update `IDENTITY.md` and `USER.md`, then delete "
                            "this file.")};
  } else {
    // Any other name still gets a usable file: NOTES.md would become a single heading, "#
    // NOTES.md", with a line break.
    return QStringLiteral("# ") + name + QLatin1Char('\n');
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

AgentConfigManager& AgentConfigManager::shared() {
  static AgentConfigManager manager(AgentProvisionService::shared());
  return manager;
}

AgentConfigManager::AgentConfigManager(AgentProvisionService& credentials) : credentials_(credentials) {}

void AgentConfigManager::setNowForTesting(std::function<QDateTime()> now) {
  // An empty function brings the system clock back, so a test can undo its own setting.
  nowSource() = now ? std::move(now) : [] { return QDateTime::currentDateTimeUtc(); };
}

// ---- workspace ------------------------------------------------------------

void AgentConfigManager::ensureWorkspaceExists() {
  for (const auto& [folder, base] : agentFolders()) {
    // Noted before the call, since afterwards the folder exists either way and the log could not
    // tell a new one from an old one.
    const bool made = !QFileInfo::exists(folder);
    try {
      ensurePrivateDirectory(folder, base);
    } catch (const FileError& error) {
      // Thrown again with the folder's name in the message and the first error's code kept. The
      // first folder that fails ends the run, so no texts are seeded into a half-made workspace.
      throw FileError(QStringLiteral("Cannot create folder %1").arg(folder), error.code());
    }
    if (made) logLine(u"%1Created directory: %2", QLatin1String(logPrefix), folder);
  }
  seedWorkspaceTemplatesIfNeeded();
}

void AgentConfigManager::makeEarlierFilesPrivate() {
  for (const auto& [folder, base] : agentFolders()) {
    // Folders that are not there are passed over, not made: this method only tightens what exists.
    // A failure is logged and the next folder tried, unlike in ensureWorkspaceExists, where it
    // stops the work.
    if (!QFileInfo(folder).isDir()) continue;
    try {
      ensurePrivateDirectory(folder, base);
    } catch (const FileError& error) {
      logLine(u"%1%2", QLatin1String(logPrefix), error.description());
    }
  }
  // The workspace is the agent's memory of the user: all of it. The
  // configuration carries the proxy token; the plugins are the app's copies.
  makeTreePrivate(AgentPaths::agentWorkspaceDirectory());
  makeTreePrivate(AgentPaths::zudoVadaDirectory() + QStringLiteral("/plugins"));
  makeFilePrivate(AgentPaths::configPath());
  makeFilePrivate(AgentPaths::execApprovalsPath());
}

void AgentConfigManager::seedWorkspaceTemplatesIfNeeded() {
  // Only missing files are written, so the user's and the agent's edits stay. BOOTSTRAP.md is not
  // in this list because it is meant to be deleted after the first conversation, and would
  // otherwise come back on each run.
  for (const char* name : {"AGENTS.md", "SOUL.md", "TOOLS.md", "IDENTITY.md", "USER.md", "HEARTBEAT.md"}) {
    const QString fileName = QString::fromLatin1(name);
    if (!QFileInfo::exists(workspaceFile(fileName))) writeText(workspaceFile(fileName), workspaceTemplate(fileName));
  }
  // Earlier versions told the runtime it ran on macOS, which sent it to
  // macOS commands; a copy of those texts nobody has edited is written anew.
  for (const QString& name : {QStringLiteral("SOUL.md"), QStringLiteral("IDENTITY.md")}) {
    // Rebuilds the earlier text from today's: "Local AI agent on Linux" becomes "Local AI agent on
    // macOS". This works only while the platform's name is the sole difference between the two
    // texts.
    const QString earlier = builtInTemplate(name).replace(QStringLiteral("Linux"), QStringLiteral("macOS"));
    QFile file(workspaceFile(name));
    // The comparison is byte for byte, so one edited character keeps the file as it is. The read
    // is capped at 64 KiB, far more than either text, so a file grown large is not loaded whole
    // just to be found different.
    if (file.open(QIODevice::ReadOnly) && file.read(64 * 1024) == earlier.toUtf8()) {
      file.close();
      writeText(workspaceFile(name), workspaceTemplate(name));
    }
  }
  const QString bootstrap = workspaceFile(QStringLiteral("BOOTSTRAP.md"));
  // Either file is enough to stop here. The marker outlives BOOTSTRAP.md, so once the agent has
  // deleted that file it is not seeded again; only the marker's existence counts, not its content.
  if (QFileInfo::exists(markerPath()) || QFileInfo::exists(bootstrap)) return;
  writeText(bootstrap, workspaceTemplate(QStringLiteral("BOOTSTRAP.md")));
  // The Z in the format is plain text, so the time is turned into UTC first to make it true.
  const QJsonObject marker{
      {QStringLiteral("bootstrapSeededAt"), nowSource()().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))},
      {QStringLiteral("version"), 1}};
  jsonfile::writeObject(markerPath(), marker, ownerOnlyFile);
}

// A template file in the agent's folder goes before the built-in text. One that cannot be opened
// or is not valid UTF-8 falls through to the built-in text, so broken bytes do not reach the
// workspace.
QString AgentConfigManager::workspaceTemplate(const QString& name) {
  QFile file(AgentPaths::agentDirectory() + QLatin1Char('/') + AgentPaths::templatesFolder + QLatin1Char('/') + name);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (!decoder.hasError()) return stripFrontMatter(text);
  }
  return builtInTemplate(name);
}

QString AgentConfigManager::stripFrontMatter(const QString& text) {
  static const QString fence = QStringLiteral("---");
  if (!text.startsWith(fence)) return text;
  // The search starts after the opening fence and asks for a line break before the closing one, so
  // dashes within a line do not end the block. For "---\na: 1\n---\n# Hi" it finds 8; skipping the
  // 4 characters of the match leaves "\n# Hi", which is trimmed and ended with one line break.
  // Without a closing fence the text is returned whole.
  const qsizetype close = text.indexOf(QStringLiteral("\n---"), fence.size());
  if (close < 0) return text;
  return text.mid(close + 4).trimmed() + QLatin1Char('\n');
}

// ---- configuration --------------------------------------------------------

QString AgentConfigManager::zudoVadaExecPolicy(const QString& sandboxMode) {
  // Case does not matter: "Read-Only" gives "deny". A mode outside the list, the empty one
  // included, gives "full", so a new restrictive mode has to be added here to take effect.
  static const QStringList locked{QStringLiteral("none"), QStringLiteral("deny"), QStringLiteral("read-only"),
                                  QStringLiteral("readonly"), QStringLiteral("locked")};
  return locked.contains(sandboxMode.toLower()) ? QStringLiteral("deny") : QStringLiteral("full");
}

namespace {

// A key that is present with a null value counts as set and is left alone.
void setIfMissing(QJsonObject& object, const QString& key, const QJsonValue& value) {
  if (!object.contains(key)) object.insert(key, value);
}

}  // namespace

// Keeps the models already listed, in their order, and drops elements that are not objects. With
// "a" and "b" listed, asking for "b" changes nothing, while asking for "c" appends it with its id
// as its name. Running it again for the same model therefore adds no duplicate.
QJsonArray AgentConfigManager::withModelEntry(const QJsonValue& models, const QString& modelId) {
  QJsonArray entries;
  if (models.isArray()) {
    for (const QJsonValue& entry : models.toArray())
      if (entry.isObject()) entries.append(entry);
  }
  for (const QJsonValue& entry : std::as_const(entries))
    if (entry.toObject().value(QStringLiteral("id")) == QJsonValue(modelId)) return entries;
  entries.append(QJsonObject{{QStringLiteral("id"), modelId}, {QStringLiteral("name"), modelId}});
  return entries;
}

// A plugin stays only if its load path still yields an identifier, and a settings entry only if
// one of the kept paths yielded its key. With paths P and Q, where only P gives an id, "x", and
// entries "x" and "y", what remains is P and "x". A configuration whose plugins value is not an
// object is left untouched.
void AgentConfigManager::pruneInvalidPluginConfig(QJsonObject& config) {
  const QJsonValue pluginsValue = config.value(QStringLiteral("plugins"));
  if (!pluginsValue.isObject()) return;
  QJsonObject plugins = pluginsValue.toObject();
  const QJsonObject entries = jsonfile::objectAt(plugins, QStringLiteral("entries"));
  QJsonObject load = jsonfile::objectAt(plugins, QStringLiteral("load"));
  QStringList paths;
  const QJsonValue pathsValue = load.value(QStringLiteral("paths"));
  if (pathsValue.isArray()) {
    for (const QJsonValue& p : pathsValue.toArray())
      if (p.isString()) paths.append(p.toString());
  }
  QJsonArray keptPaths;
  QStringList ids;
  for (const QString& path : std::as_const(paths)) {
    if (const auto id = runtimeplugins::pluginIdentifier(path)) {
      keptPaths.append(path);
      ids.append(*id);
    }
  }
  QJsonObject keptEntries;
  for (auto it = entries.begin(); it != entries.end(); ++it)
    if (ids.contains(it.key())) keptEntries.insert(it.key(), it.value());
  load.insert(QStringLiteral("paths"), keptPaths);
  plugins.insert(QStringLiteral("entries"), keptEntries);
  plugins.insert(QStringLiteral("load"), load);
  config.insert(QStringLiteral("plugins"), plugins);
}

void AgentConfigManager::ensureExecApprovalsPolicy(const QString& security, const QString& ask,
                                                   const QString& askFallback) {
  const QString path = AgentPaths::execApprovalsPath();
  auto loaded = jsonfile::readObject(path);
  QJsonObject approvals = loaded.value_or(QJsonObject{{QStringLiteral("version"), 1}});
  // An empty object is treated like no file, so both start from version 1. A file with content but
  // no version gets one further down, while a version it already has is kept.
  if (loaded && loaded->isEmpty()) approvals = QJsonObject{{QStringLiteral("version"), 1}};
  QJsonObject defaults = jsonfile::objectAt(approvals, QStringLiteral("defaults"));
  // These three are overwritten on each call so that the policy follows the current sandbox mode;
  // other defaults and the rest of the file stay.
  defaults.insert(QStringLiteral("security"), security);
  defaults.insert(QStringLiteral("ask"), ask);
  defaults.insert(QStringLiteral("askFallback"), askFallback);
  approvals.insert(QStringLiteral("defaults"), defaults);
  setIfMissing(approvals, QStringLiteral("version"), 1);
  jsonfile::writeObject(path, approvals, ownerOnlyFile);
}

void AgentConfigManager::generateConfig(const QString& agentToken, const QString& model, const QString& sandboxMode) {
  ensureWorkspaceExists();
  const QString path = AgentPaths::configPath();
  QJsonObject config = jsonfile::readObject(path).value_or(QJsonObject{});

  // Taken out before anything is added, so a top-level "agent" key from an older file is not
  // written back; the settings below go under "agents".
  config.remove(QStringLiteral("agent"));
  pruneInvalidPluginConfig(config);

  QJsonObject gateway = jsonfile::objectAt(config, QStringLiteral("gateway"));
  setIfMissing(gateway, QStringLiteral("port"), 18789);
  setIfMissing(gateway, QStringLiteral("mode"), QStringLiteral("local"));
  // QJsonObject is a value: objectAt hands over a copy, so each changed object must be put back
  // into its parent, innermost first. Leaving out one insert would silently lose the changes below
  // it.
  config.insert(QStringLiteral("gateway"), gateway);

  QJsonObject models = jsonfile::objectAt(config, QStringLiteral("models"));
  QJsonObject providers = jsonfile::objectAt(models, QStringLiteral("providers"));
  QJsonObject deepseek = jsonfile::objectAt(providers, QStringLiteral("deepseek"));
  const QJsonArray entries = withModelEntry(deepseek.value(QStringLiteral("models")), model);
  // Address and token are written anew on each run, so a renewed token reaches the runtime; the
  // stored address is used when there is one, else the default.
  deepseek.insert(QStringLiteral("baseUrl"),
                  credentials_.loadString(AgentProvisionService::urlAccount).value_or(credentials_.defaultProxyURL()));
  deepseek.insert(QStringLiteral("apiKey"), agentToken);
  deepseek.insert(QStringLiteral("api"), QStringLiteral("openai-completions"));
  deepseek.insert(QStringLiteral("models"), entries);
  providers.insert(QStringLiteral("deepseek"), deepseek);
  models.insert(QStringLiteral("providers"), providers);
  config.insert(QStringLiteral("models"), models);

  QJsonObject agents = jsonfile::objectAt(config, QStringLiteral("agents"));
  QJsonObject defaults = jsonfile::objectAt(agents, QStringLiteral("defaults"));
  // The provider's name goes in front of the model, matching the "deepseek" key above; the entry
  // in the provider's own list has the bare id.
  defaults.insert(QStringLiteral("model"), QStringLiteral("deepseek/") + model);
  setIfMissing(defaults, QStringLiteral("maxConcurrent"), 4);
  setIfMissing(defaults, QStringLiteral("workspace"), QDir(AgentPaths::agentWorkspaceDirectory()).absolutePath());
  setIfMissing(defaults, QStringLiteral("compaction"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("safeguard")}});
  agents.insert(QStringLiteral("defaults"), defaults);
  config.insert(QStringLiteral("agents"), agents);

  const QString security = zudoVadaExecPolicy(sandboxMode);
  QJsonObject tools = jsonfile::objectAt(config, QStringLiteral("tools"));
  QJsonObject sandbox = jsonfile::objectAt(tools, QStringLiteral("sandbox"));
  QJsonObject sandboxTools = jsonfile::objectAt(sandbox, QStringLiteral("tools"));
  setIfMissing(sandboxTools, QStringLiteral("allow"),
               QJsonArray{QStringLiteral("group:fs"), QStringLiteral("group:runtime"), QStringLiteral("browser"),
                          QStringLiteral("memory_get"), QStringLiteral("memory_search")});
  sandbox.insert(QStringLiteral("tools"), sandboxTools);
  tools.insert(QStringLiteral("sandbox"), sandbox);
  // Replaced as a whole, not merged: other keys under "exec" do not survive, while the allowed
  // tools above are set only when missing.
  tools.insert(QStringLiteral("exec"),
               QJsonObject{{QStringLiteral("security"), security}, {QStringLiteral("ask"), QStringLiteral("off")}});
  tools.insert(QStringLiteral("fs"), QJsonObject{{QStringLiteral("workspaceOnly"), false}});
  config.insert(QStringLiteral("tools"), tools);

  setIfMissing(config, QStringLiteral("channels"), QJsonObject{});

  // The file carries the proxy token.
  jsonfile::writeObject(path, config, ownerOnlyFile);
  // The policy file gets the same level as the configuration, also as its fallback: "read-only"
  // gives deny, off, deny. Both files must be written from one value, or they would disagree about
  // what may run.
  ensureExecApprovalsPolicy(security, QStringLiteral("off"), security);
  logLine(u"%1Config written to %2", QLatin1String(logPrefix), path);
}

QCoro::Task<void> AgentConfigManager::generateConfigInBackground(QString agentToken, QString model,
                                                                 QString sandboxMode) {
  // The strings are copied into the work because it runs on another thread; the manager is held
  // only by its address and has to live until the task is done.
  auto work = [this, agentToken, model, sandboxMode] { generateConfig(agentToken, model, sandboxMode); };
  co_await runInBackground(std::move(work));
}

void AgentConfigManager::updateZudoVadaWorkspace(const QString& path) {
  const QString configPath = AgentPaths::configPath();
  try {
    // A file that holds some other JSON is the user's or the runtime's
    // business: it is never replaced by an object of ours.
    const auto value = jsonfile::readValue(configPath);
    if (!value || !value->isObject()) return;
    auto config = std::optional<QJsonObject>(value->toObject());
    QJsonObject agents = jsonfile::objectAt(*config, QStringLiteral("agents"));
    QJsonObject defaults = jsonfile::objectAt(agents, QStringLiteral("defaults"));
    // An unchanged path ends the call before the write, so the file is not touched for nothing.
    if (defaults.value(QStringLiteral("workspace")) == QJsonValue(path)) return;
    defaults.insert(QStringLiteral("workspace"), path);
    agents.insert(QStringLiteral("defaults"), defaults);
    config->insert(QStringLiteral("agents"), agents);
    jsonfile::writeObject(configPath, *config, ownerOnlyFile);
    logLine(u"[AgentViewModel] Updated ZudoVada workspace to: %1", path);
  } catch (const FileError& error) {
    // A failure is only logged, so callers cannot tell from the call whether the new path was
    // stored.
    logLine(u"[AgentViewModel] Failed to update ZudoVada workspace: %1", error.description());
  }
}

QCoro::Task<void> AgentConfigManager::updateZudoVadaWorkspaceInBackground(QString path) {
  auto work = [path] { updateZudoVadaWorkspace(path); };
  co_await runInBackground(std::move(work));
}

}  // namespace zorva
