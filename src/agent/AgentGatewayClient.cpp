/*
 * Runs the agent runtime as one child process per message and turns its error output into events.
 * sendMessage creates a run owned by the client, and the execute coroutine checks the installation
 * and the tokens in the background, launches the process and waits for its exit. Output lines pass
 * through handleLines, which yields tool events as they come; the answer's text follows after the
 * exit. A per-run configuration copy holds the proxy token, so the ends of execute, the run's
 * destructor, endAllRuns and the leftover sweep all work to remove it.
 */
#include "agent/AgentGatewayClient.h"

#include "agent/AgentConfigManager.h"
#include "agent/AgentPaths.h"
#include "agent/AgentProvisionService.h"
#include "agent/JsonFile.h"
#include "agent/RuntimeCommands.h"
#include "api/APIClient.h"
#include "platform/AppLifetime.h"
#include "platform/Background.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>

#include <qcoro/qcorosignal.h>

namespace zorva {

namespace {

const QString bundleSetupHint = QStringLiteral(" не найден. Запустите scripts/prepare-agent-bundle.sh");

// The order of the candidates is their priority. Empty ones are skipped, so a caller can pass an
// empty string for a place that does not exist. The fallback is returned unchecked.
QString firstExisting(const QStringList& candidates, const QString& fallback) {
  for (const QString& path : candidates)
    if (!path.isEmpty() && QFileInfo::exists(path)) return path;
  return fallback;
}

// Ends with a slash, so a file name is appended directly. Test for empty first, or the name alone
// would become a relative path.
QString bundledAgentFolder() {
  const QString resources = AgentPaths::bundledResourcesDirectory();
  return resources.isEmpty() ? QString() : resources + QStringLiteral("/Agent/");
}

// What the checks before a launch found.
struct Prepared {
  // When set, the run must not be launched and the other fields may be only partly filled.
  std::optional<QString> error;
  QString node;
  QString script;
  QString proxyToken;
  QString proxyUrl;
  QString serviceToken;
  // Empty when no model was asked for or the main configuration could not be read; the runtime
  // then gets no ZUDOVADA_CONFIG_PATH.
  std::optional<QString> configCopy;
};

// May be called twice for one path, for instance by the run's destructor and then by execute; the
// second removal finds no file. The watch is dropped last, so the file is still watched if the app
// dies in between.
void removeCopy(const std::optional<QString>& path) {
  if (!path) return;
  QFile::remove(*path);
  applifetime::dropFile(*path);
}

}  // namespace

// ---- the run --------------------------------------------------------------

AgentRun::~AgentRun() {
  // After finish() there is nothing left to release. A run deleted earlier has its process group
  // killed directly, as it will not be there to wait for a gentler end.
  if (finished_) return;
  if (isRunning()) ProcessGroups::kill(process_->processId());
  removeCopy(configCopy_);
}

// process_ is null before the launch and after a failed one. A process that is still starting
// counts as running.
bool AgentRun::isRunning() const { return process_ && process_->state() != QProcess::NotRunning; }

// Only asks the group to end. The events and finish() come from execute, which is waiting for the
// process to exit.
void AgentRun::abort() {
  if (!isRunning()) return;
  groups_.end(process_->processId());
  logLine(QStringLiteral("[AgentGatewayClient] Process terminated"));
}

// The event is stored before the signal goes out, so a slot already finds it in events_.
void AgentRun::yield(const AgentEvent& event) {
  events_.append(event);
  Q_EMIT eventYielded(event);
}

// A read can stop in the middle of a line, so errorOutput_ is kept across reads and execute
// collects the remainder with finish().
void AgentRun::readErrorOutput() { handleLines(errorOutput_.feed(process_->readAllStandardError())); }

void AgentRun::handleLines(const QStringList& lines) {
  for (const QString& line : lines) {
    if (!line.trimmed().isEmpty()) {
      if (onStderrLine_) onStderrLine_(line);
      Q_EMIT stderrLine(line);
    }
    if (auto event = AgentErrorOutput::toolEvent(line)) yield(*event);
  }
}

// finished_ is set first so that the destructor does no cleanup. deleteLater lets the slots of
// finished() still use the run, but the pointer must not be kept after that.
void AgentRun::finish() {
  finished_ = true;
  Q_EMIT finished();
  deleteLater();
}

// ---- the client -----------------------------------------------------------

AgentGatewayClient& AgentGatewayClient::shared() {
  // The first call should come once QCoreApplication exists, as the quit hook is connected only
  // here.
  static AgentGatewayClient* client = [] {
    Dependencies d;
    d.credentials = &AgentProvisionService::shared();
    d.serviceToken = [] { return APIClient::shared().authToken(); };
    auto* made = new AgentGatewayClient(std::move(d));
    // The shared client is never destroyed: its runs must not outlive the app.
    if (QCoreApplication* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, made, [made] { made->endAllRuns(); });
    return made;
  }();
  return *client;
}

// groups_ reads the member dependencies_, not the moved-from parameter, so dependencies_ has to be
// declared before it.
AgentGatewayClient::AgentGatewayClient(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      dependencies_(std::move(dependencies)),
      groups_(dependencies_.clock ? *dependencies_.clock : Clock::system(), dependencies_.stopGrace) {}

AgentGatewayClient::~AgentGatewayClient() = default;

// All runs are told to end before the single wait, so their grace periods overlap instead of
// adding up. The wait blocks the caller.
void AgentGatewayClient::endAllRuns() {
  const QList<AgentRun*> all = runs();
  int ending = 0;
  for (AgentRun* run : all) {
    if (!run->isRunning()) continue;
    run->abort();
    ++ending;
  }
  if (ending > 0) logLine(u"[AgentGatewayClient] Ending %1 runs", ending);
  groups_.waitUntilEnded();
  // Runs still before their launch, or whose end the loop did not reach.
  for (AgentRun* run : runs()) {
    if (run->isRunning()) ProcessGroups::kill(run->process_->processId());
    // Emptying the field keeps the run's destructor from removing the same copy again.
    removeCopy(std::exchange(run->configCopy_, std::nullopt));
  }
}

// Deletes every file in the folder, including copies in use, so it has to be called before the
// first run starts. A missing folder lists nothing and gives 0.
int AgentGatewayClient::removeLeftoverConfigCopies() {
  QDir folder(AgentPaths::runConfigsDirectory());
  int removed = 0;
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (folder.remove(name)) ++removed;
  if (removed > 0) logLine(u"[AgentGatewayClient] Removed %1 configuration copies left from an earlier run", removed);
  return removed;
}

// A node in the agent folder wins over the bundled one. The system path is returned even when
// nothing is there, so callers check that it exists.
QString AgentGatewayClient::nodePath() {
  const QString bundled = bundledAgentFolder();
  return firstExisting({AgentPaths::agentDirectory() + QStringLiteral("/node"),
                        bundled.isEmpty() ? QString() : bundled + QStringLiteral("node")},
                       QStringLiteral("/usr/local/bin/node"));
}

// Unlike nodePath there is no system fallback: an empty result means the script was not found.
QString AgentGatewayClient::zudovadaPath() {
  const QString bundled = bundledAgentFolder();
  return firstExisting({AgentPaths::agentDirectory() + QLatin1Char('/') + AgentPaths::entryScript,
                        bundled.isEmpty() ? QString() : bundled + AgentPaths::entryScript},
                       QString());
}

bool AgentGatewayClient::isInstalled() {
  const QString script = zudovadaPath();
  return QFileInfo::exists(nodePath()) && !script.isEmpty() && QFileInfo::exists(script);
}

QCoro::Task<bool> AgentGatewayClient::health() {
  auto check = [] { return isInstalled(); };
  co_return co_await runInBackground(std::move(check));
}

// Ownership doubles as the list of runs: it includes those still being prepared and finished ones
// until their deferred deletion.
QList<AgentRun*> AgentGatewayClient::runs() const { return findChildren<AgentRun*>(Qt::FindDirectChildrenOnly); }

void AgentGatewayClient::abort(const QString& sessionId) {
  for (AgentRun* run : runs())
    if (run->sessionId() == sessionId) run->abort();
}

// Applies the chosen model to one run by writing a changed copy; the main configuration file is
// not touched. Blocks on the file system, and a failed write throws.
std::optional<QString> AgentGatewayClient::prepareRuntimeConfig(const std::optional<QString>& model,
                                                                 const QString& proxyToken, const QString& proxyUrl) {
  const QString trimmed = model.value_or(QString()).trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  auto config = jsonfile::readObject(AgentPaths::configPath());
  if (!config) return std::nullopt;

  // Only the first slash separates: "a/b/c" gives provider "a" and model "b/c", while "m1" gives
  // provider "dedavur" and model "m1".
  const qsizetype slash = trimmed.indexOf(QLatin1Char('/'));
  const QString provider = slash >= 0 ? trimmed.left(slash) : QStringLiteral("dedavur");
  const QString modelId = slash >= 0 ? trimmed.mid(slash + 1) : trimmed;

  // objectAt's results are changed as separate values, so each level has to be inserted back into
  // its parent, innermost first, or the change is lost.
  QJsonObject agents = jsonfile::objectAt(*config, QStringLiteral("agents"));
  QJsonObject defaults = jsonfile::objectAt(agents, QStringLiteral("defaults"));
  defaults.insert(QStringLiteral("model"), provider + QLatin1Char('/') + modelId);
  agents.insert(QStringLiteral("defaults"), defaults);
  config->insert(QStringLiteral("agents"), agents);

  QJsonObject models = jsonfile::objectAt(*config, QStringLiteral("models"));
  QJsonObject providers = jsonfile::objectAt(models, QStringLiteral("providers"));
  QJsonObject entry = jsonfile::objectAt(providers, provider);
  const QJsonArray entries = AgentConfigManager::withModelEntry(entry.value(QStringLiteral("models")), modelId);
  // These keys are overwritten whichever provider was named, so its requests go to the proxy;
  // other keys of the entry stay.
  entry.insert(QStringLiteral("api"), QStringLiteral("openai-completions"));
  entry.insert(QStringLiteral("apiKey"), proxyToken);
  entry.insert(QStringLiteral("baseUrl"), proxyUrl);
  entry.insert(QStringLiteral("models"), entries);
  providers.insert(provider, entry);
  models.insert(QStringLiteral("providers"), providers);
  config->insert(QStringLiteral("models"), models);

  // The copy carries the proxy token: a private folder, an owner-only file.
  const QString folder = AgentPaths::runConfigsDirectory();
  ensurePrivateDirectory(folder);
  // The random name gives concurrent runs separate files.
  const QString path = folder + QStringLiteral("/zudovada-") +
                       QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
  // Should the app die before the run ends, the token must not stay behind.
  applifetime::watchFile(path);
  // The path is already watched before the file exists, so a failed write has to take the watch
  // off again before passing the exception on.
  try {
    jsonfile::writeObject(path, *config, ownerOnlyFile);
  } catch (...) {
    applifetime::dropFile(path);
    throw;
  }
  return path;
}

// The client owns the returned run, which deletes itself after finished(); a caller that keeps it
// longer needs a QPointer.
AgentRun* AgentGatewayClient::sendMessage(const QString& message, const QString& sessionId,
                                          const std::optional<QString>& workingDirectory,
                                          const std::optional<QString>& model,
                                          const std::optional<QString>& thinkingLevel) {
  auto* run = new AgentRun(sessionId, groups_, this);
  execute(run, Request{message, sessionId, workingDirectory, model, thinkingLevel});
  return run;
}

// The parameters are taken by value because the coroutine outlives the call. The run can be
// deleted during any co_await, so it is tested again after each before use.
QCoro::Task<void> AgentGatewayClient::execute(QPointer<AgentRun> run, Request request) {
  AgentProvisionService* credentials = dependencies_.credentials;
  auto serviceToken = dependencies_.serviceToken;
  const std::optional<QString> model = request.model;
  // Runs off the calling thread, so it captures neither the client nor the run. The credentials
  // object is a bare pointer and must outlive the work.
  auto checks = [credentials, serviceToken, model]() -> Prepared {
    Prepared p;
    p.node = nodePath();
    p.script = zudovadaPath();
    if (!QFileInfo::exists(p.node)) {
      p.error = QStringLiteral("Node.js") + bundleSetupHint;
      return p;
    }
    if (p.script.isEmpty() || !QFileInfo::exists(p.script)) {
      p.error = QStringLiteral("ZudoVada") + bundleSetupHint;
      return p;
    }
    const auto token = credentials->loadString(AgentProvisionService::tokenAccount);
    if (!token || token->isEmpty()) {
      p.error = QStringLiteral("Не удалось авторизоваться — требуется вход в аккаунт");
      return p;
    }
    p.proxyToken = *token;
    p.proxyUrl = credentials->loadString(AgentProvisionService::urlAccount).value_or(credentials->defaultProxyURL());
    // A FileError is reported with its own description; other exceptions leave the lambda and are
    // caught around the co_await.
    try {
      p.configCopy = prepareRuntimeConfig(model, p.proxyToken, p.proxyUrl);
    } catch (const FileError& error) {
      p.error = QStringLiteral("Не удалось настроить модель агента: ") + error.description();
      return p;
    }
    p.serviceToken = serviceToken ? serviceToken().value_or(QString()) : QString();
    return p;
  };

  Prepared prepared;
  try {
    prepared = co_await runInBackground(std::move(checks));
  } catch (const std::exception& error) {
    prepared.error = QStringLiteral("Не удалось настроить модель агента: ") + QString::fromUtf8(error.what());
  }
  // configCopy_ is not set yet, so nobody but this coroutine knows of the copy.
  if (!run) {
    removeCopy(prepared.configCopy);
    co_return;
  }
  // The checks set no configCopy together with an error, so there is nothing to remove. A run that
  // ends before its process ran yields the error without a done event.
  if (prepared.error) {
    run->yield(AgentEvent::error(*prepared.error));
    run->finish();
    co_return;
  }

  const auto arguments =
      runtimecommands::agentRun(prepared.script, request.message, request.sessionId, request.thinkingLevel);
  if (!arguments) {
    removeCopy(prepared.configCopy);
    run->yield(AgentEvent::error(QStringLiteral("Не удалось запустить агент: недопустимый идентификатор сессии или "
                                                "уровень размышлений")));
    run->finish();
    co_return;
  }

  // Starts empty, not from the app's environment: a variable the runtime needs has to be inserted
  // here.
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin:/opt/homebrew/bin"));
  environment.insert(QStringLiteral("HOME"), AgentPaths::home());
  environment.insert(QStringLiteral("NODE_ENV"), QStringLiteral("production"));
  environment.insert(QStringLiteral("NODE_OPTIONS"), QStringLiteral("--max-old-space-size=1400"));
  environment.insert(QStringLiteral("OPENAI_API_KEY"), prepared.proxyToken);
  environment.insert(QStringLiteral("OPENAI_BASE_URL"), prepared.proxyUrl);
  // The runtime calls the service itself with the user's own token.
  environment.insert(QStringLiteral("DEDAVUR_AUTH_TOKEN"), prepared.serviceToken);
  if (prepared.configCopy) environment.insert(QStringLiteral("ZUDOVADA_CONFIG_PATH"), *prepared.configCopy);

  auto* process = new QProcess(run);
  process->setProgram(prepared.node);
  process->setArguments(*arguments);
  if (request.workingDirectory) process->setWorkingDirectory(*request.workingDirectory);
  process->setProcessEnvironment(environment);
  process->setInputChannelMode(QProcess::ForwardedInputChannel);
  // Has to precede start(). The process id then names the whole group, which abort() and the
  // destructor hand to ProcessGroups.
  ProcessGroups::makeGroupLeader(*process);
  // From here on the run's destructor and endAllRuns can end the process and remove the copy
  // without this coroutine.
  run->process_ = process;
  run->configCopy_ = prepared.configCopy;
  run->onStderrLine_ = onStderrLine_;
  AgentRun* self = run;
  connect(process, &QProcess::readyReadStandardError, run, [self] { self->readErrorOutput(); });
  // Standard output is read only to be discarded, so that it does not pile up in the process's
  // buffer.
  connect(process, &QProcess::readyReadStandardOutput, run, [process] { process->readAllStandardOutput(); });

  // A launch ends in Running or, when the program cannot be started, in
  // NotRunning; either way the state changes once more after Starting. The
  // process's own signals carry Qt's private tag, which must not reach a
  // coroutine's generic signal handler (it arrives there as a null
  // reference): they fire plain one-shots that the coroutine waits for.
  auto* launched = new OneShot(process);
  // Both one-shots are connected before start(), since the state can change inside that call.
  auto* exited = new OneShot(process);
  connect(process, &QProcess::stateChanged, launched, [launched](QProcess::ProcessState state) {
    if (state != QProcess::Starting) launched->fire();
  });
  connect(process, &QProcess::finished, exited, &OneShot::fire);
  process->start(QIODevice::ReadOnly);
  // The done flag is tested first because waiting for a signal that has already fired would not
  // end.
  if (process->state() == QProcess::Starting && !launched->done) co_await qCoro(launched, &OneShot::fired);
  if (!run) {
    removeCopy(prepared.configCopy);
    co_return;
  }
  if (process->state() != QProcess::Running) {
    removeCopy(prepared.configCopy);
    run->yield(AgentEvent::error(QStringLiteral("Не удалось запустить агент: ") + process->errorString()));
    run->process_ = nullptr;
    process->deleteLater();
    run->finish();
    co_return;
  }

  if (process->state() != QProcess::NotRunning && !exited->done) co_await qCoro(exited, &OneShot::fired);
  // Comes before the test of the run, so the copy goes even when the run was deleted meanwhile.
  removeCopy(prepared.configCopy);
  if (!run) co_return;

  // Takes in what arrived after the last read signal, then the unfinished last line. Both must
  // come before finalAnswer(), which needs the complete output.
  run->readErrorOutput();
  run->handleLines(run->errorOutput_.finish());
  // A process killed by a signal has no exit code of its own (Qt reports the
  // signal's number in its place): a death by a signal is never a clean exit.
  const bool killed = process->exitStatus() == QProcess::CrashExit;
  const int exitCode = process->exitCode();
  // After SIGKILL, for example, exitCode is 9, and that number goes into exitSignal_ and the error
  // text.
  if (killed) {
    run->exitSignal_ = exitCode;
    logLine(u"[AgentGatewayClient] Process killed by signal %1", exitCode);
  }
  // A final answer outweighs the exit status: with one, exit code 1 is not reported as an error.
  // Without one, exit code 0 yields only the done event.
  if (const auto answer = run->errorOutput_.finalAnswer()) {
    for (const QString& text : *answer) run->yield(AgentEvent::textChunk(text));
  } else if (killed || exitCode != 0) {
    run->yield(AgentEvent::error(QStringLiteral("Агент завершился с ошибкой (код %1)").arg(exitCode)));
  }
  run->yield(AgentEvent::done());
  run->finish();
}

}  // namespace zorva
