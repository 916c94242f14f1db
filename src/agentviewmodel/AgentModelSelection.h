#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class UserDefaults;

// The agent's model and reasoning depth as the composer's menus and the
// settings page choose them: read from the user's defaults, followed when the
// settings page stores a new choice, narrowed to the models the model proxy
// offers, and stored again when a send uses them.
class AgentModelSelection : public QObject {
  Q_OBJECT

 public:
  static inline const QString selectedModelKey = QStringLiteral("agentSelectedModel");
  static inline const QString legacyModelKey = QStringLiteral("agentModel");
  static inline const QString thinkingLevelKey = QStringLiteral("agentThinkingLevel");

  // The model ids the model proxy offers among the known ones; none when the
  // refresh failed.
  using Refresh = std::function<QCoro::Task<std::optional<QSet<QString>>>()>;

  // `defaults` absent: nothing is read or stored.
  explicit AgentModelSelection(UserDefaults* defaults, QObject* parent = nullptr);

  const QString& selectedModel() const { return selectedModel_; }
  void setSelectedModel(const QString& id);
  const QString& thinkingLevel() const { return thinkingLevel_; }
  void setThinkingLevel(const QString& id);
  const QSet<QString>& availableModelIds() const { return availableModelIds_; }
  // Asks the model proxy once; a failure keeps the whole table.
  QCoro::Task<void> refresh(Refresh refresh);

  // The model a run uses: the choice when the proxy offers it, else the
  // default one. It becomes the choice, and the choice and depth are stored.
  QString settleForRun();

 Q_SIGNALS:
  void changed();

 private:
  // What the model proxy offers (an empty set changes nothing).
  void setAvailableModelIds(const QSet<QString>& ids);

  UserDefaults* defaults_;
  QString selectedModel_;
  QSet<QString> availableModelIds_;
  QString thinkingLevel_;
};

}  // namespace zorva
