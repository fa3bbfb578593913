#include "app/hook_link.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "support/utils.h"

namespace corvelle {

HookLink::HookLink(Platform& platform, std::function<void()> terminate, HookLinkOptions options)
    : platform_(platform), terminate_(std::move(terminate)), options_(options) {}

// A link being destroyed answers nothing while it waits: what would answer
// may be gone already.
HookLink::~HookLink() { Unload(false); }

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
  WriteRequests();
  hookOn_();
  StartHelper64(folder);
}

void HookLink::AskForIconPixels() {
  iconPixelsAsked_ = true;
  WriteRequests();
}

void HookLink::WriteRequests() {
  // A block left by an instance that knew only the window has no room for
  // requests: the pictures then stay at home.
  if (!blockView_ || blockView_->Size() < HookBlockSize) return;
  const std::uint32_t requests = iconPixelsAsked_ ? HookRequestIconPixels : 0;
  std::memcpy(blockView_->Data() + HookBlockRequestsOffset, &requests, sizeof requests);
}

void HookLink::StartHelper64(const std::string& folder) {
  if (helper64_ || !options_.helper64 || !platform_.system.Is64BitWindows()) return;
  if (helpersStopping_ > 0) {
    startHelperAfterStop_ = true;
    folder_ = folder;
    return;
  }
  const std::uint32_t processId = platform_.system.GetCurrentProcessId();
  auto helper = std::make_shared<Helper64>();
  helper->on = platform_.kernel.CreateEvent(Hook64OnEventName(processId), true, false);
  helper->off = platform_.kernel.CreateEvent(Hook64OffEventName(processId), true, false);
  if (!helper->on || !helper->off) return;
  // Left set by a helper of an earlier switch that is still on its way out.
  helper->on->ResetEvent();
  helper->off->ResetEvent();
  helper->process = platform_.shell.StartProcess(JoinPath(folder, Hook64HelperName),
                                                 std::to_string(processId), folder);
  if (!helper->process) return;
  helper64_ = helper;
  // The hook is on already: the reports of every hooked program's calls are
  // answered while the helper gets its hooks on. In steps, so that a helper
  // that ends at once (its library missing or refused) is not waited for in
  // full.
  constexpr std::uint32_t kStepMs = 20;
  for (std::uint32_t waited = 0; waited < Hook64StartWaitMs; waited += kStepMs) {
    if (helper->on->WaitAnswering(kStepMs) == WaitResult::kSignaled) return;
    // A message handled meanwhile may have switched the link off, and this
    // helper with it.
    if (helper64_ != helper) return;
    if (helper->process->Wait(0) == WaitResult::kSignaled) return;
  }
}

void HookLink::StopHelper64(bool answering) {
  startHelperAfterStop_ = false;
  const std::shared_ptr<Helper64> helper = std::move(helper64_);
  helper64_.reset();
  if (!helper) return;
  // Waited for, so that an old helper's switching off cannot follow the
  // next switching on. Its hooks are on until it ends: their reports are
  // answered meanwhile.
  if (helper->off->SetEvent()) {
    ++helpersStopping_;
    if (answering) {
      helper->process->WaitAnswering(Hook64EndWaitMs);
    } else {
      helper->process->Wait(Hook64EndWaitMs);
    }
    --helpersStopping_;
  }
  // Switched on again by a message handled during the wait.
  if (helpersStopping_ > 0 || !startHelperAfterStop_) return;
  startHelperAfterStop_ = false;
  if (Loaded()) StartHelper64(folder_);
}

void HookLink::UnloadHookLibrary() { Unload(true); }

void HookLink::Unload(bool answering) {
  if (hookOff_) hookOff_();
  hookOn_ = nullptr;
  hookOff_ = nullptr;
  // Taken out before the helper is waited for: a message handled meanwhile
  // finds the link off, and what it loads again is its own. The block lives
  // until the helper has ended, as its hooks read the report window from it.
  std::unique_ptr<ILoadedModule> module = std::move(module_);
  std::unique_ptr<IMappedView> view = std::move(blockView_);
  std::unique_ptr<IFileMapping> block = std::move(block_);
  StopHelper64(answering);
  module.reset();
  view.reset();
  block.reset();
}

}  // namespace corvelle
