#pragma once

#include "content/MessageContentModel.h"

#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// The block model of one message, as the renderer creates it.
class MessageContentModelItem : public zorva::content::MessageContentModel {
  Q_OBJECT
  QML_NAMED_ELEMENT(MessageContentModel)
 public:
  using MessageContentModel::MessageContentModel;
};

}  // namespace zorva::ui
