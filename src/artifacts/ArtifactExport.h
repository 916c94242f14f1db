#pragma once

#include "chat/ChatRecords.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zorva {

class ChatService;

namespace artifacts {

// The folder exports are written to: private to this user, under the app's cache.
std::optional<QString> exportFolder();

// A PDF of the artifact's text, laid out locally (markdown for documents,
// monospaced for code), loading no image or other resource the text names.
// Safe to call off the UI thread.
QByteArray renderTextPdf(const Artifact& artifact);

// Exports one artifact as a PDF file and returns its path, or none after
// logging why not. A LaTeX artifact is rendered by the service (it needs the
// open chat's id); any other kind is rendered here, off the UI thread.
QCoro::Task<std::optional<QString>> exportArtifactPdf(Artifact artifact, std::optional<qint64> activeChatId,
                                                      ChatService& service, QString folder);

}  // namespace artifacts
}  // namespace zorva
