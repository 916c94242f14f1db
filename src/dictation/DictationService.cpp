#include "dictation/DictationService.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

namespace zorva {

DictationService& DictationService::shared() {
  static DictationService* service = [] {
    auto* s = new DictationService(UserDefaults::standard());
    if (QCoreApplication::instance()) s->moveToThread(QCoreApplication::instance()->thread());
    return s;
  }();
  return *service;
}

DictationService::DictationService(UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {}

bool DictationService::isEnabled() const { return defaults_.boolean(enabledKey).value_or(true); }

void DictationService::setup() {
  logLine(u"🎤 [DictationService] setup, isEnabled=%1", isEnabled());
  if (!observing_) {
    observing_ = true;
    NotificationCenter::defaultCenter().observe(notifications::accessibilityPermissionGranted, this,
                                                [this](const Notification&) { startHotKeyIfEnabled(); });
  }
  startHotKeyIfEnabled();
}

void DictationService::startHotKeyIfEnabled() {
  // The global hot key arrives with the dictation feature; there is nothing to start yet.
}

}  // namespace zorva
