#pragma once
// Named kernel objects: file mappings, events, mutexes.

namespace corvelle {

class IKernelObjects {
 public:
  virtual ~IKernelObjects() = default;
};

}  // namespace corvelle
