/*
 * Feeds the agent tab of the settings window from a set of injected dependencies and turns its
 * button presses into calls on them. Version, progress and error texts are computed from the
 * updater on each read, so nothing of it is copied here; its signals are passed on as one. The
 * sandbox choice goes to the defaults first and then, on a background thread, into the runtime's
 * configuration file. Longer steps are coroutines that nobody waits for, so each one guards what
 * it touches after a suspension, and a visit counter stops the opening sequence once the page is
 * left.
 */
#include "agentviewmodel/AgentSettingsPageModel.h"

#include "agent/AgentConfigManager.h"
#include "agent/AgentModelOptions.h"
#include "agent/AgentPaths.h"
#include "agent/AgentProcessManager.h"
#include "agent/AgentProvisionService.h"
#include "agent/AgentUpdater.h"
#include "agentviewmodel/AgentViewModel.h"
#include "chat/ErrorText.h"
#include "platform/Background.h"
#include "platform/FileReveal.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>

namespace zorva {

// The updater, process manager and defaults are taken as pointers right here, while the token,
// provisioning and configuration services are only reached when their lambda is called.
// cachedToken and generateConfig capture nothing, so copies of them can run on another thread
// without the page.
AgentSettingsPageModel::Dependencies AgentSettingsPageModel::sharedDependencies() {
  Dependencies d;
  d.updater = &AgentUpdater::shared();
  d.processManager = &AgentProcessManager::shared();
  d.defaults = &UserDefaults::standard();
  d.listTokens = [] { return AgentTokenService::shared().listTokens(); };
  d.cachedToken = [] { return AgentProvisionService::shared().loadString(AgentProvisionService::tokenAccount); };
  d.generateConfig = [](const QString& token, const QString& model, const QString& sandbox) {
    AgentConfigManager::shared().generateConfig(token, model, sandbox);
  };
  d.open = [](const QString& path) { openLocalFile(path); };
  d.configPath = AgentPaths::configPath();
  d.logsFolder = QDir(AgentPaths::agentDirectory()).filePath(QStringLiteral("logs"));
  return d;
}

// Reads the stored choices once; later changes to the defaults made elsewhere are not picked up by
// this object.
AgentSettingsPageModel::AgentSettingsPageModel(Dependencies deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {
  UserDefaults* defaults = deps_.defaults;
  std::optional<QString> stored = defaults ? defaults->string(AgentModelSelection::selectedModelKey) : std::nullopt;
  // The legacy key counts only when the current one holds nothing at all. If both are absent,
  // normalizedModel() receives an empty optional and picks the result.
  if (!stored && defaults) stored = defaults->string(AgentModelSelection::legacyModelKey);
  selectedModel_ = agentmodels::normalizedModel(stored);
  // A stored mode is taken without checking it against sandboxModes. An unknown one gives
  // sandboxIndex() -1 and an empty description until the user chooses another.
  sandboxMode_ = (defaults ? defaults->string(AgentViewModel::sandboxKey) : std::nullopt)
                     .value_or(QStringLiteral("standard"));
  if (AgentUpdater* updater = deps_.updater) {
    // Both signals lead to updaterChanged because it is the notifier of every updater-backed
    // property, so a progress step also makes the views read the versions and errors again.
    connect(updater, &AgentUpdater::stateChanged, this, &AgentSettingsPageModel::updaterChanged);
    connect(updater, &AgentUpdater::progressChanged, this, &AgentSettingsPageModel::updaterChanged);
  }
}

AgentSettingsPageModel::~AgentSettingsPageModel() = default;

// Three answers: the version when it is known, "неизвестно" when the files are there but no
// version was read, and "не установлен" when there are no files or no updater.
QString AgentSettingsPageModel::localVersionText() const {
  AgentUpdater* u = deps_.updater;
  if (u && u->localVersion()) return u->localVersion()->zudovada;
  return u && u->hasBinaries() ? QStringLiteral("неизвестно") : QStringLiteral("не установлен");
}

QString AgentSettingsPageModel::remoteVersionText() const {
  AgentUpdater* u = deps_.updater;
  return u && u->remoteVersion() ? u->remoteVersion()->zudovada : QStringLiteral("не проверялась");
}

bool AgentSettingsPageModel::isCheckingForUpdates() const {
  return deps_.updater && deps_.updater->isCheckingForUpdates();
}
bool AgentSettingsPageModel::updateAvailable() const { return deps_.updater && deps_.updater->updateAvailable(); }
bool AgentSettingsPageModel::isUpdating() const { return deps_.updater && deps_.updater->isUpdating(); }

QString AgentSettingsPageModel::progressText() const {
  const QString status = deps_.updater ? deps_.updater->statusText() : QString();
  return status.isEmpty() ? QStringLiteral("Обновление...") : status;
}

// A negative downloadProgress() means that the share is unknown. progressValue() then gives 0, so
// -1 reads as indeterminate with value 0, while 0.4 reads as determinate with 0.4.
bool AgentSettingsPageModel::progressIndeterminate() const {
  return deps_.updater && deps_.updater->downloadProgress() < 0;
}

double AgentSettingsPageModel::progressValue() const {
  const double p = deps_.updater ? deps_.updater->downloadProgress() : 0;
  // Keeps the value within 0 to 1 for the progress bar: 1.2 becomes 1.0.
  return p < 0 ? 0 : std::min(p, 1.0);
}

QString AgentSettingsPageModel::updateError() const {
  if (!deps_.updater) return {};
  // A failed installation stays through the checks that reopening the page
  // runs; a failed check is told beside it.
  QStringList lines;
  if (!deps_.updater->installError().isEmpty()) lines << deps_.updater->installError();
  if (!deps_.updater->updateErrorText().isEmpty()) lines << deps_.updater->updateErrorText();
  return lines.join(QLatin1Char('\n'));
}

// The order must match sandboxModes, as the views and chooseSandbox() exchange only the index: 2
// is "Открытый" here and "permissive" there.
QStringList AgentSettingsPageModel::sandboxLabels() const {
  return {QStringLiteral("Ограниченный"), QStringLiteral("Стандартный"), QStringLiteral("Открытый")};
}

QString AgentSettingsPageModel::sandboxDescription(const QString& mode) {
  if (mode == QLatin1String("locked"))
    return QStringLiteral("Агент может только читать файлы и выполнять безопасные команды.");
  if (mode == QLatin1String("standard"))
    return QStringLiteral("Агент может читать, писать файлы и выполнять команды в домашней папке.");
  if (mode == QLatin1String("permissive"))
    return QStringLiteral("Агент имеет полный доступ к файловой системе и командам. Используйте с осторожностью.");
  return {};
}

// Each appearance takes a new number and hands it to its own sequence. If the page appears as
// visit 1 and then goes away, visit_ is 2, and the first sequence ends at its next comparison.
void AgentSettingsPageModel::appear() { showPage(++visit_); }

void AgentSettingsPageModel::disappear() { ++visit_; }

// The steps run one after another, with the visit compared between them; a step already waiting is
// not interrupted, so a token list may still arrive after the page was left.
QCoro::Task<void> AgentSettingsPageModel::showPage(quint64 visit) {
  QPointer<AgentSettingsPageModel> self(this);
  QPointer<AgentUpdater> updater = deps_.updater;
  if (updater) co_await updater->refreshLocalVersion();
  // self is tested first, since reading visit_ on a destroyed page would be invalid.
  if (!self || visit != visit_) co_return;
  co_await loadTokens();
  if (!self || visit != visit_ || !updater) co_return;
  // Without the runtime's files no check starts by itself.
  if (updater->hasBinaries()) co_await updater->checkForUpdates();
}

QCoro::Task<void> AgentSettingsPageModel::loadTokens() {
  if (!deps_.listTokens) co_return;
  QPointer<AgentSettingsPageModel> self(this);
  // The old error goes at once, but the old tokens stay until a new list replaces them, and remain
  // after a failure.
  tokenError_.clear();
  Q_EMIT tokensChanged();
  try {
    // The result lands in a local first, because the page may have been destroyed during the wait;
    // only after the test of self is a member written.
    QList<AgentTokenInfo> tokens = co_await deps_.listTokens();
    if (!self) co_return;
    tokens_ = std::move(tokens);
  } catch (const std::exception& e) {
    if (!self) co_return;
    tokenError_ = QStringLiteral("Не удалось загрузить токены");
    logLine(u"[AgentSettings] Failed to load tokens: %1", errorText(e));
  }
  Q_EMIT tokensChanged();
}

// Refused while a check or an installation is running. The returned task is dropped, and the check
// carries on without it.
void AgentSettingsPageModel::checkForUpdates() {
  if (!deps_.updater || !canCheck()) return;
  deps_.updater->checkForUpdates();
}

// Unlike a check, an installation is refused only by another installation, so it may start while a
// check is still running.
void AgentSettingsPageModel::installUpdate() {
  if (!deps_.updater || !canUpdate()) return;
  // The progress shows at once, before anything is waited for.
  deps_.updater->prepareForInstall();
  install();
}

// Needs an updater, which installUpdate() has tested before calling. No member of the page is used
// after the wait, so no guard on the page itself is needed.
QCoro::Task<void> AgentSettingsPageModel::install() {
  // Not tied to the page: an installation runs on once the page is closed,
  // its outcome landing in the shared updater.
  QPointer<AgentUpdater> updater = deps_.updater;
  try {
    co_await updater->downloadAndInstall();
  } catch (const std::exception& e) {
    // The updater keeps why, in Russian, until the next installation.
    if (!updater) co_return;
    logLine(u"[AgentSettings] Agent update failed: %1", errorText(e));
  }
}

void AgentSettingsPageModel::chooseSandbox(int index) {
  // Choosing the current mode again does nothing, so the configuration is not rewritten for it.
  // The range test comes first, as it protects the indexing.
  if (index < 0 || index >= sandboxModes.size() || sandboxModes[index] == sandboxMode_) return;
  sandboxMode_ = sandboxModes[index];
  if (deps_.defaults) deps_.defaults->set(AgentViewModel::sandboxKey, sandboxMode_);
  Q_EMIT sandboxChanged();
  regenerate();
}

// Everything the worker needs is copied out before the wait: it never reaches into the page, which
// may be destroyed meanwhile. The written mode is therefore the one held when this call began, and
// the outcome is logged even if the page is gone, but signalled only if it still exists.
QCoro::Task<void> AgentSettingsPageModel::regenerate() {
  QPointer<AgentSettingsPageModel> self(this);
  auto cached = deps_.cachedToken;
  auto generate = deps_.generateConfig;
  const QString path = deps_.configPath;
  const QString model = selectedModel_;
  const QString sandbox = sandboxMode_;
  // The secret store and the file are read off the window's thread.
  auto work = [path, cached, generate, model, sandbox] {
    QString error;
    // No file: nothing is read from the secret store either.
    if (!QFileInfo(path).isFile()) return std::make_pair(Regeneration::noFile, error);
    const std::optional<QString> token = cached ? cached() : std::nullopt;
    const Regeneration outcome = regenerateConfig(path, token, model, sandbox, generate, &error);
    return std::make_pair(outcome, error);
  };
  const auto [outcome, error] = co_await runInBackground(std::move(work));
  if (outcome == Regeneration::written)
    logLine(u"[AgentSettings] Config regenerated with model=%1, sandbox=%2", model, sandbox);
  else if (outcome == Regeneration::failed)
    logLine(u"[AgentSettings] Failed to regenerate config: %1", error);
  if (self) Q_EMIT configRegenerated(outcome);
}

// Checks from the cheapest condition on, and each early return leaves the file as it was. The file
// must parse to a JSON object even when a cached token makes its own key unnecessary, so a damaged
// configuration is not overwritten. `error` is filled only for Regeneration::failed.
AgentSettingsPageModel::Regeneration AgentSettingsPageModel::regenerateConfig(
    const QString& configPath, const std::optional<QString>& cachedToken, const QString& model, const QString& sandbox,
    const std::function<void(const QString&, const QString&, const QString&)>& generate, QString* error) {
  if (!QFileInfo(configPath).isFile()) return Regeneration::noFile;
  QFile file(configPath);
  if (!file.open(QIODevice::ReadOnly)) return Regeneration::unreadable;
  QJsonParseError parse;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
  if (parse.error != QJsonParseError::NoError || !document.isObject()) return Regeneration::unreadable;
  std::optional<QString> token = cachedToken;
  if (!token) token = agentApiKey(document.object());
  if (!token) return Regeneration::noToken;
  try {
    if (generate) generate(*token, model, sandbox);
    return Regeneration::written;
  } catch (const std::exception& e) {
    if (error) *error = errorText(e);
    return Regeneration::failed;
  }
}

std::optional<QString> AgentSettingsPageModel::agentApiKey(const QJsonObject& config) {
  // A missing or wrongly typed level turns into an empty object, so the chain needs no checks in
  // between and simply finds no key.
  const QJsonObject providers = config.value(QStringLiteral("models")).toObject().value(QStringLiteral("providers")).toObject();
  // The order decides: with "deepseek" holding an empty apiKey and "dedavur" holding "k2", the
  // result is "k2".
  for (const QString& name : {QStringLiteral("deepseek"), QStringLiteral("dedavur")}) {
    const QJsonValue key = providers.value(name).toObject().value(QStringLiteral("apiKey"));
    if (key.isString() && !key.toString().isEmpty()) return key.toString();
  }
  const QJsonValue ai = config.value(QStringLiteral("ai"));
  if (ai.isObject()) {
    const QJsonValue key = ai.toObject().value(QStringLiteral("apiKey"));
    // An empty string is returned here as a present value, so the caller does not see it as
    // noToken.
    if (key.isString()) return key.toString();
  }
  return std::nullopt;
}

void AgentSettingsPageModel::openLogsFolder() {
  if (deps_.open) deps_.open(deps_.logsFolder);
}

void AgentSettingsPageModel::openConfiguration() {
  if (deps_.open) deps_.open(deps_.configPath);
}

// Clears the stored activation flag, then stops the process. The sandbox mode, the model and the
// configuration file are not touched here.
void AgentSettingsPageModel::resetActivation() {
  if (deps_.defaults) deps_.defaults->set(AgentViewModel::activatedKey, false);
  if (deps_.processManager) deps_.processManager->stop();
}

}  // namespace zorva
