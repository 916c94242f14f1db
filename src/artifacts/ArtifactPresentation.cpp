/*
 * Maps an artifact's kind, title, text and version to the labels, icons, markdown and file name
 * used by the card, the detail sheet and the export. The functions keep no state apart from
 * constant tables built on first use. Kinds are lower-cased for lookup, and unknown ones get a
 * default. isCodeKind() decides the most: the live and static sources, their identities and the
 * PDF layout all depend on it.
 */
#include "artifacts/ArtifactPresentation.h"

#include "designsystem/TextGraphemes.h"
#include "platform/FileNames.h"

#include <QHash>

namespace zorva::artifacts {

QString iconAssetName(const QString& kind) {
  // Keys have to be lower case, because the lookup lower-cases the kind and an entry such as
  // "HTML" would not be found.
  static const QHash<QString, QString> table{
      {QStringLiteral("code"), QStringLiteral("FileCode")},       {QStringLiteral("python"), QStringLiteral("FileCode")},
      {QStringLiteral("javascript"), QStringLiteral("FileCode")}, {QStringLiteral("swift"), QStringLiteral("FileCode")},
      {QStringLiteral("typescript"), QStringLiteral("FileCode")}, {QStringLiteral("html"), QStringLiteral("Globe")},
      {QStringLiteral("react"), QStringLiteral("Globe")},         {QStringLiteral("vue"), QStringLiteral("Globe")},
      {QStringLiteral("svelte"), QStringLiteral("Globe")},        {QStringLiteral("svg"), QStringLiteral("DocFileIcon")},
      {QStringLiteral("image"), QStringLiteral("DocFileIcon")},
  };
  return table.value(kind.toLower(), QStringLiteral("FileDocument"));
}

QString cardKindLabel(const QString& kind) {
  static const QHash<QString, QString> table{
      {QStringLiteral("code"), QStringLiteral("Code")},         {QStringLiteral("python"), QStringLiteral("Python")},
      {QStringLiteral("javascript"), QStringLiteral("JavaScript")},
      {QStringLiteral("typescript"), QStringLiteral("TypeScript")},
      {QStringLiteral("swift"), QStringLiteral("Swift")},       {QStringLiteral("html"), QStringLiteral("HTML")},
      {QStringLiteral("react"), QStringLiteral("React")},       {QStringLiteral("vue"), QStringLiteral("Vue")},
      {QStringLiteral("svelte"), QStringLiteral("Svelte")},     {QStringLiteral("svg"), QStringLiteral("SVG")},
      {QStringLiteral("mermaid"), QStringLiteral("Diagram")},   {QStringLiteral("markdown"), QStringLiteral("Markdown")},
  };
  if (const auto it = table.constFind(kind.toLower()); it != table.constEnd()) return *it;
  QString out = kind;
  bool wordStart = true;
  // Only space, tab and line breaks start a new word: "data TABLE" becomes "Data Table", while
  // "my-kind" becomes "My-kind". The loop edits a copy, so kind is unchanged.
  for (QChar& c : out) {
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      wordStart = true;
      continue;
    }
    c = wordStart ? c.toUpper() : c.toLower();
    wordStart = false;
  }
  return out;
}

QString versionBadge(std::optional<qint64> version) {
  if (!version || *version < 2) return {};
  return QStringLiteral("v") + QString::number(*version);
}

QString displayKind(const QString& kind) {
  static const QHash<QString, QString> table{
      {QStringLiteral("code"), QStringLiteral("Code snippet")},
      {QStringLiteral("python"), QStringLiteral("Python Script")},
      {QStringLiteral("html"), QStringLiteral("HTML Document")},
      {QStringLiteral("react"), QStringLiteral("React Component")},
      {QStringLiteral("loading"), QStringLiteral("Generating...")},
  };
  return table.value(kind.toLower(), QStringLiteral("Document"));
}

// A kind missing from this list is treated as markdown, even if it has its own icon or label:
// "svg" gets neither a fence nor the monospaced PDF layout.
bool isCodeKind(const QString& kind) {
  static const QStringList kinds{
      QStringLiteral("python"), QStringLiteral("js"),  QStringLiteral("typescript"), QStringLiteral("react"),
      QStringLiteral("html"),   QStringLiteral("css"), QStringLiteral("swift"),      QStringLiteral("java"),
      QStringLiteral("c"),      QStringLiteral("cpp"), QStringLiteral("go"),         QStringLiteral("rust"),
      QStringLiteral("code")};
  return kinds.contains(kind.toLower());
}

QString displayTitle(const Artifact& artifact) {
  return artifact.title.isEmpty() ? QStringLiteral("Loading...") : artifact.title;
}

bool hasShowableText(const Artifact& artifact) {
  // Cutting the text first keeps the count short for long texts, since only whether the minimum is
  // reached matters: 9 characters give false, 10 give true.
  return design::graphemes(design::truncateGraphemes(artifact.text, kMinimumShownCharacters)).size() >=
         kMinimumShownCharacters;
}

QString liveSource(const Artifact& artifact) {
  if (!isCodeKind(artifact.kind)) return artifact.text;
  // The fence carries the kind in its original letter case, as lower-casing serves only the
  // lookup. Text that arrives later stays inside the open block.
  return QStringLiteral("```") + artifact.kind + QLatin1Char('\n') + artifact.text;
}

QString liveIdentity(const Artifact& artifact) {
  // The version is left out, so the identity holds while the text grows. It does change when the
  // kind goes from "loading" to "python", as the prefix turns from text to code.
  return (isCodeKind(artifact.kind) ? QStringLiteral("code-typing-") : QStringLiteral("text-typing-")) + artifact.id;
}

QString staticSource(const Artifact& artifact) {
  if (!isCodeKind(artifact.kind)) return artifact.text;
  // The line break before the closing fence puts it on a line of its own even when the text does
  // not end with one.
  return QStringLiteral("```") + artifact.kind + QLatin1Char('\n') + artifact.text + QStringLiteral("\n```");
}

QString staticIdentity(const Artifact& artifact) {
  if (!isCodeKind(artifact.kind)) return {};
  // A missing version counts as 0 and gives "code-static-0"; anything but code has an empty
  // identity.
  return QStringLiteral("code-static-") + QString::number(artifact.version.value_or(0));
}

QString exportFileName(const QString& title) {
  // A title is no path: its slashes stay visible as "_" rather than cut it.
  QString name = title;
  // Both replacements run before safeName() sees the name: "Plan A/B: draft" becomes "Plan A_B_
  // draft".
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  name.replace(QLatin1Char(':'), QLatin1Char('_'));
  return filenames::numberedName(filenames::safeName(name, QStringLiteral("Artifact")), QStringLiteral("pdf"), 0);
}

// A true result sends exportArtifactPdf() to the service, which needs an active chat id; otherwise
// the PDF is laid out locally.
bool isServiceRenderedPdf(const QString& kind) { return kind.toLower() == QLatin1String("latex"); }

}  // namespace zorva::artifacts
