#pragma once

#include "platform/kernel_objects.h"

namespace corvelle::win32 {

// WaitForSingleObject on `handle` (a HANDLE) that also wakes for messages
// sent to the calling thread and dispatches them, posted ones left queued:
// the wait of IEvent::WaitAnswering and IProcess::WaitAnswering.
WaitResult WaitAnsweringSentMessages(void* handle, std::uint32_t timeoutMs);

class Win32KernelObjects final : public IKernelObjects {
 public:
  std::unique_ptr<IFileMapping> CreateFileMapping(std::string_view name,
                                                  std::uint32_t size) override;
  std::unique_ptr<IFileMapping> OpenFileMapping(MapAccess access, std::string_view name) override;
  std::unique_ptr<IEvent> CreateEvent(std::string_view name, bool manualReset,
                                      bool initialState) override;
  std::unique_ptr<IEvent> OpenEvent(std::string_view name) override;
  std::unique_ptr<IMutex> CreateMutex(std::string_view name, bool initialOwner) override;
};

}  // namespace corvelle::win32
