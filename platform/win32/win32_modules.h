/*
 * Declares the Windows IModules, whose LoadLibrary gives a loaded module or null.
 */
#pragma once

#include "platform/modules.h"

namespace corvelle::win32 {

class Win32Modules final : public IModules {
 public:
  std::unique_ptr<ILoadedModule> LoadLibrary(std::string_view path) override;
};

}  // namespace corvelle::win32
