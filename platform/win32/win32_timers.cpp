#include "platform/win32/win32_timers.h"

#include "platform/win32/win32_api.h"

#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace corvelle::win32 {
namespace {

// Thread timers report only their id, so each thread keeps its own table from
// id to callback.
thread_local std::map<UINT_PTR, std::function<void()>> t_timers;

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = t_timers.find(id);
  if (it == t_timers.end()) return;
  // The callback may destroy its own slot.
  auto onTick = it->second;
  try {
    onTick();
  } catch (...) {
    // The handler's owner reports its own failures; none may reach the loop.
  }
}

class Win32TimerSlot final : public ITimerSlot {
 public:
  explicit Win32TimerSlot(UINT_PTR id) : id_(id) {}
  ~Win32TimerSlot() override {
    // KillTimer also drops a WM_TIMER already queued for it.
    ::KillTimer(nullptr, id_);
    t_timers.erase(id_);
  }

 private:
  UINT_PTR id_;
};

}  // namespace

std::unique_ptr<ITimerSlot> Win32Timers::StartTimer(std::uint32_t intervalMs,
                                                    std::function<void()> onTick) {
  const UINT_PTR id = ::SetTimer(nullptr, 0, intervalMs, &OnTimer);
  if (id == 0) throw std::runtime_error("SetTimer failed: " + std::to_string(::GetLastError()));
  t_timers[id] = std::move(onTick);
  return std::make_unique<Win32TimerSlot>(id);
}

double Win32Timers::Today() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  SYSTEMTIME midnight{};
  midnight.wYear = now.wYear;
  midnight.wMonth = now.wMonth;
  midnight.wDay = now.wDay;
  FILETIME fileTime{};
  ::SystemTimeToFileTime(&midnight, &fileTime);
  const ULONGLONG ticks =
      (static_cast<ULONGLONG>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
  // File times count 100 ns from 1 January 1601, which is day -109205.
  constexpr ULONGLONG kTicksPerDay = 864'000'000'000ULL;
  constexpr long long kDay1601 = -109205;
  return static_cast<double>(static_cast<long long>(ticks / kTicksPerDay) + kDay1601);
}

std::uint32_t Win32Timers::TickCount() { return ::GetTickCount(); }

void Win32Timers::Sleep(std::uint32_t ms) { ::Sleep(ms); }

}  // namespace corvelle::win32
