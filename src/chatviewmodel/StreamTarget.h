#pragma once

#include "chat/ChatRecords.h"
#include "chatviewmodel/StreamScreen.h"

#include <QHash>
#include <QList>

namespace zorva {

class ChatCache;
class GenerationRecord;

// Transcripts of chats whose answer still streams while another chat is open,
// by chat (-1: the new chat the service has not named yet).
using ParkedTranscripts = QHash<qint64, QList<ChatMessage>>;

// What a streamed answer works on: the screen, through the narrow part of it a
// stream may touch; the parked transcripts, the cache and the stored record of
// the generation are the screen's own parts, lent to the stream handler and
// its generation session.
struct StreamTarget {
  StreamScreen& screen;
  ParkedTranscripts& parked;
  ChatCache& cache;
  GenerationRecord& record;
};

}  // namespace zorva
