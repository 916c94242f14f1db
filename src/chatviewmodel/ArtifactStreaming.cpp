/*
 * Gathers the streamed pieces of an artifact in one JSON object and turns them into changes to a
 * message's parts. Fragments go in through addFragment, takeFinal lays the finished content over
 * them, and apply works out the resulting artifact, which updateLastArtifact writes back only if
 * it differs from the current one. The other functions read the last artifact out of a message and
 * put it back into a refetched list.
 */
#include "chatviewmodel/ArtifactStreaming.h"

#include "chatviewmodel/StreamingTextBuffer.h"
#include "platform/Log.h"

#include <cmath>

namespace zorva::streaming {

using Kind = MessageContent::Kind;

void ArtifactBuffer::addFragment(const QJsonObject& args) {
  for (auto it = args.begin(); it != args.end(); ++it) {
    const QString key = it.key();
    if (key == QLatin1String("id") || key == QLatin1String("text") || key == QLatin1String("title")) {
      if (!it.value().isString()) continue;
      // An earlier value counts only if it is a string, so the first piece starts from empty text:
      // "Hel" and then "lo" gives "Hello".
      const QJsonValue before = values_.value(key);
      values_.insert(key, (before.isString() ? before.toString() : QString()) + it.value().toString());
    } else {
      values_.insert(key, it.value());
    }
  }
}

void ArtifactBuffer::takeFinal(const QJsonObject& content) {
  for (const char* key : {"id", "text", "title", "kind"}) {
    const QJsonValue v = content.value(QLatin1String(key));
    if (v.isString() && !v.toString().isEmpty()) values_.insert(QLatin1String(key), v);
  }
  if (content.contains(QStringLiteral("version"))) values_.insert(QStringLiteral("version"), content.value(QStringLiteral("version")));
}

std::optional<Artifact> ArtifactBuffer::apply(const Artifact& current, bool final) const {
  Artifact next = current;
  const QJsonValue id = values_.value(QStringLiteral("id"));
  if (id.isString() && visibleLength(id.toString()) >= 36) next.id = id.toString();
  if (const QJsonValue title = values_.value(QStringLiteral("title")); title.isString()) next.title = title.toString();
  if (const QJsonValue kind = values_.value(QStringLiteral("kind")); kind.isString()) next.kind = kind.toString();
  const QJsonValue text = values_.value(QStringLiteral("text"));
  // Unlike the title and kind, the text is not kept from `current` when the buffer has none: a
  // buffer holding just a title blanks the old text.
  next.text = text.isString() ? text.toString() : QString();
  if (const QJsonValue version = values_.value(QStringLiteral("version")); version.isDouble()) {
    const double d = version.toDouble();
    // JSON numbers arrive as doubles, which stop holding every whole number above 2^53, about
    // 9.007e15, and casting a NaN or an out-of-range value is undefined. So 3.0 becomes 3, while
    // 2.5 leaves the version as it was.
    if (std::isfinite(d) && std::floor(d) == d && std::abs(d) < 9.0e15) next.version = static_cast<qint64>(d);
  }
  if (final ? next == current : (next.id == current.id && next.text == current.text && next.title == current.title))
    return std::nullopt;
  return next;
}

bool updateLastArtifact(QList<MessageContent>& parts, const ArtifactBuffer& buffer, bool final) {
  // The search ends at the last artifact even when that one is unchanged, so earlier artifacts are
  // never touched. Reading through at() does not detach the shared list; only a real change does.
  for (qsizetype i = parts.size() - 1; i >= 0; --i) {
    if (parts.at(i).kind != Kind::artifact) continue;
    const auto next = buffer.apply(parts.at(i).artifact, final);
    if (!next) return false;
    parts[i] = MessageContent::makeArtifact(*next);
    return true;
  }
  return false;
}

std::optional<Artifact> lastArtifact(const QList<MessageContent>& parts) {
  for (qsizetype i = parts.size() - 1; i >= 0; --i)
    if (parts.at(i).kind == Kind::artifact) return parts.at(i).artifact;
  return std::nullopt;
}

void restoreArtifactIfNeeded(QList<ChatMessage>& messages, qint64 messageId, const Artifact& artifact) {
  for (ChatMessage& m : messages) {
    if (m.id != messageId) continue;
    const QList<MessageContent> parts = m.content.value_or(QList<MessageContent>());
    if (hasKind(parts, Kind::artifact)) {
      logLine(QStringLiteral("✅ [ChatViewModel] Server message already contains artifact, no restoration needed"));
      return;
    }
    // A message without content counts as an empty list and ends up with the artifact as its only
    // part; otherwise the artifact goes after the parts already there.
    QList<MessageContent> restored = parts;
    restored.append(MessageContent::makeArtifact(artifact));
    m.content = restored;
    logLine(u"🔧 [ChatViewModel] Restored artifact '%1' into message %2", logSnippet(artifact.title), messageId);
    return;
  }
  logLine(u"⚠️ [ChatViewModel] restoreArtifact: message %1 not found in fetched messages", messageId);
}

}  // namespace zorva::streaming
