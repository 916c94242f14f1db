#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace zorva {

// The two guided tours: the application (chat, voice, media, agent) and the
// local agent (task, working folder, steering).
enum class ZorvaOnboardingKind { app, agent };

// One step of a tour: its texts, its rail symbol, the colour its picture may
// take up, three bullet cards and which drawn mock-up illustrates it. The
// steps are constant data; a step and a bullet are known by their position.
struct ZorvaOnboardingStep {
  // Which mock-up the illustration draws.
  enum class Visual { orbit, chat, control, media, agent, folders, workflow };

  // The step's colour: a palette entry, which follows the appearance, or a
  // fixed colour, the same in both.
  struct Accent {
    QString paletteName;  // empty for a fixed colour
    QColor fixed;
    QColor resolved(bool dark) const;
    bool operator==(const Accent&) const = default;
  };

  struct Bullet {
    QString icon;
    QString title;
    QString text;
    bool operator==(const Bullet&) const = default;
  };

  QString eyebrow;
  QString title;
  QString body;
  QString icon;
  Accent accent;
  QList<Bullet> bullets;  // always three
  Visual visual = Visual::orbit;
};

namespace onboarding {

// The ordered steps of a tour: five for the application, three for the agent.
QList<ZorvaOnboardingStep> steps(ZorvaOnboardingKind kind);

// "app" / "agent", as the views and the settings name a tour.
QString kindName(ZorvaOnboardingKind kind);
std::optional<ZorvaOnboardingKind> kindFromName(const QString& name);

// The name the views switch on: "orbit", "chat", "control", …
QString visualName(ZorvaOnboardingStep::Visual visual);

// The stored flag that a tour has been seen.
QString seenKey(ZorvaOnboardingKind kind);

}  // namespace onboarding
}  // namespace zorva
