#pragma once
// Library files that can be "loaded": each has named exports that run test
// code. Calling an export of a module that has been freed throws, so a use
// after FreeLibrary shows up as a failing test.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/modules.h"

namespace corvelle::fake {

struct FakeLibrary {
  std::map<std::string, std::function<void()>, std::less<>> exports;
};

class FakeModules final : public IModules {
 public:
  // Puts a library file at `path`; LoadLibrary of any other path fails.
  FakeLibrary& AddLibrary(const std::string& path) { return libraries_[path]; }

  // Handles currently held on the library at `path`.
  int References(const std::string& path) const;

  std::vector<std::string> loads;  // every path asked for, in order

  std::unique_ptr<ILoadedModule> LoadLibrary(std::string_view path) override;

 private:
  std::map<std::string, FakeLibrary, std::less<>> libraries_;
  std::map<std::string, int, std::less<>> references_;
};

}  // namespace corvelle::fake
