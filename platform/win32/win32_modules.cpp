#include "platform/win32/win32_modules.h"

#include <windows.h>

#include <string>

// The seam names its operation after the call; the A/W macro would rename it.
#undef LoadLibrary

namespace corvelle::win32 {
namespace {

using Procedure = void (*)();

class Win32LoadedModule final : public ILoadedModule {
 public:
  explicit Win32LoadedModule(HMODULE module) : module_(module) {}
  ~Win32LoadedModule() override { FreeLibrary(module_); }
  Win32LoadedModule(const Win32LoadedModule&) = delete;
  Win32LoadedModule& operator=(const Win32LoadedModule&) = delete;

  ExportedProcedure GetProcAddress(std::string_view name) override {
    const FARPROC found = ::GetProcAddress(module_, std::string(name).c_str());
    if (found == nullptr) return {};
    // The exports this is used for take no arguments, so the calling
    // convention they were built with does not matter.
    const auto procedure = reinterpret_cast<Procedure>(reinterpret_cast<void*>(found));
    return [procedure] { procedure(); };
  }

 private:
  HMODULE module_;
};

}  // namespace

std::unique_ptr<ILoadedModule> Win32Modules::LoadLibrary(std::string_view path) {
  const HMODULE module = ::LoadLibraryA(std::string(path).c_str());
  if (module == nullptr) return nullptr;
  return std::make_unique<Win32LoadedModule>(module);
}

}  // namespace corvelle::win32
