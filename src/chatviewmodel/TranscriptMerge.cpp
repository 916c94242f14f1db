/*
 * Carries file parts from the transcript on screen over to the service's copy, and orders the chat
 * list. The merge indexes the local user messages by their text, then walks the server list once
 * and puts the local files in front of the content of a message that has none. Length and order of
 * the server list stay as they are.
 */
#include "chatviewmodel/TranscriptMerge.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace zorva {

namespace {

bool hasFilePart(const ChatMessage& m) {
  if (!m.content) return false;
  return std::any_of(m.content->begin(), m.content->end(),
                     [](const MessageContent& p) { return p.kind == MessageContent::Kind::file; });
}

// Messages without text share the empty key, so they are matched among themselves by position.
QString textKey(const ChatMessage& m) {
  QStringList texts;
  if (m.content)
    for (const MessageContent& p : *m.content)
      if (p.kind == MessageContent::Kind::text) texts.append(p.value);
  return texts.join(QLatin1Char(' '));
}

}  // namespace

QList<ChatMessage> mergeFileAttachments(const QList<ChatMessage>& local, const QList<ChatMessage>& server) {
  // key -> for each local user message of that text, in order, its file parts
  QHash<QString, QList<QList<MessageContent>>> table;
  bool any = false;
  for (const ChatMessage& m : local) {
    if (m.role != ChatMessage::Role::user) continue;
    QList<MessageContent> files;
    if (m.content)
      for (const MessageContent& p : *m.content)
        if (p.kind == MessageContent::Kind::file) files.append(p);
    any = any || !files.isEmpty();
    // An empty list is stored too, because the index must count each local message of that text,
    // with or without files.
    table[textKey(m)].append(files);
  }
  if (!any) return server;

  QHash<QString, int> seen;
  QList<ChatMessage> out;
  out.reserve(server.size());
  for (const ChatMessage& m : server) {
    if (m.role != ChatMessage::Role::user) {
      out.append(m);
      continue;
    }
    const QString key = textKey(m);
    // The count advances before the file check: of two equal texts, the second reads index 1 even
    // if the first already had its files.
    const int position = seen[key]++;
    if (hasFilePart(m)) {
      out.append(m);
      continue;
    }
    const auto& candidates = table.value(key);
    if (position >= candidates.size() || candidates.at(position).isEmpty()) {
      out.append(m);
      continue;
    }
    ChatMessage merged = m;
    QList<MessageContent> parts = candidates.at(position);
    if (m.content) parts.append(*m.content);
    merged.content = parts;
    out.append(merged);
  }
  return out;
}

bool chatComesBefore(const Chat& a, const Chat& b) {
  if (a.isFavorite != b.isFavorite) return a.isFavorite;
  return a.updatedAt > b.updatedAt;
}

void sortChats(QList<Chat>& chats) { std::stable_sort(chats.begin(), chats.end(), chatComesBefore); }

}  // namespace zorva
