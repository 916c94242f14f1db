#pragma once

#include "composer/ComposerRules.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>

namespace zorva {

class AgentWorkspace;
class ChatViewModel;
class Clock;
class FileIntake;

// The composer of one main window: the text field's binding and
// placeholder, the input mode and its chip, the send and stop control, the
// attachment sheet's flag and the files the picker and the sheet bring. In
// the agent section the text and the sends go to the agent; the attachments
// are always the chat view model's. The views bind to it; it keeps its own
// state (mode, sheet) while the bar is hidden. The model menus and the
// tooltip are the composer controls' own (ChatModelMenu, AgentModelMenus, TooltipHub).
class ComposerController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isAgent READ isAgent NOTIFY changed)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
  Q_PROPERTY(zorva::InputModes::Mode inputMode READ inputMode WRITE setInputMode NOTIFY changed)
  Q_PROPERTY(QString modeChipIcon READ modeChipIcon NOTIFY changed)
  Q_PROPERTY(QString modeChipTitle READ modeChipTitle NOTIFY changed)
  // The attachment sheet's cards: {mode, icon, title, subtitle, selected}.
  Q_PROPERTY(QVariantList modeCards READ modeCards NOTIFY changed)

  Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
  Q_PROPERTY(zorva::SendButtonVariants::Variant sendVariant READ sendVariant NOTIFY changed)

  // The previews: the image to edit (empty when none or not a link) and the
  // pending files ({id, filename, isImage, iconName, localURL}).
  Q_PROPERTY(QString editImageUrl READ editImageUrl NOTIFY changed)
  Q_PROPERTY(QVariantList attachments READ attachments NOTIFY changed)
  // The same files as a list model (roles attachmentId, filename, isImage, iconName,
  // localURL): adding a file inserts one row, so the row builds only it.
  Q_PROPERTY(QAbstractItemModel* attachmentModel READ attachmentModel CONSTANT)
  Q_PROPERTY(bool hasAttachments READ hasAttachments NOTIFY changed)
  // Why the last file was not attached (empty when nothing to say).
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

  Q_PROPERTY(bool showingAttachmentSheet READ showingAttachmentSheet WRITE setShowingAttachmentSheet NOTIFY
                 changed)

 public:
  struct Dependencies {
    ChatViewModel* chat = nullptr;     // required
    AgentWorkspace* agent = nullptr;   // absent until the agent exists
    FileIntake* intake = nullptr;      // required: stages picked files
    Clock* clock = nullptr;            // required: the focus delays
    std::function<bool()> isAgentSection;
    std::function<void()> requestFocus;  // the text field takes the keyboard
  };
  explicit ComposerController(Dependencies deps, QObject* parent = nullptr);

  bool isAgent() const;
  QString text() const;
  void setText(const QString& text);
  QString placeholder() const;
  InputMode inputMode() const { return inputMode_; }
  void setInputMode(InputMode mode);
  QString modeChipIcon() const;
  QString modeChipTitle() const;
  QVariantList modeCards() const;

  bool isGenerating() const;
  bool canSend() const;
  SendVariant sendVariant() const;

  QString editImageUrl() const;
  QVariantList attachments() const;
  QAbstractItemModel* attachmentModel() const;
  bool hasAttachments() const;
  QString errorText() const;

  bool showingAttachmentSheet() const { return showingAttachmentSheet_; }
  void setShowingAttachmentSheet(bool on);

  // Return in the text field; true when a send was started.
  Q_INVOKABLE bool submit();
  // Ctrl+Return: the send button's key; true when a send was started.
  Q_INVOKABLE bool submitByShortcut();
  // The send button (chat or agent); it is disabled while nothing can be sent.
  Q_INVOKABLE void send();
  Q_INVOKABLE void stop();

  // A card of the attachment sheet: the mode is set and the sheet closes.
  Q_INVOKABLE void chooseMode(zorva::InputModes::Mode mode);
  Q_INVOKABLE void clearMode() { setInputMode(InputMode::None); }

  Q_INVOKABLE void removeAttachment(const QString& id);
  Q_INVOKABLE void removeEditImage();
  Q_INVOKABLE void dismissError();
  // Files chosen in the attach button's dialog or the sheet's "Файлы"; the
  // sheet closes after it has handed them over.
  Q_INVOKABLE void importFiles(const QList<QUrl>& urls);

  // The field is on screen: it takes the keyboard half a second later.
  Q_INVOKABLE void appeared();

  // The section or the agent's state changed.
  void refresh() { Q_EMIT changed(); }

 Q_SIGNALS:
  void changed();
  void textChanged();

 private:
  void startChatSend();
  void startAgentSend();
  void act(composer::Submit what);

  QPointer<ChatViewModel> chat_;
  QPointer<AgentWorkspace> agent_;
  QPointer<FileIntake> intake_;
  Clock* clock_;
  std::function<bool()> isAgentSection_;
  std::function<void()> requestFocus_;
  InputMode inputMode_ = InputMode::None;
  bool showingAttachmentSheet_ = false;
};

}  // namespace zorva
