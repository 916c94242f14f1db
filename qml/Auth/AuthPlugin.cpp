#include "WebEngineAuth.h"

#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>

extern void qml_register_types_Zorva_Auth();
Q_GHS_KEEP_REFERENCE(qml_register_types_Zorva_Auth)

// The module's plugin. The app imports Zorva.Auth only when a web sign-in
// starts, so the web engine is loaded then and not with the app; importing
// it makes the sign-in window that engine's web sign-in back end.
class ZorvaAuthPlugin : public QQmlEngineExtensionPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QQmlEngineExtensionInterface_iid)

 public:
  explicit ZorvaAuthPlugin(QObject* parent = nullptr) : QQmlEngineExtensionPlugin(parent) {
    volatile auto registration = &qml_register_types_Zorva_Auth;
    Q_UNUSED(registration)
  }

  void initializeEngine(QQmlEngine* engine, const char*) override { zorva::WebEngineAuth::install(*engine); }
};

#include "AuthPlugin.moc"
