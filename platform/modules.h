#pragma once
// Loadable modules: load, resolve by name, free.

namespace corvelle {

class IModules {
 public:
  virtual ~IModules() = default;
};

}  // namespace corvelle
