// A stand-in for the app around one agent run: the same quit wiring as the
// app's main, the shared runtime client, one run started for the session id
// given as the first argument. Tests end it from outside (a signal, a kill)
// and look at what it leaves. It prints "watcher <pid>" once the child
// watcher runs, so a test can see that go too, and "quitting" as its quit
// begins.
#include "agent/AgentGatewayClient.h"
#include "platform/AppLifetime.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  zorva::applifetime::install();
  if (app.arguments().size() < 2) return 2;
  // Before the shared client's own handler, which waits for its runs to end.
  QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
    std::printf("quitting\n");
    std::fflush(stdout);
  });
  zorva::AgentGatewayClient::shared().sendMessage(QStringLiteral("q"), app.arguments().at(1), std::nullopt,
                                                  QStringLiteral("m"), std::nullopt);
  auto* report = new QTimer(&app);
  QObject::connect(report, &QTimer::timeout, &app, [report] {
    if (const qint64 watcher = zorva::applifetime::watcherPid()) {
      std::printf("watcher %lld\n", static_cast<long long>(watcher));
      std::fflush(stdout);
      report->stop();
    }
  });
  report->start(20);
  return app.exec();
}
