#pragma once

// What the transcript uses of the main window's controller, for tests and
// benchmarks that show the transcript alone.

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace zorva::test {

class TranscriptWindowStandIn : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* chat MEMBER chat CONSTANT)
  Q_PROPERTY(bool showScrollToBottom MEMBER showScrollToBottom NOTIFY changed)
  Q_PROPERTY(bool isInputFocused MEMBER isInputFocused NOTIFY changed)
 public:
  QObject* chat = nullptr;
  bool showScrollToBottom = false;
  bool isInputFocused = true;
  QString openedArtifact;
  int artifactOpenings = 0;
  Q_INVOKABLE void openArtifact(const QString& id, const QVariantMap&) {
    openedArtifact = id;
    ++artifactOpenings;
  }
 Q_SIGNALS:
  void changed();
  void scrollToBottomRequested();
};

}  // namespace zorva::test
