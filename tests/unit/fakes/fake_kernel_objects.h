#pragma once
// Named kernel objects of one session in memory. An object lives while any
// handle to it does; names are compared exactly.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel_objects.h"

namespace corvelle::fake {

class FakeKernelObjects final : public IKernelObjects {
 public:
  struct Object {
    std::vector<std::byte> bytes;  // mappings
    bool signaled = false;         // events
    bool manualReset = false;
    int views = 0;  // live views of a mapping
    int owned = 0;  // how often this process holds a mutex (waits less releases)
  };

  // Names whose creation and opening the system refuses.
  std::set<std::string, std::less<>> refused;
  // Every mutex creation fails, whatever its name (no rights, no memory).
  bool mutexesRefused = false;
  // Releases of a mutex this process did not hold: the system refuses them
  // (ERROR_NOT_OWNER), and a test can see that they were tried.
  int releasesNotOwned = 0;
  // Called at every wait before it is decided, so a test can play another
  // process that signals meanwhile.
  std::function<void(const std::string& name, std::uint32_t timeoutMs)> onWait;
  std::vector<std::uint32_t> waits;  // the time-out of every wait, in order
  // Runs during every WaitAnswering, before it is decided: a message sent to
  // the waiting thread meanwhile (a hook's report, say). A plain Wait never
  // runs it, as a blocked thread answers nothing.
  std::function<void()> sentWhileWaiting;
  int answeringWaits = 0;

  bool Exists(std::string_view name) const;
  // The live object of that name; null when there is none.
  std::shared_ptr<Object> Find(std::string_view name) const;
  // The first four bytes of the mapping of that name, little-endian; 0 when
  // there is no such mapping.
  std::uint32_t ReadUInt32(std::string_view name) const;

  std::unique_ptr<IFileMapping> CreateFileMapping(std::string_view name,
                                                  std::uint32_t size) override;
  std::unique_ptr<IFileMapping> OpenFileMapping(MapAccess access, std::string_view name) override;
  std::unique_ptr<IEvent> CreateEvent(std::string_view name, bool manualReset,
                                      bool initialState) override;
  std::unique_ptr<IEvent> OpenEvent(std::string_view name) override;
  std::unique_ptr<IMutex> CreateMutex(std::string_view name, bool initialOwner) override;

 private:
  // The object of that name, made by `make` when there is none; `existed`
  // tells which.
  std::shared_ptr<Object> Acquire(std::string_view name, bool& existed,
                                  const std::function<void(Object&)>& make);

  std::map<std::string, std::weak_ptr<Object>, std::less<>> objects_;
};

}  // namespace corvelle::fake
