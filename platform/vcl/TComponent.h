#pragma once

#include <string>
#include <vector>

// The base of every component: it has a name and an owner, and it destroys the
// components it owns when it is destroyed, the last created first.
class TComponent {
 public:
  // Joins the owner's components when an owner is given; the owner then destroys it.
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();

  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Component(int index) const;

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
};
