// The stand-in of the service as a program, for the app's demo mode:
//     zorva-standin [--port N]
// prints the API base URL on its first line and serves until killed.
#include "DemoService.h"
#include "StandInServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
                                QStringLiteral("port"), QStringLiteral("0"));
  parser.addOption(portOption);
  parser.process(app);

  zorva::standin::StandInServer server;
  if (!server.listen(parser.value(portOption).toUShort())) {
    QTextStream(stderr) << "zorva-standin: cannot listen on 127.0.0.1\n";
    return 1;
  }
  // After listening: the services hand out addresses on the port it picked.
  zorva::standin::installDemoService(server);
  QTextStream(stdout) << server.apiBaseURL() << Qt::endl;
  return app.exec();
}
