#pragma once

#include "chat/ChatRecords.h"

#include <QString>

#include <optional>

namespace zorva::artifacts {

// Below this many user-perceived characters an artifact counts as still loading.
inline constexpr int kMinimumShownCharacters = 10;

// The icon asset of a kind, for the card and the detail header alike.
QString iconAssetName(const QString& kind);

// The card's short kind label: a known kind's name, else the kind itself with
// every word capitalised.
QString cardKindLabel(const QString& kind);

// "v2", "v12", …; empty for no version or version 1.
QString versionBadge(std::optional<qint64> version);

// The detail header's kind label ("Code snippet", "Python Script", …, "Document").
QString displayKind(const QString& kind);

// Kinds whose artifacts are shown as source code in a fenced block.
bool isCodeKind(const QString& kind);

// The detail header's title: the artifact's title, or "Loading..." for none.
QString displayTitle(const Artifact& artifact);

// Whether an artifact has enough text to be shown (and exported).
bool hasShowableText(const Artifact& artifact);

// The text shown while the artifact streams: an open fence for code (the
// renderer shows an unclosed fence as code), the text itself otherwise; and
// the identity that keeps one live view per artifact.
QString liveSource(const Artifact& artifact);
QString liveIdentity(const Artifact& artifact);

// The text shown once complete: a closed fence for code, the text otherwise;
// code views are keyed by version so a new version replaces the view.
QString staticSource(const Artifact& artifact);
QString staticIdentity(const Artifact& artifact);

// The export's file name: the title (or "Artifact") with "/" and ":" made "_", plus
// ".pdf", the title shortened so the name fits the file system.
QString exportFileName(const QString& title);

// Whether the service renders this artifact's PDF (LaTeX, in any letter case).
bool isServiceRenderedPdf(const QString& kind);

}  // namespace zorva::artifacts
