#pragma once
// Loadable modules: load, resolve by name, free.

#include <functional>
#include <memory>
#include <string_view>

namespace corvelle {

// A procedure exported by a module that takes no arguments and whose result
// is not used. Valid only while its module stays loaded.
using ExportedProcedure = std::function<void()>;

// A loaded module. Destroying it is FreeLibrary: the system unloads the
// module once nobody else holds it.
class ILoadedModule {
 public:
  virtual ~ILoadedModule() = default;

  // GetProcAddress by name; empty when the module has no such export.
  virtual ExportedProcedure GetProcAddress(std::string_view name) = 0;
};

class IModules {
 public:
  virtual ~IModules() = default;

  // LoadLibraryA on `path`; null when the system refuses (no such file, not
  // a library, its initialisation failed).
  virtual std::unique_ptr<ILoadedModule> LoadLibrary(std::string_view path) = 0;
};

}  // namespace corvelle
