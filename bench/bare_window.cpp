// The reference of the start-up benchmark (bench/startup.sh): a bare Qt Quick
// window of the main window's size, started the same way as the app, so the
// app's own start-up cost shows as a ratio to it.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  engine.loadData(R"(
import QtQuick
Window {
    width: 1200
    height: 800
    visible: true
    color: "#181818"
}
)");
  if (engine.rootObjects().isEmpty()) return 1;
  return app.exec();
}
