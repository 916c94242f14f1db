/*
 * Moves the change subscriptions from one chat view model to the next and merges its selection and
 * catalogue signals into one.
 */
#include "composercontrols/ChatModelSource.h"

namespace zorva {

void ChatModelSource::setViewModel(ChatViewModel* viewModel) {
  if (viewModel_ == viewModel) return;
  if (viewModel_) disconnect(viewModel_, nullptr, this, nullptr);
  viewModel_ = viewModel;
  if (viewModel_) {
    connect(viewModel_, &ChatViewModel::selectedModelChanged, this, &ChatModelSource::modelChoiceChanged);
    connect(viewModel_, &ChatViewModel::modelsChanged, this, &ChatModelSource::modelChoiceChanged);
  }
  // Both go out for a null view model too, so bindings drop the old model's values.
  Q_EMIT viewModelChanged();
  Q_EMIT modelChoiceChanged();
}

}  // namespace zorva
