/*
 * Runs the runtime's program and the marketplace tool as child processes and turns what they print
 * into published state or result texts. An operation first has its arguments built, and a refused
 * name, query or slug ends it before a child starts; then it finds a program, awaits the child and
 * reads the result. Switching or installing a skill ends in loadSkills on success, so the list
 * shown comes from the runtime and not from a local edit. Coroutines that use members after a
 * suspension hold a QPointer and stop when the service is gone.
 */
#include "agent/AgentSkillsService.h"

#include "agent/AgentPaths.h"
#include "agent/ChildProgram.h"
#include "agent/RuntimeCommands.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>

namespace zorva {

namespace {

// Relative to the agent folder; marketplaceTool joins the two.
const QString kMarketplaceScript = QStringLiteral("zudovada/node_modules/zudohub/dist/index.js");

// The app's environment with the usual program folders before its own PATH.
QProcessEnvironment childEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // With an own PATH of /opt/x the child gets
  // /opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/opt/x, so the usual folders win when both hold
  // a program of the same name.
  environment.insert(QStringLiteral("PATH"), QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:") +
                                                 environment.value(QStringLiteral("PATH")));
  return environment;
}

ChildOptions childOptions() {
  ChildOptions options;
  options.environment = childEnvironment();
  return options;
}

// Why a child failed, for the user: its launch error, else the end of its
// error output, else its exit status.
QString failureText(const ChildResult& result) {
  if (!result.started) return result.launchError;
  // A child that ends with code 3 and prints no error text gives "код завершения 3".
  const QString tail = result.errorTail(300);
  return tail.isEmpty() ? QStringLiteral("код завершения %1").arg(result.exitCode) : tail;
}

// Shapes a failed lookup as a child's result, so loadSkills and toggleSkill report it on their
// ordinary failure path.
ChildResult notFound(const QString& program) {
  ChildResult result;
  result.launchError = QStringLiteral("программа %1 не найдена").arg(program);
  return result;
}

}  // namespace

AgentSkillsService& AgentSkillsService::shared() {
  // Built on first use and never deleted, so no destructor runs at exit. That first use may come
  // from another thread, hence the move to the application's thread.
  static AgentSkillsService* service = [] {
    auto* s = new AgentSkillsService();
    if (QCoreApplication::instance()) s->moveToThread(QCoreApplication::instance()->thread());
    return s;
  }();
  return *service;
}

AgentSkillsService::AgentSkillsService(QObject* parent) : QObject(parent) {}

AgentSkillsService::AgentSkillsService(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

ProgramLookup& AgentSkillsService::programs() const {
  return options_.programs ? *options_.programs : ProgramLookup::shared();
}

QString AgentSkillsService::agentDirectory() const {
  return options_.agentDirectory.isEmpty() ? AgentPaths::agentDirectory() : options_.agentDirectory;
}

QCoro::Task<ChildResult> AgentSkillsService::runRuntime(QStringList arguments) {
  const auto program = programs().find(QStringLiteral("zudovada"));
  if (!program) co_return notFound(QStringLiteral("zudovada"));
  auto running = runChildProgram(*program, arguments, childOptions());
  co_return co_await std::move(running);
}

// Both forms carry exactly one leading argument, the script for node or "--no-install" for npx,
// and the callers tell the forms apart by it.
std::optional<std::pair<QString, QStringList>> AgentSkillsService::marketplaceTool() const {
  const QString directory = agentDirectory();
  const QString node = directory + QStringLiteral("/node");
  const QString script = directory + QLatin1Char('/') + kMarketplaceScript;
  // Both halves must be there: a node without the script, or the reverse, falls through to npx.
  if (QFileInfo(node).isExecutable() && QFileInfo(script).isFile()) return std::make_pair(node, QStringList{script});
  if (const auto npx = programs().find(QStringLiteral("npx")))
    return std::make_pair(*npx, QStringList{QStringLiteral("--no-install")});
  return std::nullopt;
}

void AgentSkillsService::setSkills(QList<AgentSkill> skills) {
  skills_ = skills::arranged(std::move(skills));
  Q_EMIT skillsChanged();
  Q_EMIT stateChanged();
}

QCoro::Task<void> AgentSkillsService::loadSkills() {
  QPointer<AgentSkillsService> self(this);
  // Remembered before the child runs, because it decides how the load shows. Over a list already
  // on screen a reload is quiet: no loading flag, and a failure goes to the log while the old list
  // stays.
  const bool wasEmpty = skills_.isEmpty();
  if (wasEmpty) isLoading_ = true;
  errorMessage_.reset();
  Q_EMIT stateChanged();

  const QStringList arguments = runtimecommands::skillsList();
  auto running = runRuntime(arguments);
  const ChildResult result = co_await std::move(running);
  if (!self) co_return;
  QString failure;
  if (!result.started) {
    failure = result.launchError;
  } else {
    // The output is decoded whatever the exit code, so a child that prints a valid list and then
    // exits with 1 still counts as a success. The code only picks the error text once decoding has
    // failed.
    try {
      QList<AgentSkill> loaded = json::decodeBytes<SkillsResponse>(result.standardOutput).skills;
      // Reached only after a full decode, so a broken reply leaves the previous list untouched.
      skills_ = skills::arranged(std::move(loaded));
      Q_EMIT skillsChanged();  // the state follows below
    } catch (const json::DecodeError& error) {
      failure = result.exitCode != 0 ? failureText(result) : error.message();
    }
  }
  if (!failure.isEmpty()) {
    logLine(u"[AgentSkillsService] Failed to load skills: %1", logSnippet(failure, 300));
    if (wasEmpty) errorMessage_ = QStringLiteral("Не удалось загрузить навыки: ") + failure;
  }
  if (wasEmpty) isLoading_ = false;
  Q_EMIT stateChanged();
}

QCoro::Task<void> AgentSkillsService::toggleSkill(AgentSkill skill) {
  QPointer<AgentSkillsService> self(this);
  // Gives nothing for a name it refuses, and then no child runs.
  const auto arguments = runtimecommands::pluginToggle(skill.disabled, skill.name);
  if (!arguments) {
    errorMessage_ = QStringLiteral("Ошибка: недопустимое имя навыка");
    Q_EMIT stateChanged();
    co_return;
  }
  auto running = runRuntime(*arguments);
  const ChildResult result = co_await std::move(running);
  if (!self) co_return;
  if (!result.succeeded()) {
    // The runtime refused: say so, and keep the error on screen (a reload
    // would clear it).
    errorMessage_ = QStringLiteral("Ошибка: ") + failureText(result);
    Q_EMIT stateChanged();
    co_return;
  }
  auto reloading = loadSkills();
  co_await std::move(reloading);
}

QCoro::Task<AgentSkillsService::SearchOutcome> AgentSkillsService::searchMarketplace(QString query) {
  SearchOutcome outcome;
  // Checked before the tool is looked for, so a refused query is reported as such even where the
  // tool is missing.
  const auto ownArguments = runtimecommands::marketplaceSearch(query);
  if (!ownArguments) {
    outcome.error = QStringLiteral("Запрос не может начинаться с «-»");
    co_return outcome;
  }
  const auto tool = marketplaceTool();
  if (!tool) {
    logLine(QStringLiteral("[AgentSkillsService] Search error: the marketplace tool is missing"));
    outcome.error = toolMissingText;
    co_return outcome;
  }
  // For own arguments "zudohub", A, B, npx gets "--no-install", "zudohub", A, B and node gets the
  // script, A, B.
  QStringList arguments = tool->second;
  // The bundle's own tool is run directly and takes no "zudohub" first.
  arguments += tool->second.isEmpty() || tool->second.first() == QLatin1String("--no-install")
                   ? *ownArguments
                   : ownArguments->mid(1);
  auto running = runChildProgram(tool->first, arguments, childOptions());
  const ChildResult result = co_await std::move(running);
  // The user reads the same text as for a missing tool; the launch error itself goes to the log.
  if (!result.started) {
    logLine(u"[AgentSkillsService] Search error: %1", result.launchError);
    outcome.error = toolMissingText;
    co_return outcome;
  }
  // The two streams are parsed as one text. The line break between them keeps the last output line
  // from merging with the first error line, since the parser works by lines.
  const QString text = QString::fromUtf8(result.standardOutput) + QLatin1Char('\n') +
                       QString::fromUtf8(result.errorOutput);
  logLine(u"[AgentSkillsService] Search output: %1", logSnippet(text, 300));
  outcome.results = skills::parseMarketplaceOutput(text);
  // Results outweigh a failing exit code. No results with code 0 is an ordinary empty answer, with
  // no error set.
  if (outcome.results.isEmpty() && result.exitCode != 0)
    outcome.error = QStringLiteral("Поиск не удался: ") + failureText(result);
  co_return outcome;
}

QCoro::Task<QString> AgentSkillsService::installFromMarketplace(QString slug) {
  QPointer<AgentSkillsService> self(this);
  const auto ownArguments = runtimecommands::marketplaceInstall(slug);
  if (!ownArguments) co_return QStringLiteral("Ошибка установки: недопустимый идентификатор навыка");
  const auto tool = marketplaceTool();
  if (!tool) co_return QStringLiteral("Ошибка установки: ") + toolMissingText;
  QStringList arguments = tool->second;
  arguments += tool->second.first() == QLatin1String("--no-install") ? *ownArguments : ownArguments->mid(1);
  auto running = runChildProgram(tool->first, arguments, childOptions());
  const ChildResult result = co_await std::move(running);
  // With the service gone there is no list to reload, and the caller gets an empty text.
  if (!self) co_return QString();
  if (!result.succeeded()) co_return QStringLiteral("Ошибка установки: ") + failureText(result);
  // The outcome of the reload does not change the answer: the installation has already succeeded.
  // Nothing after this needs the service, as sendNotification is static and the slug lives in the
  // coroutine.
  auto reloading = loadSkills();
  co_await std::move(reloading);
  sendNotification(QStringLiteral("Навык установлен"), slug + QStringLiteral(" успешно добавлен"));
  co_return QStringLiteral("Навык ") + slug + QStringLiteral(" установлен");
}

void AgentSkillsService::sendNotification(const QString& title, const QString& body) {
  NotificationCenter::defaultCenter().post(notifications::showUserNotification, {},
                                           {{QStringLiteral("title"), title}, {QStringLiteral("body"), body}});
}

}  // namespace zorva
