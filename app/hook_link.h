#pragma once
// The link to the hook library Razido.dll: loads it from the program's
// folder, tells it through the shared block "it649233" which window takes its
// reports, and switches it on and off.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/platform.h"

namespace corvelle {

inline constexpr char HookLibraryName[] = "Razido.dll";
inline constexpr char HookBlockName[] = "it649233";
inline constexpr std::uint32_t HookBlockSize = 4;

class HookLink {
 public:
  // `terminate` asks the framework to end the program once the current
  // message is handled; it is called before a loading error is raised.
  HookLink(Platform& platform, std::function<void()> terminate);
  ~HookLink();
  HookLink(const HookLink&) = delete;
  HookLink& operator=(const HookLink&) = delete;

  // Loads the library, writes `reportWindow` into a new shared block and
  // switches the hook on. Throws std::runtime_error with "Error loading
  // Razido.dll", "Cannot find the required DLL functions" or "Error while
  // create file", after asking the framework to terminate.
  void LoadHookLibrary(WindowHandle reportWindow);

  // Switches the hook off, frees the library, then unmaps and closes the
  // block. Does nothing for what is not there.
  void UnloadHookLibrary();

  bool Loaded() const { return module_ != nullptr; }

 private:
  [[noreturn]] void Fail(const char* text);

  Platform& platform_;
  std::function<void()> terminate_;
  std::unique_ptr<ILoadedModule> module_;
  ExportedProcedure hookOn_;
  ExportedProcedure hookOff_;
  std::unique_ptr<IFileMapping> block_;
  std::unique_ptr<IMappedView> blockView_;
};

}  // namespace corvelle
