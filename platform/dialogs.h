#pragma once
// Message boxes and the help engine.

namespace corvelle {

class IDialogs {
 public:
  virtual ~IDialogs() = default;
};

}  // namespace corvelle
