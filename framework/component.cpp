/*
 * Implements the component tree. Each component owns its children through unique pointers, and a
 * child's name must be unique among its siblings without regard to ASCII case, though any number
 * of children may have an empty name. A newly inserted subtree is told of its insertion top-down.
 * Children are freed last-created first, either when their owner is destroyed or one at a time
 * through DestroyComponent and Free. Errors, the application and the peer factory are all found by
 * walking up the owner chain. Property tables copy their base's entries and then append their own.
 */
#include "framework/component.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text.h"

namespace corvelle {

TPropertyTable::TPropertyTable(const TPropertyTable* base,
                               std::initializer_list<TPropertyInfo> own) {
  // Base entries come first, and Find returns the first match, so a base's property wins over a
  // derived one with the same name.
  if (base != nullptr) properties_ = base->properties_;
  properties_.insert(properties_.end(), own.begin(), own.end());
}

const TPropertyInfo* TPropertyTable::Find(std::string_view name) const {
  for (const TPropertyInfo& property : properties_) {
    if (SameTextAscii(property.name, name)) return &property;
  }
  return nullptr;
}

const TPropertyTable& TComponent::Table() {
  // A component's name is its identity, not a text: it is deliberately not
  // settable by name, so a language file cannot break later look-ups.
  static const TPropertyTable table(nullptr, {{"Tag", TPropertyKind::Integer}});
  return table;
}

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::DestroyComponents() {
  // Last created first, so that later components may still reach the ones
  // they were built on while they go.
  while (!components_.empty()) {
    // The child is moved out and popped before it is reset, so while its destructor runs the
    // owner's list no longer holds it.
    std::unique_ptr<TComponent> last = std::move(components_.back());
    components_.pop_back();
    last.reset();
  }
}

void TComponent::Insert(std::unique_ptr<TComponent> component, std::string name) {
  // Empty names are exempt from the check, because FindComponent returns null for an empty name.
  if (!name.empty() && FindComponent(name) != nullptr) {
    throw std::invalid_argument("A component named " + name + " already exists");
  }
  component->name_ = std::move(name);
  component->owner_ = this;
  // The reference is taken before the move, since `component` is empty afterwards.
  TComponent& inserted = *component;
  components_.push_back(std::move(component));
  // This runs after push_back, so Inserted already sees the component in its owner's list and can
  // reach up the chain.
  inserted.InsertedWithOwnComponents();
}

void TComponent::InsertedWithOwnComponents() {
  Inserted();
  // By position: an Inserted may make components of its own.
  for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->InsertedWithOwnComponents();
}

void TComponent::DestroyComponent(TComponent& child) {
  auto it = std::find_if(components_.begin(), components_.end(),
                         [&](const std::unique_ptr<TComponent>& c) { return c.get() == &child; });
  if (it == components_.end()) throw std::logic_error("Not an owned component");
  // The child is erased from the list before it is destroyed, for the same reason as in
  // DestroyComponents.
  std::unique_ptr<TComponent> doomed = std::move(*it);
  components_.erase(it);
  doomed.reset();
}

void TComponent::Free() {
  if (owner_ == nullptr) throw std::logic_error("Only an owned component can free itself");
  // This component no longer exists once the call returns, so nothing of it may be touched
  // afterwards.
  owner_->DestroyComponent(*this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const auto& component : components_) {
    if (SameTextAscii(component->name_, name)) return component.get();
  }
  return nullptr;
}

void TComponent::Guarded(const std::function<void()>& work) noexcept {
  try {
    work();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

void TComponent::HandleException(std::exception_ptr error) noexcept {
  // At a root with no owner the error ends here unhandled; TApplication overrides this method.
  if (owner_ != nullptr) owner_->HandleException(std::move(error));
}

TApplication* TComponent::Application() const {
  return owner_ != nullptr ? owner_->Application() : nullptr;
}

IPeerFactory* TComponent::PeerFactory() const {
  return owner_ != nullptr ? owner_->PeerFactory() : nullptr;
}

}  // namespace corvelle
