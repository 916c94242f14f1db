#pragma once

// What the transcript uses of the main window's controller, for tests and
// benchmarks that show the transcript alone.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace zorva::test {

class TranscriptWindowStandIn : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* chat MEMBER chat CONSTANT)
  Q_PROPERTY(bool showScrollToBottom MEMBER showScrollToBottom NOTIFY changed)
  Q_PROPERTY(bool isInputFocused MEMBER isInputFocused NOTIFY changed)
  Q_PROPERTY(bool textArrivingBelow MEMBER textArrivingBelow NOTIFY changed)
 public:
  QObject* chat = nullptr;
  bool showScrollToBottom = false;
  bool textArrivingBelow = false;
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

// The transcript as the window shows it, with the full-window picture viewer
// over it; the window's `controller` property takes the stand-in.
inline QByteArray transcriptWindowQml(int width, int height) {
  return QStringLiteral("import QtQuick\nimport Zorva.Ui\nimport Zorva.Media\nimport Zorva.Transcript\n"
                        "Window { id: w; width: %1; height: %2; visible: true; color: ZorvaColor.background\n"
                        "  property QtObject controller\n"
                        "  TranscriptView { anchors.fill: parent; controller: w.controller }\n"
                        "  Loader { anchors.fill: parent; active: ImageViewer.state.isPresented\n"
                        "    sourceComponent: ImageViewerOverlay { } } }\n")
      .arg(width)
      .arg(height)
      .toUtf8();
}

// How far the end of the message list's content (with its bottom margin)
// lies below the list: 0 when it shows its end.
inline double gapBelowEnd(const QObject* list) {
  return list->property("contentHeight").toDouble() + list->property("originY").toDouble() +
         list->property("bottomMargin").toDouble() - list->property("contentY").toDouble() -
         list->property("height").toDouble();
}

}  // namespace zorva::test
