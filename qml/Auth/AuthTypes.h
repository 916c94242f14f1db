#pragma once

#include "app/AuthViewModel.h"
#include "auth/LoginFlow.h"

#include <QObject>
#include <QtQml/qqml.h>

// The session and sign-in flow objects, seen from QML. Both are made in C++
// (one session per process, one flow per sign-in screen) and handed to the views.
struct AuthViewModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AuthViewModel)
  QML_NAMED_ELEMENT(AuthViewModel)
  QML_UNCREATABLE("The session is made by the application object.")
};

struct LoginFlowForeign {
  Q_GADGET
  QML_FOREIGN(zorva::LoginFlow)
  QML_NAMED_ELEMENT(LoginFlow)
  QML_UNCREATABLE("The sign-in flow is made with the session it works on.")
};
