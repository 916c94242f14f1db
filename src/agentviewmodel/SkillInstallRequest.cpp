#include "agentviewmodel/SkillInstallRequest.h"

#include "platform/Clock.h"

#include <QPointer>

namespace zorva {

SkillInstallRequest::SkillInstallRequest(Steps steps, Clock& clock, QObject* parent)
    : QObject(parent), steps_(std::move(steps)), clock_(clock) {}

void SkillInstallRequest::send(const QString& text) {
  if (steps_.createGeneralSession) steps_.createGeneralSession();
  if (steps_.showAgentSection) steps_.showAgentSection();
  if (steps_.setAgentInput) steps_.setAgentInput(text);
  if (steps_.sendAgentMessage) steps_.sendAgentMessage();
  // The reload also runs when this object goes before the wait ends: the
  // shared list is refreshed whatever happens to the window.
  auto reload = steps_.reloadSkills;
  QPointer<SkillInstallRequest> self(this);
  auto* guard = new QObject;
  QObject::connect(this, &QObject::destroyed, guard, [guard, reload] {
    if (reload) reload();
    guard->deleteLater();
  });
  clock_.schedule(reloadDelay, this, [guard, reload, self] {
    if (self) QObject::disconnect(self, &QObject::destroyed, guard, nullptr);
    delete guard;
    if (reload) reload();
  });
}

}  // namespace zorva
