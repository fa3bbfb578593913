#pragma once
// The registry (advapi32).

namespace corvelle {

class IRegistry {
 public:
  virtual ~IRegistry() = default;
};

}  // namespace corvelle
