#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace zorva {

// The default microphone as a stream of 16 000 Hz mono 16-bit little-endian
// samples. One object per recording. Its start may block (Qt's PulseAudio
// backend waits for the stream to become ready, without a bound), so the
// recorder moves it to a thread of its own before starting it; the signals
// come on that thread.
class AudioInput : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Whether capture began; on failure `error` holds the reason in Russian.
  virtual bool start(QString* error) = 0;
  virtual void stop() = 0;

 Q_SIGNALS:
  void samplesReady(const QByteArray& pcm);
  // Capture ended by itself (the device went away, the sound server quit).
  void failed(const QString& reason);
};

using AudioInputFactory = std::function<std::unique_ptr<AudioInput>()>;

// The system's default input through Qt Multimedia.
std::unique_ptr<AudioInput> makeSystemAudioInput();

}  // namespace zorva
