/*
 * Supplies a default web sign-in factory that imports the sign-in module when called, then passes
 * the call to the factory the module has put in its place.
 */
#include "WebSignInLoader.h"

#include "platform/Log.h"
#include "platform/WebAuthSession.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

namespace zorva {

namespace {

struct WebSignInLoader {
  QPointer<QQmlEngine> engine;

  std::unique_ptr<WebAuthBackend> operator()() const {
    if (!engine) return nullptr;
    QQmlComponent component(engine.data());
    component.setData("import QtQml\nimport Zorva.Auth\nQtObject {}\n", QUrl());
    const std::unique_ptr<QObject> probe(component.create());
    // A copy: the module has replaced the default, which may be the very
    // loader running here.
    const WebAuthBackendFactory factory = WebAuthSession::defaultBackendFactory();
    // An import that left the default alone would return this same loader, and calling it would
    // recurse without end, so that counts as a failed load too.
    if (!probe || !factory || factory.target<WebSignInLoader>()) {
      logLine(u"❌ [WebAuth] Web sign-in module could not be loaded: %1", component.errorString().simplified());
      return nullptr;
    }
    return factory();
  }
};

}  // namespace

void installWebSignInLoader(QQmlEngine& engine) { WebAuthSession::setDefaultBackendFactory(WebSignInLoader{&engine}); }

}  // namespace zorva
