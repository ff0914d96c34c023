#include "TComponent.h"

#include <algorithm>

#include "Exceptions.h"
#include "SysUtils.h"

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) {
    owner_->components_.push_back(this);
  }
}

TComponent::~TComponent() {
  // An owned component leaves this list as it is destroyed, so take the last each time.
  while (!components_.empty()) {
    delete components_.back();
  }
  if (owner_ != nullptr) {
    auto& siblings = owner_->components_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

TComponent* TComponent::Component(int index) const {
  if (index < 0 || index >= ComponentCount()) {
    RaiseIndexError("komponentu", index);
  }
  return components_[static_cast<std::size_t>(index)];
}
