#include "app/hook_link.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "support/utils.h"

namespace corvelle {

HookLink::HookLink(Platform& platform, std::function<void()> terminate, HookLinkOptions options)
    : platform_(platform), terminate_(std::move(terminate)), options_(options) {}

HookLink::~HookLink() { UnloadHookLibrary(); }

void HookLink::Fail(const char* text) {
  if (terminate_) terminate_();
  throw std::runtime_error(text);
}

void HookLink::LoadHookLibrary(WindowHandle reportWindow) {
  hookOn_ = nullptr;
  hookOff_ = nullptr;

  const std::string folder(ExtractFilePath(platform_.system.ExecutablePath()));
  module_ = platform_.modules.LoadLibrary(folder + std::string(options_.library));
  if (!module_) Fail("Error loading Razido.dll");

  hookOn_ = module_->GetProcAddress("HookOn");
  hookOff_ = module_->GetProcAddress("HookOff");
  if (!hookOn_ || !hookOff_) Fail("Cannot find the required DLL functions");

  blockView_.reset();
  block_ = platform_.kernel.CreateFileMapping(HookBlockName, HookBlockSize);
  if (!block_) Fail("Error while create file");

  // The library reads the window from the block the moment it is on.
  blockView_ = block_->MapViewOfFile(MapAccess::kWrite, 0, 0);
  if (blockView_ && blockView_->Size() >= sizeof reportWindow) {
    std::memcpy(blockView_->Data(), &reportWindow, sizeof reportWindow);
  }
  hookOn_();
  StartHelper64(folder);
}

void HookLink::StartHelper64(const std::string& folder) {
  if (helper64_ || !options_.helper64 || !platform_.system.Is64BitWindows()) return;
  const std::uint32_t processId = platform_.system.GetCurrentProcessId();
  helper64On_ = platform_.kernel.CreateEvent(Hook64OnEventName(processId), true, false);
  helper64Off_ = platform_.kernel.CreateEvent(Hook64OffEventName(processId), true, false);
  if (!helper64On_ || !helper64Off_) {
    helper64On_.reset();
    helper64Off_.reset();
    return;
  }
  // Left set by a helper of an earlier switch that is still on its way out.
  helper64On_->ResetEvent();
  helper64Off_->ResetEvent();
  helper64_ = platform_.shell.StartProcess(JoinPath(folder, Hook64HelperName),
                                           std::to_string(processId), folder);
  if (!helper64_) return;
  // In steps, so that a helper that ends at once (its library missing or
  // refused) is not waited for in full.
  constexpr std::uint32_t kStepMs = 20;
  for (std::uint32_t waited = 0; waited < Hook64StartWaitMs; waited += kStepMs) {
    if (helper64On_->Wait(kStepMs) == WaitResult::kSignaled) return;
    if (helper64_->Wait(0) == WaitResult::kSignaled) return;
  }
}

void HookLink::StopHelper64() {
  // Waited for, so that an old helper's switching off cannot follow the
  // next switching on.
  if (helper64_ && helper64Off_->SetEvent()) helper64_->Wait(Hook64EndWaitMs);
  helper64_.reset();
  helper64On_.reset();
  helper64Off_.reset();
}

void HookLink::UnloadHookLibrary() {
  if (hookOff_) hookOff_();
  StopHelper64();
  module_.reset();
  blockView_.reset();
  block_.reset();
  hookOn_ = nullptr;
  hookOff_ = nullptr;
}

}  // namespace corvelle
