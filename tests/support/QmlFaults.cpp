#include "support/QmlFaults.h"

#include <QCoreApplication>
#include <QMutex>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace zorva::test {

namespace {

// The address a QML message is located at: the engine's messages carry it as
// their log context's file; a component's errorString() logged by hand
// carries it only at the start of its text.
QString locationOf(const QMessageLogContext& context, const QString& message) {
  const QLatin1String file(context.file ? context.file : "");
  if (file.startsWith(QLatin1String("qrc:")) || file.startsWith(QLatin1String("file:"))) return QString(file);
  if (message.startsWith(QLatin1String("qrc:")) || message.startsWith(QLatin1String("file:"))) return message;
  return {};
}

QMutex handlerMutex;
QtMessageHandler below = nullptr;
bool installed = false;
std::function<void(const QString&)> reaction;
std::atomic<int> outsideTests{0};

bool onMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void failTheRunningTest(const QMessageLogContext& context, const QString& message) {
  if (onMainThread() && QTest::currentTestFunction()) {
    const QByteArray text = "a fault of the app's QML: " + message.toUtf8();
    QTest::qFail(text.constData(), context.file ? context.file : __FILE__, context.file ? context.line : __LINE__);
    return;
  }
  ++outsideTests;
  std::fprintf(stderr, "A fault of the app's QML outside a test function: %s\n", qPrintable(message));
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  QtMessageHandler next = nullptr;
  std::function<void(const QString&)> onFault;
  {
    QMutexLocker lock(&handlerMutex);
    next = below;
    onFault = reaction;
  }
  // The message itself first, so the failure reads after it.
  if (next) next(type, context, message);
  if (!isAppQmlFault(type, context, message)) return;
  if (onFault)
    onFault(message);
  else
    failTheRunningTest(context, message);
}

}  // namespace

bool isAppQmlFault(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return false;
  // qrc:/Zorva/<Module>/… compiled in, or file:…/Zorva/<Module>/… for a plugin's folder.
  static const QRegularExpression appFile(QStringLiteral(R"(^(qrc:/Zorva/|file:[^:]*/Zorva/)\w+/[^:]*\.m?(qml|js)(:|$))"));
  return appFile.match(locationOf(context, message)).hasMatch();
}

void failOnAppQmlFaults(std::function<void(const QString& message)> onFault) {
  QMutexLocker lock(&handlerMutex);
  reaction = std::move(onFault);
  if (installed) return;
  installed = true;
  below = qInstallMessageHandler(handle);
}

int appQmlFaultsOutsideTests() { return outsideTests.load(); }

int runTests(QObject& testObject, int argc, char** argv) {
  // qExec's three parts: Qt Test's own handler comes with the first.
  QTest::qInit(&testObject, argc, argv);
  failOnAppQmlFaults();
  const int failed = QTest::qRun();
  QTest::qCleanup();
  const int outside = appQmlFaultsOutsideTests();
  if (outside > 0) std::fprintf(stderr, "%d fault(s) of the app's QML outside the test functions\n", outside);
  return failed != 0 ? failed : (outside > 0 ? 1 : 0);
}

}  // namespace zorva::test
