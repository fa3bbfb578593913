#include "app/hook_link.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "support/utils.h"

namespace corvelle {

HookLink::HookLink(Platform& platform, std::function<void()> terminate)
    : platform_(platform), terminate_(std::move(terminate)) {}

HookLink::~HookLink() { UnloadHookLibrary(); }

void HookLink::Fail(const char* text) {
  if (terminate_) terminate_();
  throw std::runtime_error(text);
}

void HookLink::LoadHookLibrary(WindowHandle reportWindow) {
  hookOn_ = nullptr;
  hookOff_ = nullptr;

  const std::string folder(ExtractFilePath(platform_.system.ExecutablePath()));
  module_ = platform_.modules.LoadLibrary(folder + HookLibraryName);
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
}

void HookLink::UnloadHookLibrary() {
  if (hookOff_) hookOff_();
  module_.reset();
  blockView_.reset();
  block_.reset();
  hookOn_ = nullptr;
  hookOff_ = nullptr;
}

}  // namespace corvelle
