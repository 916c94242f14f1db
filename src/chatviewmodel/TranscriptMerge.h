#pragma once

#include "chat/ChatRecords.h"

#include <QList>

namespace zorva {

// The service's copy of a user message lacks the file parts of its
// attachments; they are taken from the transcript on screen. A fresh user
// message without file parts gets the file parts of the local user message
// with the same text at the same position among the messages of that text
// (the second "см. файл" gets the second one's files), so two messages with
// equal texts never swap or share their files.
QList<ChatMessage> mergeFileAttachments(const QList<ChatMessage>& local, const QList<ChatMessage>& server);

// Favourites first, then the greater updatedAt text first; stable.
void sortChats(QList<Chat>& chats);
// The order sortChats makes: whether `a` goes before `b`.
bool chatComesBefore(const Chat& a, const Chat& b);

}  // namespace zorva
