#pragma once
// The link to the hook library Razido.dll: loads it from the program's
// folder, tells it through the shared block "it649233" which window takes its
// reports, and switches it on and off.
//
// Global hooks reach 64-bit programs only from a 64-bit process. On a 64-bit
// Windows the link therefore also starts corvelle-hook64.exe from the same
// folder, which loads Razido64.dll and keeps its hooks on until the link
// switches off, or until this instance ends, however it ends. Its reports
// come to the same window through the same block, in the same record.
//
// Switching on and off waits for the helper, on the window thread, while the
// hook is already on (or still on for 64-bit programs). Those waits answer
// sent messages, so reports are handled meanwhile: every caller must have
// the list whole and ready for reports before it calls LoadHookLibrary or
// UnloadHookLibrary, and look it up again afterwards. A message handled
// meanwhile may even switch the link itself off or on again; the link keeps
// nothing across a wait that such a call could take away.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/process_contracts.h"

namespace corvelle {

inline constexpr char HookLibraryName[] = "Razido.dll";
inline constexpr char Hook64LibraryName[] = "Razido64.dll";
inline constexpr char Hook64HelperName[] = "corvelle-hook64.exe";

// Which library the link loads from the program's folder, and whether it
// starts the 64-bit helper on a 64-bit Windows. The program takes the
// defaults; a 64-bit timing program loads Razido64.dll itself.
struct HookLinkOptions {
  std::string_view library = HookLibraryName;
  bool helper64 = true;
};

class HookLink {
 public:
  // `terminate` asks the framework to end the program once the current
  // message is handled; it is called before a loading error is raised.
  HookLink(Platform& platform, std::function<void()> terminate, HookLinkOptions options = {});
  ~HookLink();
  HookLink(const HookLink&) = delete;
  HookLink& operator=(const HookLink&) = delete;

  // Loads the library, writes `reportWindow` into a new shared block and
  // switches the hook on, for 64-bit programs too where there are any (a
  // helper that cannot be started leaves them unseen, nothing else). Throws
  // std::runtime_error with "Error loading Razido.dll", "Cannot find the
  // required DLL functions" or "Error while create file", after asking the
  // framework to terminate.
  void LoadHookLibrary(WindowHandle reportWindow);

  // Switches the hook off (and ends the 64-bit helper), frees the library,
  // then unmaps and closes the block. Does nothing for what is not there.
  void UnloadHookLibrary();

  // Asks the hook, through the block, to send the pictures of the icons it
  // reports from now on: this system lends no icons between processes. The
  // request outlives a switching off and on.
  void AskForIconPixels();
  bool IconPixelsAsked() const { return iconPixelsAsked_; }

  bool Loaded() const { return module_ != nullptr; }
  // Whether a 64-bit helper was started and has not been told to end.
  bool Helper64Running() const { return helper64_ != nullptr; }

 private:
  // The 64-bit helper and its two events. Shared, so that a wait on them
  // survives a switching off that a message handled during the wait makes.
  struct Helper64 {
    std::unique_ptr<IEvent> on;
    std::unique_ptr<IEvent> off;
    std::unique_ptr<IProcess> process;
  };

  [[noreturn]] void Fail(const char* text);
  void Unload(bool answering);
  void StartHelper64(const std::string& folder);
  void StopHelper64(bool answering);
  void WriteRequests();

  Platform& platform_;
  std::function<void()> terminate_;
  HookLinkOptions options_;
  std::unique_ptr<ILoadedModule> module_;
  ExportedProcedure hookOn_;
  ExportedProcedure hookOff_;
  std::unique_ptr<IFileMapping> block_;
  std::unique_ptr<IMappedView> blockView_;
  std::shared_ptr<Helper64> helper64_;
  // While an old helper is waited for, a new one would share its events and
  // could keep it from seeing its "off": it is started after that wait.
  int helpersStopping_ = 0;
  bool startHelperAfterStop_ = false;
  std::string folder_;
  bool iconPixelsAsked_ = false;
};

}  // namespace corvelle
