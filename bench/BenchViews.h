#pragma once

// What the view benchmarks share: the app's QML modules found as the app
// finds them, and windows that either load or end the run with their errors.

#include "BenchRun.h"
#include "support/QmlFaults.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantMap>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace zorva::bench {

// The modules compiled in (qrc:/Zorva/…) and the plugins (those on the web
// engine) in the build's QML folder, at the same place relative to the
// program as the app's. Every QML error of the engine, a nested component's
// included, is reported and fails the run: a view that did not load measures
// nothing. So does a warning of the app's own QML that reaches the log
// without the engine's report (a console.warn).
inline void prepareEngine(QQmlEngine& engine) {
  test::failOnAppQmlFaults([](const QString&) { ++otherErrors(); });
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.addImportPath(
      QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(ZORVA_PLUGIN_QML_DIR)));
  QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError>& errors) {
    for (const QQmlError& error : errors) {
      std::fprintf(stderr, "QML error: %s\n", qPrintable(error.toString()));
      ++otherErrors();
    }
  });
}

// The window `qml` makes with `properties`. One that does not load ends the
// program at once with the component's errors.
inline std::unique_ptr<QQuickWindow> makeWindow(QQmlEngine& engine, const QByteArray& qml, const QUrl& url,
                                                const QVariantMap& properties = {}) {
  QQmlComponent component(&engine);
  component.setData(qml, url);
  while (component.isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // Qt 6.4 crashes making an object of a component that did not load.
  std::unique_ptr<QObject> root(component.isReady() ? component.createWithInitialProperties(properties) : nullptr);
  if (!root || !qobject_cast<QQuickWindow*>(root.get())) {
    std::fprintf(stderr, "%s did not load: %s\n", qPrintable(url.toString()),
                 root ? "not a window" : qPrintable(component.errorString()));
    std::fflush(stderr);
    std::_Exit(1);
  }
  return std::unique_ptr<QQuickWindow>(qobject_cast<QQuickWindow*>(root.release()));
}

}  // namespace zorva::bench
