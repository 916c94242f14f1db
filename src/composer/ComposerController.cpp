/*
 * Connects the composer's views to the chat view model or the agent, depending on the section on
 * screen. Reads such as text() and isGenerating() are forwarded live to the side that isAgent()
 * picks, while the input mode and the sheet flag are kept here. Sends pass through the rules in
 * composer::, which name an action that act() then starts. Changes of either side are relayed
 * through one broad changed() signal, with textChanged() kept apart for the field.
 */
#include "composer/ComposerController.h"

#include "agentviewmodel/AgentSeams.h"
#include "chatviewmodel/ChatViewModel.h"
#include "composer/FileIntake.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include <chrono>

namespace zorva {

// The chat, agent and intake are held by QPointer, which turns null when the object is destroyed,
// hence the checks in the methods below. The clock is a plain pointer used without a check, so it
// must outlive this controller.
ComposerController::ComposerController(Dependencies deps, QObject* parent)
    : QObject(parent),
      chat_(deps.chat),
      agent_(deps.agent),
      intake_(deps.intake),
      clock_(deps.clock),
      isAgentSection_(std::move(deps.isAgentSection)),
      requestFocus_(std::move(deps.requestFocus)) {
  Q_ASSERT(chat_ && intake_ && clock_);
  ChatViewModel* chat = chat_.data();
  // In the agent section text() reads the agent's input, so a chat edit must not notify the field.
  // changed() is still emitted for the other properties.
  connect(chat, &ChatViewModel::currentInputChanged, this, [this] {
    if (!isAgent()) Q_EMIT textChanged();
    Q_EMIT changed();
  });
  for (auto signal : {&ChatViewModel::isGeneratingChanged, &ChatViewModel::pendingEditImageUrlChanged,
                      &ChatViewModel::pendingFileAttachmentsChanged, &ChatViewModel::hasAttachmentsChanged,
                      &ChatViewModel::fileValidationErrorChanged, &ChatViewModel::selectedModelChanged})
    connect(chat, signal, this, &ComposerController::changed);
  if (agent_)
    connect(agent_.data(), &AgentWorkspace::stateChanged, this, [this] {
      if (isAgent()) Q_EMIT textChanged();
      Q_EMIT changed();
    });
}

// The section is asked anew on each call and its switch raises no signal here, so refresh() must
// be called after one. A true result also means agent_ is not null, which lets callers use it
// directly.
bool ComposerController::isAgent() const { return agent_ && isAgentSection_ && isAgentSection_(); }

QString ComposerController::text() const {
  if (isAgent()) return agent_->currentInput();
  return chat_ ? chat_->currentInput() : QString();
}

void ComposerController::setText(const QString& text) {
  // Stops a two-way binding from writing the same text back to its source.
  if (text == this->text()) return;
  if (isAgent())
    agent_->setCurrentInput(text);
  else if (chat_)
    chat_->setCurrentInput(text);
}

QString ComposerController::placeholder() const {
  return composer::placeholder(isAgent(), chat_ && chat_->pendingEditImageUrl(), inputMode_);
}

void ComposerController::setInputMode(InputMode mode) {
  if (mode == inputMode_) return;
  inputMode_ = mode;
  Q_EMIT changed();
}

QString ComposerController::modeChipIcon() const { return composer::mode(inputMode_).chipIcon; }
QString ComposerController::modeChipTitle() const { return composer::mode(inputMode_).chipTitle; }

QVariantList ComposerController::modeCards() const {
  QVariantList out;
  for (const composer::ModeInfo& m : composer::modes()) {
    // None is the absence of a mode, so it gets no card.
    if (m.mode == InputMode::None) continue;
    out.append(QVariantMap{{QStringLiteral("mode"), QVariant::fromValue(m.mode)},
                           {QStringLiteral("icon"), m.chipIcon},
                           {QStringLiteral("title"), m.cardTitle},
                           {QStringLiteral("subtitle"), m.cardSubtitle},
                           {QStringLiteral("selected"), m.mode == inputMode_}});
  }
  return out;
}

bool ComposerController::isGenerating() const {
  if (isAgent()) return agent_->isGenerating();
  return chat_ && chat_->isGenerating();
}

bool ComposerController::canSend() const { return composer::canSend(isAgent(), text(), hasAttachments()); }

SendVariant ComposerController::sendVariant() const { return composer::sendVariant(isAgent(), isGenerating()); }

QString ComposerController::editImageUrl() const {
  if (!chat_ || !chat_->pendingEditImageUrl()) return {};
  // Strict parsing makes a malformed link invalid, and the view then gets an empty string instead
  // of a broken address.
  const QUrl url(*chat_->pendingEditImageUrl(), QUrl::StrictMode);
  return url.isValid() && !url.isEmpty() ? url.toString() : QString();
}

QVariantList ComposerController::attachments() const {
  return chat_ ? chat_->pendingFileAttachmentsVariant() : QVariantList{};
}

QAbstractItemModel* ComposerController::attachmentModel() const {
  return chat_ ? chat_->pendingAttachmentsModel() : nullptr;
}

bool ComposerController::hasAttachments() const { return chat_ && chat_->hasAttachments(); }

QString ComposerController::errorText() const { return chat_ ? chat_->fileValidationErrorText() : QString(); }

void ComposerController::setShowingAttachmentSheet(bool on) {
  // The early return also keeps a repeated close from scheduling the focus a second time.
  if (on == showingAttachmentSheet_) return;
  showingAttachmentSheet_ = on;
  Q_EMIT changed();
  // Back from the sheet with files to send: the field takes the keyboard.
  if (!on && hasAttachments()) {
    // The callback runs after a delay, so it checks that the controller still exists and that a
    // focus function was given.
    QPointer<ComposerController> self(this);
    clock_->schedule(std::chrono::milliseconds(300), this, [self] {
      if (self && self->requestFocus_) self->requestFocus_();
    });
  }
}

void ComposerController::act(composer::Submit what) {
  switch (what) {
    case composer::Submit::Nothing: return;
    case composer::Submit::ChatSend: return startChatSend();
    case composer::Submit::AgentSend: return startAgentSend();
  }
}

bool ComposerController::submit() {
  // The decision is taken once, before acting, because a send may change the very text and state
  // it was based on; the return value reports that decision.
  const auto what = composer::submitOnReturn(isAgent(), text(), hasAttachments(), isGenerating());
  act(what);
  return what != composer::Submit::Nothing;
}

bool ComposerController::submitByShortcut() {
  const auto what = composer::submitOnShortcut(isAgent(), text(), hasAttachments(), isGenerating());
  act(what);
  return what != composer::Submit::Nothing;
}

// While an answer is generated, the agent still takes a message but the chat does not. With text
// in the field and generation running, this starts a send in the agent section and does nothing in
// the chat.
void ComposerController::send() {
  if (!canSend()) return;
  if (isAgent())
    startAgentSend();
  else if (!isGenerating())
    startChatSend();
}

void ComposerController::stop() {
  if (isAgent()) {
    // The returned task is deliberately unused: nothing here waits for the agent to stop.
    [[maybe_unused]] auto task = agent_->stop();
  } else if (chat_) {
    chat_->stopGeneration();
  }
}

void ComposerController::startChatSend() {
  if (!chat_) return;
  [[maybe_unused]] auto task = chat_->sendMessage(std::nullopt, {});
}

void ComposerController::startAgentSend() {
  if (!agent_) return;
  [[maybe_unused]] auto task = agent_->sendMessage();
}

// Closing the sheet goes through the setter, so files already pending also bring the keyboard
// focus back to the field.
void ComposerController::chooseMode(InputMode mode) {
  setInputMode(mode);
  setShowingAttachmentSheet(false);
}

void ComposerController::removeAttachment(const QString& id) {
  if (chat_) chat_->removeFileAttachmentById(id);
}

void ComposerController::removeEditImage() {
  if (chat_) chat_->clearPendingEditImage();
}

void ComposerController::dismissError() {
  if (chat_) chat_->setFileValidationError(std::nullopt);
}

void ComposerController::importFiles(const QList<QUrl>& urls) {
  // The files are handed over first because closing the sheet looks at hasAttachments() to decide
  // about the focus. An empty choice still closes the sheet.
  if (intake_ && !urls.isEmpty()) intake_->attachFiles(urls, FileIntake::Source::picker);
  setShowingAttachmentSheet(false);
}

void ComposerController::appeared() {
  QPointer<ComposerController> self(this);
  clock_->schedule(std::chrono::milliseconds(500), this, [self] {
    if (self && self->requestFocus_) self->requestFocus_();
  });
}

}  // namespace zorva
