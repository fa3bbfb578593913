/*
 * Loads fake library files: LoadLibrary logs every requested path, and for a path added with
 * AddLibrary returns a module object that raises that path's reference count while it lives.
 * GetProcAddress wraps the test's function in a lambda holding only a weak link to the module's
 * liveness flag, so an export called after its module object is destroyed throws instead of
 * running.
 */
#include "tests/unit/fakes/fake_modules.h"

#include <stdexcept>

namespace corvelle::fake {
namespace {

class FakeLoadedModule final : public ILoadedModule {
 public:
  FakeLoadedModule(FakeLibrary& library, int& references)
      : library_(library), references_(references), alive_(std::make_shared<bool>(true)) {
    ++references_;
  }
  ~FakeLoadedModule() override {
    --references_;
    *alive_ = false;
  }

  ExportedProcedure GetProcAddress(std::string_view name) override {
    const auto found = library_.exports.find(name);
    if (found == library_.exports.end()) return {};
    std::weak_ptr<bool> alive = alive_;
    return [alive, procedure = found->second] {
      const auto loaded = alive.lock();
      if (!loaded || !*loaded) throw std::logic_error("call into a freed module");
      procedure();
    };
  }

 private:
  FakeLibrary& library_;
  int& references_;
  std::shared_ptr<bool> alive_;
};

}  // namespace

int FakeModules::References(const std::string& path) const {
  const auto found = references_.find(path);
  return found == references_.end() ? 0 : found->second;
}

std::unique_ptr<ILoadedModule> FakeModules::LoadLibrary(std::string_view path) {
  loads.emplace_back(path);
  const auto found = libraries_.find(path);
  if (found == libraries_.end()) return nullptr;
  // references_[path] makes a zero entry on the first load; the module keeps a reference to that
  // int, which std::map keeps in place across later inserts.
  return std::make_unique<FakeLoadedModule>(found->second, references_[std::string(path)]);
}

}  // namespace corvelle::fake
