/*
 * Broadcasts notifications through one Qt signal; each observer is a connection whose lambda
 * compares the name and ignores the others.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>

namespace zorva {

NotificationCenter::NotificationCenter() {
  // A queued delivery copies its argument through the meta-type system, so the type is registered
  // before an observer can connect.
  qRegisterMetaType<zorva::Notification>();
}

NotificationCenter& NotificationCenter::defaultCenter() {
  // Allocated once and never deleted, so it outlives static objects destroyed at exit.
  static NotificationCenter* center = [] {
    auto* c = new NotificationCenter();
    // Queued deliveries need the hub on the main thread.
    if (QCoreApplication::instance()) c->moveToThread(QCoreApplication::instance()->thread());
    return c;
  }();
  return *center;
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
  Q_EMIT posted(Notification{name, object, userInfo});
}

QMetaObject::Connection NotificationCenter::observe(const QString& name, const QObject* context,
                                                    std::function<void(const Notification&)> handler) {
  return connect(this, &NotificationCenter::posted, context,
                 [name, handler = std::move(handler)](const Notification& n) {
                   if (n.name == name) handler(n);
                 });
}

}  // namespace zorva
