/*
 * Registers the sign-in classes with QML through structs that hold macros only. The flow and the
 * auth model have to come from the application object, while a view may declare a countdown
 * itself.
 */
#pragma once

#include "app/AuthViewModel.h"
#include "app/LoginFlow.h"
#include "app/ResendCountdown.h"

#include <QtQml/qqml.h>

// The core library's sign-in types as the screens use them.
namespace zorva::signin {

struct LoginFlowForeign {
  Q_GADGET
  QML_FOREIGN(zorva::LoginFlow)
  QML_NAMED_ELEMENT(LoginFlow)
  QML_UNCREATABLE("made by the application object for each showing of the sign-in screens")
};

struct AuthViewModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AuthViewModel)
  QML_NAMED_ELEMENT(AuthViewModel)
  QML_UNCREATABLE("one per process, made by the application object")
};

struct ResendCountdownForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ResendCountdown)
  QML_NAMED_ELEMENT(ResendCountdown)
};

}  // namespace zorva::signin
