#include "platform/win32/win32_modules.h"

#include <string>
#include <utility>

#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"

namespace corvelle::win32 {
namespace {

using Procedure = void (*)();

class Win32LoadedModule final : public ILoadedModule {
 public:
  explicit Win32LoadedModule(UniqueModule module) : module_(std::move(module)) {}

  ExportedProcedure GetProcAddress(std::string_view name) override {
    const FARPROC found = ::GetProcAddress(module_.get(), std::string(name).c_str());
    if (found == nullptr) return {};
    // The exports this is used for take no arguments, so the calling
    // convention they were built with does not matter.
    const auto procedure = reinterpret_cast<Procedure>(reinterpret_cast<void*>(found));
    return [procedure] { procedure(); };
  }

 private:
  UniqueModule module_;  // FreeLibrary when the object goes
};

}  // namespace

std::unique_ptr<ILoadedModule> Win32Modules::LoadLibrary(std::string_view path) {
  UniqueModule module(::LoadLibraryA(std::string(path).c_str()));
  if (!module) return nullptr;
  return std::make_unique<Win32LoadedModule>(std::move(module));
}

}  // namespace corvelle::win32
