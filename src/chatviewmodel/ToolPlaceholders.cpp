/*
 * Turns a tool's name, arguments and result into changes to an answer's parts. The name functions
 * sort a tool into a family or a placeholder type and word its status line; the end functions read
 * the result object and swap the placeholder for a picture, text or finished part. Nothing is
 * remembered between calls: the caller owns the parts list, and a placeholder is recognised only
 * by its kind and its value or artifact marks, so those strings must agree across the functions.
 */
#include "chatviewmodel/ToolPlaceholders.h"

#include "chatviewmodel/StreamingTextBuffer.h"
#include "chatviewmodel/WebSearchStreaming.h"
#include "platform/Log.h"

#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace zorva::streaming {

using Kind = MessageContent::Kind;

namespace {

// The comparison is case-sensitive, so callers lower the tool name first and the words must be
// lower case.
bool containsAny(const QString& lower, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (lower.contains(QLatin1String(w))) return true;
  return false;
}

}  // namespace

// The order of the tests decides names that fit several families. "artifact" must match exactly,
// case included, while the image and document words match anywhere in the lowered name.
ToolFamily toolFamily(const QString& tool) {
  if (tool == QLatin1String("artifact")) return ToolFamily::artifact;
  if (isWebSearchTool(tool)) return ToolFamily::webSearch;
  const QString lower = tool.toLower();
  // Has to come before the image words, because "animateimage" contains "image" and would
  // otherwise be taken for a picture tool.
  if (lower == QLatin1String("video") || lower == QLatin1String("animateimage")) return ToolFamily::video;
  if (lower == QLatin1String("generateimage") || containsAny(lower, {"dalle", "image", "draw", "recraft", "paint"}))
    return ToolFamily::image;
  if (containsAny(lower, {"document", "create-document", "createdocument"})) return ToolFamily::document;
  return ToolFamily::other;
}

// Not interchangeable with toolFamily: there is no video or document family here, so a tool named
// "video" comes out as other unless isWebSearchTool claims it.
ToolFamily argumentsToolFamily(const QString& tool) {
  if (tool == QLatin1String("artifact")) return ToolFamily::artifact;
  if (isWebSearchTool(tool)) return ToolFamily::webSearch;
  if (containsAny(tool.toLower(), {"dalle", "image", "draw", "recraft", "paint", "generateimage"}))
    return ToolFamily::image;
  return ToolFamily::other;
}

// The more specific words are tested before the picture fallback: "image_search" gives "search",
// not "image". A document tool gives "file", the value for which assistantPartView picks the file
// skeleton.
std::optional<QString> generationTypeForTool(const QString& tool) {
  const QString lower = tool.toLower();
  // This gate makes the final return valid: a name that gets there contains "image", "dalle" or
  // "recraft".
  if (!containsAny(lower, {"image", "dalle", "recraft", "video", "search", "document"})) return std::nullopt;
  if (lower.contains(QLatin1String("video"))) return QStringLiteral("video");
  if (lower.contains(QLatin1String("search"))) return QStringLiteral("search");
  if (lower.contains(QLatin1String("document"))) return QStringLiteral("file");
  return QStringLiteral("image");
}

// Tool names are compared exactly here. A prompt or query that is missing or not a string falls
// back to the general wording.
QString toolStatusText(const QString& tool, const QJsonObject& args) {
  const QString quote = QStringLiteral("\"");
  if (tool == QLatin1String("dalle")) {
    const QJsonValue prompt = args.value(QStringLiteral("prompt"));
    if (prompt.isString()) return QStringLiteral("Generating image: ") + quote + prompt.toString() + quote + QStringLiteral("...");
    return QStringLiteral("Generating image...");
  }
  if (tool == QLatin1String("browser") || tool == QLatin1String("google_search")) {
    const QJsonValue query = args.value(QStringLiteral("query"));
    if (query.isString()) return QStringLiteral("Searching web: ") + quote + query.toString() + quote + QStringLiteral("...");
    return QStringLiteral("Searching web...");
  }
  if (tool == QLatin1String("python")) return QStringLiteral("Analyzing data with Python...");
  // The service's argument objects carry no order; the first key's value in
  // the object's own order is shown.
  if (!args.isEmpty()) {
    // QJsonObject keeps its keys sorted, so with "url" and "lang" the value of "lang" is shown.
    // The emptiness test above is needed because begin() of an empty object cannot be
    // dereferenced.
    const QJsonValue first = args.begin().value();
    // The limit counts visible characters, so an emoji built from several code units counts once.
    // At 50 or more, or for a non-string value, only the tool's name is shown.
    if (first.isString() && visibleLength(first.toString()) <= 49)
      return QStringLiteral("Using ") + tool + QStringLiteral(": ") + first.toString() + QStringLiteral("...");
  }
  return QStringLiteral("Using ") + tool + QStringLiteral("...");
}

// The "temp-" id and the "loading" kind are the marks hasArtifactPlaceholder looks for; change
// them together. The fresh UUID keeps two placeholders apart.
MessageContent artifactPlaceholder() {
  Artifact a;
  a.id = QStringLiteral("temp-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  a.title = QStringLiteral("Loading...");
  a.kind = QStringLiteral("loading");
  a.version = 0;
  return MessageContent::makeArtifact(a);
}

// Either mark is enough, so an artifact that has a new kind but still carries its "temp-" id
// counts as a placeholder.
bool hasArtifactPlaceholder(const QList<MessageContent>& parts) {
  for (const MessageContent& p : parts)
    if (p.kind == Kind::artifact &&
        (p.artifact.kind == QLatin1String("loading") || p.artifact.id.startsWith(QLatin1String("temp-"))))
      return true;
  return false;
}

std::optional<QString> markdownSafeImageLink(const QString& link) {
  // The parsed URL serves only the checks on scheme and host; the result is built from the link
  // text itself.
  const QUrl url(link.trimmed(), QUrl::TolerantMode);
  const QString scheme = url.scheme().toLower();
  // A relative link has no scheme and is refused, as are "data:" and "file:" links.
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
    logLine(QStringLiteral("⚠️ [ChatViewModel] Refused image link with scheme: ") +
            (scheme.isEmpty() ? QStringLiteral("(none)") : logSnippet(scheme, 40)));
    return std::nullopt;
  }
  // The link stays byte for byte what the service sent (a signed link's
  // signature and the image cache's key depend on it); only what would end or
  // break the markdown link is encoded.
  QString out;
  out.reserve(link.size());
  for (const QChar c : link) {
    // "a (1).png" becomes "a%20%281%29.png". A percent sign is left alone, so sequences that are
    // already encoded are not encoded twice.
    switch (c.unicode()) {
      case ' ': out += QLatin1String("%20"); break;
      case '(': out += QLatin1String("%28"); break;
      case ')': out += QLatin1String("%29"); break;
      case '<': out += QLatin1String("%3C"); break;
      case '>': out += QLatin1String("%3E"); break;
      case '\n': out += QLatin1String("%0A"); break;
      case '\r': out += QLatin1String("%0D"); break;
      default: out += c;
    }
  }
  return out;
}

// Works in a fixed order: read link and text, remove the placeholder, then add the picture or else
// the text. The placeholder goes first so that it also disappears when the link is refused or is a
// duplicate.
ImageEndOutcome applyImageToolEnd(QList<MessageContent>& parts, const QJsonObject& content) {
  ImageEndOutcome out;
  // A string at the top level wins even when empty, and the nested object is then not consulted.
  // An empty link later counts as no link, which leaves the text to be shown.
  if (const QJsonValue v = content.value(QStringLiteral("imageUrl")); v.isString()) {
    out.link = v.toString();
    logLine(QStringLiteral("🖼️ [ChatViewModel] Found imageUrl: ") + logSnippet(*out.link));
  } else if (const QJsonValue nested = content.value(QStringLiteral("content")); nested.isObject()) {
    logLine(QStringLiteral("🖼️ [ChatViewModel] Found nested content: ") +
            logSnippet(QString::fromUtf8(QJsonDocument(nested.toObject()).toJson(QJsonDocument::Compact))));
    if (const QJsonValue inner = nested.toObject().value(QStringLiteral("imageUrl")); inner.isString()) {
      out.link = inner.toString();
      logLine(QStringLiteral("🖼️ [ChatViewModel] Found nested imageUrl: ") + logSnippet(*out.link));
    }
  } else {
    logLine(QStringLiteral("⚠️ [ChatViewModel] No imageUrl found directly, checking other formats..."));
  }
  if (const QJsonValue t = content.value(QStringLiteral("text")); t.isString()) {
    out.text = t.toString();
    logLine(QStringLiteral("🖼️ [ChatViewModel] Found text: ") + logSnippet(*out.text));
  }
  logLine(u"🖼️ [ChatViewModel] Final imageUrl: %1, imageText: %2", logSnippet(out.link.value_or(QStringLiteral("nil"))),
          logSnippet(out.text.value_or(QStringLiteral("nil"))));

  for (qsizetype i = 0; i < parts.size(); ++i)
    if (parts.at(i).kind == Kind::generating && parts.at(i).value == QLatin1String("image")) {
      // Only the first picture placeholder goes, so a second picture still being made keeps its
      // own. The index reported is the part's place before the removal.
      parts.removeAt(i);
      out.removedPlaceholderAt = static_cast<int>(i);
      logLine(QStringLiteral("🖼️ [ChatViewModel] Removed generating placeholder at index ") + QString::number(i));
      break;
    }

  auto lastTextIndex = [&parts]() -> qsizetype {
    for (qsizetype i = parts.size() - 1; i >= 0; --i)
      if (parts.at(i).kind == Kind::text) return i;
    return -1;
  };
  // Returns the new length of the text part it extended, or nothing when it had to add a part; the
  // caller uses this only to choose the log line. The blank line makes the addition a markdown
  // paragraph of its own.
  auto appendToAnswer = [&](const QString& addition) {
    if (const qsizetype at = lastTextIndex(); at >= 0) {
      parts[at].value += QStringLiteral("\n\n") + addition;
      return std::optional<qsizetype>(parts.at(at).value.size());
    }
    parts.append(MessageContent::text(addition));
    return std::optional<qsizetype>();
  };

  // A refused link gives the same nullopt as a missing one, so both go on to the text below.
  const std::optional<QString> safe = out.link && !out.link->isEmpty() ? markdownSafeImageLink(*out.link) : std::nullopt;
  if (safe) {
    const QString answer = joinedText(parts);
    // The answer may hold the link as the service sent it or in the encoded form written below, so
    // both are looked for. This keeps a repeated end event from adding the picture twice.
    if (answer.contains(*out.link) || answer.contains(*safe)) {
      logLine(QStringLiteral("🖼️ [ChatViewModel] Image URL already in text, skipping duplicate: ") + logSnippet(*out.link));
      return out;
    }
    const QString markdown = QStringLiteral("![image](") + *safe + QStringLiteral(")");
    logLine(QStringLiteral("🖼️ [ChatViewModel] Creating markdown image: ") + logSnippet(markdown));
    if (const auto length = appendToAnswer(markdown))
      logLine(QStringLiteral("🖼️ [ChatViewModel] Appended to existing text, total length: ") + QString::number(*length));
    else
      logLine(QStringLiteral("🖼️ [ChatViewModel] Added new text block with image"));
    logLine(QStringLiteral("🖼️ [ChatViewModel] Added markdown image: ") + logSnippet(markdown));
    return out;
  }
  if (!out.text) return out;
  // Text with an image marker is joined to the answer; any other non-empty text is treated as an
  // error message and gets its own part at the end.
  if (out.text->contains(QLatin1String("!["))) {
    appendToAnswer(*out.text);
    logLine(QStringLiteral("🖼️ [ChatViewModel] Added text with markdown: ") + logSnippet(*out.text));
  } else if (!out.text->isEmpty()) {
    logLine(QStringLiteral("⚠️ [ChatViewModel] Image generation failed, showing error: ") + logSnippet(*out.text));
    parts.append(MessageContent::text(*out.text));
  }
  return out;
}

// Removes all placeholders of the type, unlike applyImageToolEnd, and returns how many went; zero
// is a normal result.
int removeGeneratingParts(QList<MessageContent>& parts, const QString& type) {
  return static_cast<int>(
      parts.removeIf([&type](const MessageContent& p) { return p.kind == Kind::generating && p.value == type; }));
}

// The finished part goes to the end of the list, not to where the placeholder stood. It must not
// be a reference into the same list, since the removal can move or destroy elements.
void finishToolPart(QList<MessageContent>& parts, const QString& type, const MessageContent& part) {
  removeGeneratingParts(parts, type);
  parts.append(part);
}

bool isImageStillLoading(const std::optional<QJsonObject>& content) {
  // Only a JSON true counts; a missing key, the string "true" or the number 1 reads as not
  // loading, and so does absent content.
  return content && content->value(QStringLiteral("loading")).toBool(false);
}

// Looks at the top level only: an empty object gives true, one with "loading" set to true gives
// false, and so does one with a string "imageUrl", even an empty one.
bool imageEndNeedsSafetyFinish(const QJsonObject& content) {
  return !isImageStillLoading(content) && !content.value(QStringLiteral("imageUrl")).isString();
}

// Fills at most one of the two fields: the text is read only when there is no non-empty link.
VideoToolResult videoToolResult(const QJsonObject& content) {
  VideoToolResult out;
  if (const QJsonValue url = content.value(QStringLiteral("videoUrl")); url.isString() && !url.toString().isEmpty())
    out.link = url.toString();
  else if (const QJsonValue text = content.value(QStringLiteral("text")); text.isString())
    out.text = text.toString();
  return out;
}

std::optional<FileToolResult> fileToolResult(const std::optional<QJsonObject>& content) {
  if (!content) return std::nullopt;
  // Takes the first key that holds a string and tries the second spelling only if the first is
  // missing or of another type. An empty string under the first key therefore ends the search.
  const auto textOf = [&content](const char* a, const char* b) -> std::optional<QString> {
    if (const QJsonValue v = content->value(QLatin1String(a)); v.isString()) return v.toString();
    if (b)
      if (const QJsonValue v = content->value(QLatin1String(b)); v.isString()) return v.toString();
    return std::nullopt;
  };
  const std::optional<QString> link = textOf("fileUrl", "file_url");
  if (!link || link->isEmpty()) return std::nullopt;
  // The defaults replace missing or non-string values; an empty filename or type is passed on as
  // it is.
  return FileToolResult{*link, textOf("filename", nullptr).value_or(QStringLiteral("file")),
                        textOf("mimeType", "mime_type").value_or(QStringLiteral("application/octet-stream"))};
}

int countKind(const QList<MessageContent>& parts, MessageContent::Kind kind) {
  return static_cast<int>(std::count_if(parts.cbegin(), parts.cend(), [kind](const MessageContent& p) { return p.kind == kind; }));
}

}  // namespace zorva::streaming
