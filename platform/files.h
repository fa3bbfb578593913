#pragma once
// Files and folders.

namespace corvelle {

class IFiles {
 public:
  virtual ~IFiles() = default;
};

}  // namespace corvelle
