/*
 * Registers the chat and transcript classes with QML and adds a singleton of stateless helpers for
 * the message views. The structs hold macros only: the chat, its message list and a message's
 * parts come from C++, while a view may create a scroller or an attachment itself. Most helpers
 * forward to the transcript and design code; copyText() writes to the clipboard directly.
 */
#pragma once

#include "chatviewmodel/ChatMessageListModel.h"
#include "chatviewmodel/ChatViewModel.h"
#include "chatviewmodel/MessagePartsModel.h"
#include "designsystem/ImageData.h"
#include "transcript/FileAttachment.h"
#include "transcript/ThinkingText.h"
#include "transcript/TranscriptScroller.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QObject>
#include <QtQml/qqml.h>

namespace zorva::transcriptviews {

// The window's chat and its messages, as the transcript and the views above
// it read them.
struct ChatViewModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ChatViewModel)
  QML_NAMED_ELEMENT(ChatViewModel)
  QML_UNCREATABLE("one per window, made with the window")
};

struct ChatMessageListModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ChatMessageListModel)
  QML_NAMED_ELEMENT(ChatMessageListModel)
  QML_UNCREATABLE("the chat's messages")
};

struct TranscriptScrollerForeign {
  Q_GADGET
  QML_FOREIGN(zorva::transcript::TranscriptScroller)
  QML_NAMED_ELEMENT(TranscriptScroller)
};

struct FileAttachmentForeign {
  Q_GADGET
  QML_FOREIGN(zorva::transcript::FileAttachment)
  QML_NAMED_ELEMENT(FileAttachment)
};

struct MessagePartsModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::transcript::MessagePartsModel)
  QML_NAMED_ELEMENT(MessagePartsModel)
  QML_UNCREATABLE("one per message, from the message list")
};

// Texts of the reasoning block and the bubble's copy action.
class TranscriptFormat : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE static int wordCount(const QString& text) { return transcript::thinking::wordCount(text); }
  // The colours are arguments, so a binding runs again when the theme changes them.
  Q_INVOKABLE static QString thinkingRichText(const QString& text, const QColor& plain, const QColor& bold) {
    namespace t = transcript::thinking;
    // Read from the inside out: displayText() feeds inlineRuns(), whose runs go to richText().
    // HexArgb keeps the alpha, so a half-transparent red goes in as "#80ff0000"; the default name
    // format would drop it.
    return t::richText(t::inlineRuns(t::displayText(text)), plain.name(QColor::HexArgb), bold.name(QColor::HexArgb));
  }
  Q_INVOKABLE static QUrl userImageSource(const QUrl& url) { return transcript::filecard::userImageSource(url); }
  Q_INVOKABLE static void copyImage(const QImage& image) { design::ClipboardService::copyImage(image); }
  // Replaces the clipboard's content with this plain text.
  Q_INVOKABLE static void copyText(const QString& text) {
    // With no clipboard at hand the call does nothing, and the view is not told.
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
  }
};

}  // namespace zorva::transcriptviews
