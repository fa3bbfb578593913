#pragma once
// System-wide hot keys.

namespace corvelle {

class IHotKeys {
 public:
  virtual ~IHotKeys() = default;
};

}  // namespace corvelle
