#pragma once

#include "agent/AgentSkills.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class ProgramLookup;
struct ChildResult;

// The one source of the local agent's skills: lists them through the
// runtime's command ("zudovada skills list --json"), switches one on or off,
// searches the skills marketplace and installs from it. The marketplace tool
// is never fetched at run time: the copy inside the installed runtime bundle
// runs, else the package runner's own copy ("npx --no-install"). Lives on the
// UI thread; every child runs outside it.
class AgentSkillsService : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY stateChanged)
 public:
  struct Options {
    ProgramLookup* programs = nullptr;  // the shared lookup when not given
    // The agent folder, where the runtime bundle (and its marketplace tool)
    // lies; the shared one when empty.
    QString agentDirectory;
  };

  // What a marketplace search gives: the results, or why there are none.
  struct SearchOutcome {
    QList<MarketplaceSkill> results;
    QString error;  // empty when the search ran
  };

  static AgentSkillsService& shared();
  explicit AgentSkillsService(QObject* parent = nullptr);
  explicit AgentSkillsService(Options options, QObject* parent = nullptr);

  const QList<AgentSkill>& skills() const { return skills_; }
  bool isLoading() const { return isLoading_; }
  const std::optional<QString>& errorMessage() const { return errorMessage_; }
  QString errorMessageText() const { return errorMessage_.value_or(QString()); }

  // Publishes a list as a load would (arranged); benchmarks fill it directly.
  void setSkills(QList<AgentSkill> skills);

  // Never throw; the outcome is the published state.
  QCoro::Task<void> loadSkills();
  QCoro::Task<void> toggleSkill(AgentSkill skill);

  QCoro::Task<SearchOutcome> searchMarketplace(QString query);
  // The result line shown to the user ("Навык … установлен" or the failure).
  QCoro::Task<QString> installFromMarketplace(QString slug);
  static QString installPrompt(const AgentSkill& skill) { return skills::installPrompt(skill); }

  // A desktop notification, through the app's notification hub.
  static void sendNotification(const QString& title, const QString& body);

  static inline const QString toolMissingText = QStringLiteral(
      "Маркетплейс ZudoHub недоступен: инструмент не найден. Установите или обновите агента в настройках.");

 Q_SIGNALS:
  void skillsChanged();
  void stateChanged();

 private:
  QString agentDirectory() const;
  QCoro::Task<ChildResult> runRuntime(QStringList arguments);
  // The marketplace tool's program and the arguments before its own.
  std::optional<std::pair<QString, QStringList>> marketplaceTool() const;
  ProgramLookup& programs() const;

  Options options_;
  QList<AgentSkill> skills_;
  bool isLoading_ = false;
  std::optional<QString> errorMessage_;
};

}  // namespace zorva
