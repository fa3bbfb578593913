/*
 * Implements one process's named kernel objects in memory. Every mapping, view, event and mutex
 * handle holds a shared_ptr to a common Object, while the name table keeps only weak_ptrs. An
 * object with no live handle therefore vanishes, and its name can be created afresh. Create calls
 * go through Acquire, which returns the live object of that name or builds a new one; open calls
 * only look up. Waits never block: events answer from their signaled flag, mutexes count holds,
 * and the owner's hooks and counters record each wait and refused release.
 */
#include "tests/unit/fakes/fake_kernel_objects.h"

#include <cstring>

namespace corvelle::fake {
namespace {

using Object = FakeKernelObjects::Object;

class FakeView final : public IMappedView {
 public:
  // Counts itself as a live view for its whole life; its shared_ptr keeps the bytes alive after
  // every mapping handle is gone.
  FakeView(std::shared_ptr<Object> object, std::size_t offset, std::size_t length, bool writable)
      : object_(std::move(object)), offset_(offset), length_(length), writable_(writable) {
    ++object_->views;
  }
  ~FakeView() override { --object_->views; }

  std::byte* Data() override {
    // A real view mapped for reading faults on a write; hand out a copy so a
    // write through it is lost, and tests that check the block see that.
    if (writable_) return object_->bytes.data() + offset_;
    // Refilled on every call from the current bytes, so a later call overwrites what an earlier
    // pointer showed.
    readCopy_.assign(object_->bytes.begin() + static_cast<std::ptrdiff_t>(offset_),
                     object_->bytes.begin() + static_cast<std::ptrdiff_t>(offset_ + length_));
    return readCopy_.data();
  }
  std::size_t Size() const override { return length_; }

 private:
  std::shared_ptr<Object> object_;
  std::size_t offset_;
  std::size_t length_;
  bool writable_;
  std::vector<std::byte> readCopy_;
};

class FakeMapping final : public IFileMapping {
 public:
  FakeMapping(std::shared_ptr<Object> object, bool existed, bool writable)
      : object_(std::move(object)), existed_(existed), writable_(writable) {}

  bool AlreadyExisted() const override { return existed_; }
  std::unique_ptr<IMappedView> MapViewOfFile(MapAccess access, std::size_t offset,
                                             std::size_t length) override {
    // A writing view needs a mapping opened for writing; reading views are allowed on any mapping.
    if (access == MapAccess::kWrite && !writable_) return nullptr;
    const std::size_t size = object_->bytes.size();
    if (offset > size) return nullptr;
    // Length 0 means the rest of the object. With 16 bytes and offset 4 the view has 12 bytes,
    // length 13 at that offset is refused, and offset 16 with length 0 gives an empty view.
    if (length == 0) length = size - offset;
    if (length > size - offset) return nullptr;
    return std::make_unique<FakeView>(object_, offset, length, access == MapAccess::kWrite);
  }

 private:
  std::shared_ptr<Object> object_;
  bool existed_;
  bool writable_;
};

class FakeEvent final : public IEvent {
 public:
  FakeEvent(FakeKernelObjects& owner, std::string name, std::shared_ptr<Object> object,
            bool existed)
      : owner_(owner), name_(std::move(name)), object_(std::move(object)), existed_(existed) {}

  bool AlreadyExisted() const override { return existed_; }
  bool SetEvent() override {
    object_->signaled = true;
    return true;
  }
  bool ResetEvent() override {
    object_->signaled = false;
    return true;
  }
  // Never blocks; the time-out is only logged. onWait runs before the flag is read, so a test can
  // signal in time, and an auto-reset event clears when a wait takes it.
  WaitResult Wait(std::uint32_t timeoutMs) override {
    owner_.waits.push_back(timeoutMs);
    if (owner_.onWait) owner_.onWait(name_, timeoutMs);
    if (!object_->signaled) return WaitResult::kTimeout;
    if (!object_->manualReset) object_->signaled = false;
    return WaitResult::kSignaled;
  }
  // Runs the sent-message hook and then a plain Wait, so this wait also shows in waits and calls
  // onWait.
  WaitResult WaitAnswering(std::uint32_t timeoutMs) override {
    ++owner_.answeringWaits;
    if (owner_.sentWhileWaiting) owner_.sentWhileWaiting();
    return Wait(timeoutMs);
  }

 private:
  FakeKernelObjects& owner_;
  std::string name_;
  std::shared_ptr<Object> object_;
  bool existed_;
};

// One process: waits never block, and a mutex is always free to take. As
// the system's, it can be released only as often as it was taken.
class FakeMutex final : public IMutex {
 public:
  FakeMutex(FakeKernelObjects& owner, std::shared_ptr<Object> object, bool existed)
      : owner_(owner), object_(std::move(object)), existed_(existed) {}
  bool AlreadyExisted() const override { return existed_; }
  WaitResult Wait(std::uint32_t) override {
    // Each wait adds one hold; the count lives on the shared Object, so all handles to one name
    // share it.
    ++object_->owned;
    return WaitResult::kSignaled;
  }
  bool ReleaseMutex() override {
    // A refused release leaves the count unchanged but is tallied on the owner for tests.
    if (object_->owned == 0) {
      ++owner_.releasesNotOwned;
      return false;
    }
    --object_->owned;
    return true;
  }

 private:
  FakeKernelObjects& owner_;
  std::shared_ptr<Object> object_;
  bool existed_;
};

}  // namespace

std::shared_ptr<Object> FakeKernelObjects::Find(std::string_view name) const {
  const auto found = objects_.find(name);
  // A name whose object has expired stays in the map but locks to null, so it counts as absent.
  return found == objects_.end() ? nullptr : found->second.lock();
}

bool FakeKernelObjects::Exists(std::string_view name) const { return Find(name) != nullptr; }

std::uint32_t FakeKernelObjects::ReadUInt32(std::string_view name) const {
  const auto object = Find(name);
  std::uint32_t value = 0;
  // A mapping shorter than four bytes reads as 0, like a missing one; the bytes are copied in the
  // machine's byte order.
  if (object && object->bytes.size() >= sizeof value) {
    std::memcpy(&value, object->bytes.data(), sizeof value);
  }
  return value;
}

std::shared_ptr<Object> FakeKernelObjects::Acquire(std::string_view name, bool& existed,
                                                   const std::function<void(Object&)>& make) {
  existed = false;
  // Unnamed objects are never looked up or recorded, so each creation gets an object of its own.
  if (!name.empty()) {
    // When the name is live, make does not run, so a later creator's size, reset mode or initial
    // state is ignored.
    if (auto object = Find(name)) {
      existed = true;
      return object;
    }
  }
  auto object = std::make_shared<Object>();
  make(*object);
  // Replaces any expired entry of the same name.
  if (!name.empty()) objects_[std::string(name)] = object;
  return object;
}

std::unique_ptr<IFileMapping> FakeKernelObjects::CreateFileMapping(std::string_view name,
                                                                   std::uint32_t size) {
  // A zero size is refused before any lookup, even when a mapping of that name is live.
  if (refused.count(name) != 0 || size == 0) return nullptr;
  bool existed = false;
  auto object = Acquire(name, existed, [size](Object& made) { made.bytes.resize(size); });
  return std::make_unique<FakeMapping>(std::move(object), existed, true);
}

std::unique_ptr<IFileMapping> FakeKernelObjects::OpenFileMapping(MapAccess access,
                                                                 std::string_view name) {
  if (refused.count(name) != 0) return nullptr;
  auto object = Find(name);
  if (!object) return nullptr;
  // An opened mapping always reports that it existed; views for writing need it opened for write.
  return std::make_unique<FakeMapping>(std::move(object), true, access == MapAccess::kWrite);
}

std::unique_ptr<IEvent> FakeKernelObjects::CreateEvent(std::string_view name, bool manualReset,
                                                       bool initialState) {
  if (refused.count(name) != 0) return nullptr;
  bool existed = false;
  auto object = Acquire(name, existed, [&](Object& made) {
    made.manualReset = manualReset;
    made.signaled = initialState;
  });
  return std::make_unique<FakeEvent>(*this, std::string(name), std::move(object), existed);
}

std::unique_ptr<IEvent> FakeKernelObjects::OpenEvent(std::string_view name) {
  if (refused.count(name) != 0) return nullptr;
  auto object = Find(name);
  if (!object) return nullptr;
  return std::make_unique<FakeEvent>(*this, std::string(name), std::move(object), true);
}

std::unique_ptr<IMutex> FakeKernelObjects::CreateMutex(std::string_view name, bool initialOwner) {
  if (mutexesRefused || refused.count(name) != 0) return nullptr;
  bool existed = false;
  // A new mutex starts with no holds; holds come only from initialOwner or Wait.
  auto object = Acquire(name, existed, [](Object&) {});
  // Asked for at creation, ownership comes only with a new mutex.
  if (initialOwner && !existed) ++object->owned;
  return std::make_unique<FakeMutex>(*this, std::move(object), existed);
}

}  // namespace corvelle::fake
