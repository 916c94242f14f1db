#include "platform/AudioInput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QPointer>
#include <QTimer>

namespace zorva {

namespace {

// Qt 6.4's sound backend tries to reach the sound server again once, three
// seconds after losing it, and then never: a server restarted later stays
// out of reach (the device list frozen, every start refused) until the app
// itself restarts. The user is told so.
const QString serverGone = QStringLiteral(
    "звуковая система не отвечает. Если её перезапускали, перезапустите и Zorva AI");

class SystemAudioInput : public AudioInput {
 public:
  bool start(QString* error) override {
    // Looked up at every start: a microphone plugged in since is found.
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
      // A running sound server always lists an output, even a dummy one.
      *error = QMediaDevices::audioOutputs().isEmpty() ? serverGone : QStringLiteral("не найден микрофон");
      return false;
    }
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
      *error = QStringLiteral("микрофон не записывает звук 16 кГц");
      return false;
    }
    source_ = std::make_unique<QAudioSource>(device, format);
    // Small buffers keep the level meter live.
    source_->setBufferSize(16000 * 2 / 20);
    stream_ = source_->start();
    if (!stream_ || source_->error() != QAudio::NoError) {
      // A fatal error is the backend's way of saying it has no server.
      *error = source_->error() == QAudio::FatalError ? serverGone
                                                      : QStringLiteral("звуковая система не открыла микрофон");
      source_.reset();
      return false;
    }
    // Read on a beat of our own: Qt 6.4's PulseAudio source does not always
    // announce new data, but a read always fetches what the server holds.
    poll_.setInterval(20);
    connect(&poll_, &QTimer::timeout, this, &SystemAudioInput::drain);
    connect(stream_, &QIODevice::readyRead, this, &SystemAudioInput::drain);
    poll_.start();
    // Our own stop disconnects first, so any stop seen here is the input
    // ending by itself (the device unplugged, the sound server gone).
    connect(source_.get(), &QAudioSource::stateChanged, this, [this](QAudio::State state) {
      if (state == QAudio::StoppedState && source_) Q_EMIT failed(QStringLiteral("запись прервалась"));
    });
    return true;
  }

  void stop() override {
    if (!source_) return;
    poll_.stop();
    drain();
    source_->disconnect(this);
    source_->stop();
    source_.reset();
    stream_ = nullptr;
  }

  ~SystemAudioInput() override { stop(); }

 private:
  void drain() {
    if (!stream_) return;
    const QByteArray pcm = stream_->readAll();
    if (!pcm.isEmpty()) Q_EMIT samplesReady(pcm);
  }

  std::unique_ptr<QAudioSource> source_;
  QPointer<QIODevice> stream_;
  QTimer poll_{this};  // a child, so it moves with the input to the capture thread
};

}  // namespace

std::unique_ptr<AudioInput> makeSystemAudioInput() { return std::make_unique<SystemAudioInput>(); }

}  // namespace zorva
