#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace zorva {

class Clock;

// What the main window does with an install request from the skills page:
// opens a general agent session, shows the agent section, puts the text into
// the agent's input and sends it, and 30 seconds later reloads the skills
// list so the page shows what the agent installed. The window gives the
// steps; this keeps their order and the wait.
class SkillInstallRequest : public QObject {
  Q_OBJECT
 public:
  struct Steps {
    std::function<void()> createGeneralSession;
    std::function<void()> showAgentSection;
    std::function<void(const QString&)> setAgentInput;
    std::function<void()> sendAgentMessage;
    std::function<void()> reloadSkills;
  };
  static constexpr std::chrono::seconds reloadDelay{30};

  SkillInstallRequest(Steps steps, Clock& clock, QObject* parent = nullptr);

  // The page's `sendToAgent`.
  void send(const QString& text);

 private:
  Steps steps_;
  Clock& clock_;
};

}  // namespace zorva
