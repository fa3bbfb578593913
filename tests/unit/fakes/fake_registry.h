#pragma once
// The registry as an in-memory tree with the rules the core meets on the NT
// family: names compared without regard to case, subkeys listed in sorted
// order, a handle only does what its access mask grants, a key with subkeys
// cannot be deleted in one call, handles to a deleted key go stale. Tests
// can restrict the access a key grants, refuse writes in a key and plant
// values of any type.
//
// Paths given to the test helpers are relative to a root, parts separated by
// backslashes (a leading backslash is ignored).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace corvelle::fake {

struct RegValue {
  std::uint32_t type = reg::REG_SZ;
  std::string data;  // raw bytes as stored
};

struct RegWrite {
  std::string path;  // key path from its root, as the registry spells it
  std::string name;
  std::string value;
};

class FakeRegistry final : public IRegistry {
 public:
  FakeRegistry();
  ~FakeRegistry() override;

  RegError OpenKey(RegKeyHandle parent, std::string_view subKey, std::uint32_t access,
                   RegKeyHandle& result) override;
  RegError CreateKey(RegKeyHandle parent, std::string_view subKey, std::uint32_t access,
                     RegKeyHandle& result) override;
  RegError CloseKey(RegKeyHandle key) override;
  RegError QueryValue(RegKeyHandle key, std::string_view name, std::uint32_t& type,
                      std::string& data) override;
  RegError SetStringValue(RegKeyHandle key, std::string_view name, std::string_view value) override;
  RegError EnumKeyNames(RegKeyHandle key, std::vector<std::string>& names) override;
  RegError DeleteKey(RegKeyHandle parent, std::string_view subKey) override;
  RegError DeleteValue(RegKeyHandle key, std::string_view name) override;

  // Set-up: creates the key with every missing parent.
  void CreatePath(RegKeyHandle root, std::string_view path);
  void SetValue(RegKeyHandle root, std::string_view path, std::string_view name, std::uint32_t type,
                std::string data);
  // A REG_SZ value stored with its terminating NUL, as the system stores it.
  void SetString(RegKeyHandle root, std::string_view path, std::string_view name,
                 std::string_view value);

  // Inspection.
  bool KeyExists(RegKeyHandle root, std::string_view path) const;
  std::optional<RegValue> GetValue(RegKeyHandle root, std::string_view path,
                                   std::string_view name) const;
  // The text of a string value, up to its first NUL; empty optional when the
  // value is missing or of another type.
  std::optional<std::string> GetString(RegKeyHandle root, std::string_view path,
                                       std::string_view name) const;
  std::vector<std::string> SubKeyNames(RegKeyHandle root, std::string_view path) const;
  // Value names in the order the values were first created.
  std::vector<std::string> ValueNames(RegKeyHandle root, std::string_view path) const;
  std::size_t OpenHandles() const { return handles_.size(); }

  // Refusals, by path, so they hold for a key that is deleted and made again.
  // Opening or creating the key asking for any right outside `allowed`
  // fails with ERROR_ACCESS_DENIED; so does making subkeys in it unless
  // `allowed` has KEY_CREATE_SUB_KEY, and deleting it unless it has DELETE.
  void RestrictAccess(RegKeyHandle root, std::string_view path, std::uint32_t allowed);
  // Every value write and value deletion in the key fails.
  void RefuseWrites(RegKeyHandle root, std::string_view path);

  // Every successful string write, in order.
  std::vector<RegWrite> writes;

 private:
  struct Node;
  struct Handle;

  Node* Root(RegKeyHandle root) const;
  Node* Find(RegKeyHandle root, std::string_view path) const;
  RegError Resolve(RegKeyHandle key, std::uint32_t needed, Node*& node) const;
  RegError Walk(RegKeyHandle parent, std::string_view subKey, bool create, Node*& node);
  RegError Grant(Node* node, std::uint32_t access, RegKeyHandle& result);
  static std::string RefusalKey(const Node* node);
  static std::string RefusalKey(RegKeyHandle root, std::string_view path);
  std::uint32_t Allowed(const Node* node) const;
  bool WritesRefused(const Node* node) const;

  std::shared_ptr<Node> currentUser_;
  std::shared_ptr<Node> localMachine_;
  std::map<RegKeyHandle, std::unique_ptr<Handle>> handles_;
  RegKeyHandle nextHandle_ = 0x1000;
  std::map<std::string, std::uint32_t> restrictions_;  // by RefusalKey
  std::set<std::string> refusedWrites_;
};

}  // namespace corvelle::fake
