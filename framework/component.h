#pragma once
// TComponent: the root of the framework's object tree. A component has a
// name, a class name and an owner that owns it and frees it; it publishes
// properties by name so that texts can be set from language files; and it is
// the path by which exceptions raised at a boundary (a window procedure, a
// timer) reach the application's one error handler.

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvelle {

class IPeerFactory;
class TApplication;
class TComponent;

// Base of everything a string list can carry as its item's object.
class TObject {
 public:
  virtual ~TObject() = default;
};

// An event with its sender, as the framework raises them.
using TNotifyHandler = std::function<void(TComponent& sender)>;

enum class TPropertyKind : std::uint8_t { String, Integer, Boolean, Set };

struct TPropertyInfo {
  std::string_view name;
  TPropertyKind kind;
  // String properties only: stores a new value as its setter would.
  void (*setString)(TComponent& component, std::string value) = nullptr;
};

// The published properties of one class, its base's included.
class TPropertyTable {
 public:
  TPropertyTable(const TPropertyTable* base, std::initializer_list<TPropertyInfo> own);
  // The property named `name` without regard to ASCII case; none when the
  // class does not publish it.
  const TPropertyInfo* Find(std::string_view name) const;

 private:
  std::vector<TPropertyInfo> properties_;
};

class TComponent : public TObject {
 public:
  TComponent() = default;
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  virtual std::string_view ClassName() const { return "TComponent"; }
  TComponent* Owner() const { return owner_; }

  // General-purpose value for the program's use (menu items keep an object
  // reference in it).
  std::intptr_t Tag = 0;

  // Creates a component of type T, owned by this one, under `name` (unique
  // among this component's own components unless empty).
  template <typename T, typename... Args>
  T& Create(std::string name, Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *component;
    Insert(std::move(component), std::move(name));
    return result;
  }
  // Frees `child`, which this component owns, at once.
  void DestroyComponent(TComponent& child);
  // Frees this component through its owner; `this` is gone afterwards.
  void Free();

  std::size_t ComponentCount() const { return components_.size(); }
  TComponent& Components(std::size_t index) const { return *components_.at(index); }
  // A directly owned component by name, without regard to ASCII case.
  TComponent* FindComponent(std::string_view name) const;

  virtual const TPropertyTable& Properties() const { return Table(); }
  static const TPropertyTable& Table();

  // Runs `work` as a boundary of the framework: an exception it raises goes
  // to HandleException and not to the caller.
  void Guarded(const std::function<void()>& work) noexcept;
  // Passes `error` towards the application's handler along the owner chain;
  // at a root that is not the application it is dropped, since nothing may
  // cross the boundary that caught it.
  virtual void HandleException(std::exception_ptr error) noexcept;
  // The application at the root of the owner chain; none outside one.
  virtual TApplication* Application() const;
  // The factory of real peers, when the application has one: asked along
  // the owner chain, whose root, the application, answers.
  virtual IPeerFactory* PeerFactory() const;

 protected:
  // Frees the owned components, last created first. A derived class whose
  // members its components use calls this in its own destructor.
  void DestroyComponents();
  // Called once the component has its owner and name, and again whenever
  // the tree it belongs to is given an owner: a component made in its
  // owner's constructor learns of the application only when that owner
  // joins it.
  virtual void Inserted() {}

 private:
  void Insert(std::unique_ptr<TComponent> component, std::string name);
  void InsertedWithOwnComponents();

  std::string name_;
  TComponent* owner_ = nullptr;
  std::vector<std::unique_ptr<TComponent>> components_;
};

}  // namespace corvelle
