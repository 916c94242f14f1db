#pragma once

#include "chatviewmodel/ChatViewModel.h"

#include <QObject>
#include <QPointer>

namespace zorva {

// A view-side object over one chat view model's model choice: it tells when
// the selection, the catalogue or the view model itself changed.
class ChatModelSource : public QObject {
  Q_OBJECT
  // Any object but a ChatViewModel counts as none.
  Q_PROPERTY(QObject* viewModel READ viewModelObject WRITE setViewModelObject NOTIFY viewModelChanged)
 public:
  using QObject::QObject;

  ChatViewModel* viewModel() const { return viewModel_; }
  void setViewModel(ChatViewModel* viewModel);
  QObject* viewModelObject() const { return viewModel_.data(); }
  void setViewModelObject(QObject* object) { setViewModel(qobject_cast<ChatViewModel*>(object)); }

 Q_SIGNALS:
  void viewModelChanged();
  void modelChoiceChanged();

 private:
  QPointer<ChatViewModel> viewModel_;
};

}  // namespace zorva
