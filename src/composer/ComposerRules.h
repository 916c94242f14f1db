#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace zorva {

// What the user asks the composer to do with the next request. It changes
// only the placeholder and the chip; nothing of it reaches the service.
class InputModes {
  Q_GADGET
 public:
  enum class Mode { None, CreateImage, Thinking, DeepResearch, WebSearch, Study };
  Q_ENUM(Mode)
};
using InputMode = InputModes::Mode;

// The round control at the end of the composer's buttons row.
class SendButtonVariants {
  Q_GADGET
 public:
  // Send: nothing is generated. ChatStop: a chat answer streams (stop only).
  // AgentStopAndSend: the agent works; it takes further messages meanwhile.
  enum class Variant { Send, ChatStop, AgentStopAndSend };
  Q_ENUM(Variant)
};
using SendVariant = SendButtonVariants::Variant;

namespace composer {

// One input mode as the chip and the attachment sheet's card show it.
struct ModeInfo {
  InputMode mode = InputMode::None;
  QString chipIcon;
  QString chipTitle;
  QString placeholder;  // chat section, no image being edited
  QString cardTitle;
  QString cardSubtitle;
};
// Every mode, None first.
const QList<ModeInfo>& modes();
const ModeInfo& mode(InputMode mode);

inline const QString agentPlaceholder = QStringLiteral("Опишите задачу для агента...");
inline const QString editImagePlaceholder = QStringLiteral("Опишите изменения...");
QString placeholder(bool agent, bool hasEditImage, InputMode mode);

// Whether the text holds anything but white space and line breaks.
bool hasText(const QString& text);
// Whether the send button is enabled.
bool canSend(bool agent, const QString& text, bool hasAttachments);
SendVariant sendVariant(bool agent, bool generating);

// What Return in the text field does.
enum class Submit { Nothing, ChatSend, AgentSend };
// While a chat answer streams the control is a stop button, and Return sends
// nothing either: a second request would start while the first still
// streams into the same transcript. The agent takes further messages.
Submit submitOnReturn(bool agent, const QString& text, bool hasAttachments, bool generating);
// Ctrl+Return is the send button's key: it acts only while that button is
// shown and enabled.
Submit submitOnShortcut(bool agent, const QString& text, bool hasAttachments, bool generating);

}  // namespace composer

}  // namespace zorva
