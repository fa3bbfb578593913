/*
 * Keeps the registry as a tree of nodes under two roots, each keyed by its upper-cased name while
 * keeping its own spelling. Opening or creating goes through Walk, which parses the path and may
 * add keys, then Grant, which checks the requested mask against any restriction and issues a
 * handle. Later calls Resolve the handle back to its node, checking that the key still exists and
 * that the mask holds the right needed. Handles share ownership of their node, so a deleted key
 * stays reachable and reports itself deleted. Restrictions and refused writes are keyed by root
 * number plus upper-cased path, so they outlive the nodes.
 */
#include "tests/unit/fakes/fake_registry.h"

#include <algorithm>

namespace corvelle::fake {
namespace {

// Registry names are compared by their upper-case form.
std::string Key(std::string_view name) {
  std::string result(name);
  for (char& c : result) {
    // Only ASCII a to z are folded: 'a' (97) minus 32 is 'A' (65); every other byte is kept as is.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return result;
}

// The non-empty parts of a backslash-separated path.
std::vector<std::string_view> Parts(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find('\\');
    const std::string_view part = path.substr(0, slash);
    // Empty parts from leading, trailing or doubled backslashes are dropped, so "\A\\B\" gives {A,
    // B}.
    if (!part.empty()) parts.push_back(part);
    // With no backslash left, substr(0, npos) took the whole rest, so this was the last part.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

}  // namespace

struct FakeRegistry::Node {
  struct Value {
    std::string name;
    RegValue value;
    // Order of first creation within the node, drawn from nextValue; ValueNames sorts by it
    // because the map orders by upper-cased name.
    std::uint64_t created;
  };

  std::string name;
  // Null only for the two roots; not owning, since the parent owns the child through `children`.
  Node* parent = nullptr;
  // Copied down to every child, so RefusalKey can name the tree from any node.
  RegKeyHandle root = 0;
  // Set by DeleteKey; handles still holding the node then get ERROR_KEY_DELETED from Resolve.
  bool deleted = false;
  std::map<std::string, std::shared_ptr<Node>> children;  // by Key(name): sorted
  std::map<std::string, Value> values;                    // by Key(name)
  std::uint64_t nextValue = 0;

  Node* Child(std::string_view childName) const {
    auto it = children.find(Key(childName));
    return it == children.end() ? nullptr : it->second.get();
  }

  Node* AddChild(std::string_view childName) {
    auto child = std::make_shared<Node>();
    child->name = std::string(childName);
    child->parent = this;
    child->root = root;
    Node* result = child.get();
    // Assignment would replace a child under the same key; callers only add after Child found
    // none.
    children[Key(childName)] = std::move(child);
    return result;
  }

  void Set(std::string_view valueName, RegValue value) {
    auto [it, added] = values.try_emplace(Key(valueName));
    // Only a new value takes its spelling and a creation number, so setting "Foo" and then "FOO"
    // keeps one value spelled "Foo" in its first position.
    if (added) it->second = Value{std::string(valueName), {}, nextValue++};
    it->second.value = std::move(value);
  }
};

struct FakeRegistry::Handle {
  std::shared_ptr<Node> node;
  std::uint32_t access;
};

FakeRegistry::FakeRegistry()
    : currentUser_(std::make_shared<Node>()), localMachine_(std::make_shared<Node>()) {
  currentUser_->root = reg::HKEY_CURRENT_USER;
  localMachine_->root = reg::HKEY_LOCAL_MACHINE;
}

FakeRegistry::~FakeRegistry() = default;

// Only the two predefined handles are roots; any other handle is looked up in handles_.
FakeRegistry::Node* FakeRegistry::Root(RegKeyHandle root) const {
  if (root == reg::HKEY_CURRENT_USER) return currentUser_.get();
  if (root == reg::HKEY_LOCAL_MACHINE) return localMachine_.get();
  return nullptr;
}

FakeRegistry::Node* FakeRegistry::Find(RegKeyHandle root, std::string_view path) const {
  Node* node = Root(root);
  for (std::string_view part : Parts(path)) {
    // Once a part is missing, or the root is unknown, the result stays null.
    if (node == nullptr) break;
    node = node->Child(part);
  }
  return node;
}

std::string FakeRegistry::RefusalKey(const Node* node) {
  std::string path;
  // Climbs to the root prepending each upper-cased name, giving the root's number followed by
  // "\SOFTWARE\APP" for a key Software\App; the path overload builds the same form, so a refusal
  // set by path matches the node.
  for (; node->parent != nullptr; node = node->parent) path = "\\" + Key(node->name) + path;
  return std::to_string(node->root) + path;
}

std::string FakeRegistry::RefusalKey(RegKeyHandle root, std::string_view path) {
  std::string result = std::to_string(root);
  for (std::string_view part : Parts(path)) result += "\\" + Key(part);
  return result;
}

std::uint32_t FakeRegistry::Allowed(const Node* node) const {
  // With no restrictions every bit is allowed, and no key string is built.
  if (restrictions_.empty()) return ~0u;
  auto it = restrictions_.find(RefusalKey(node));
  return it == restrictions_.end() ? ~0u : it->second;
}

bool FakeRegistry::WritesRefused(const Node* node) const {
  if (refusedWrites_.empty()) return false;
  return refusedWrites_.count(RefusalKey(node)) != 0;
}

RegError FakeRegistry::Resolve(RegKeyHandle key, std::uint32_t needed, Node*& node) const {
  // Root handles need no opening and are not checked against `needed`.
  if (Node* root = Root(key)) {
    node = root;
    return reg::ERROR_SUCCESS;
  }
  auto it = handles_.find(key);
  if (it == handles_.end()) return reg::ERROR_INVALID_HANDLE;
  if (it->second->node->deleted) return reg::ERROR_KEY_DELETED;
  // Every bit of `needed` must be in the handle's mask; Walk passes 0, which any live handle
  // meets.
  if ((it->second->access & needed) != needed) return reg::ERROR_ACCESS_DENIED;
  node = it->second->node.get();
  return reg::ERROR_SUCCESS;
}

RegError FakeRegistry::Walk(RegKeyHandle parent, std::string_view subKey, bool create,
                            Node*& node) {
  if (RegError error = Resolve(parent, 0, node)) return error;
  // Making a subkey needs the right on the handle for the first level; the
  // levels made here are ours in full.
  bool mayCreate =
      Root(parent) != nullptr || (handles_.at(parent)->access & reg::KEY_CREATE_SUB_KEY) != 0;
  for (std::string_view part : Parts(subKey)) {
    Node* child = node->Child(part);
    if (child == nullptr) {
      if (!create) return reg::ERROR_FILE_NOT_FOUND;
      // The restriction checked is the one on the key the new child goes under, so RestrictAccess
      // without KEY_CREATE_SUB_KEY blocks new subkeys of that key.
      if (!mayCreate || (Allowed(node) & reg::KEY_CREATE_SUB_KEY) == 0) {
        return reg::ERROR_ACCESS_DENIED;
      }
      child = node->AddChild(part);
    }
    node = child;
    // Deeper levels lie under a key this call reached or made, so only restrictions still apply to
    // them.
    mayCreate = true;
  }
  return reg::ERROR_SUCCESS;
}

RegError FakeRegistry::Grant(Node* node, std::uint32_t access, RegKeyHandle& result) {
  // Any requested bit outside the allowed mask refuses: allowed KEY_QUERY_VALUE with a request for
  // KEY_QUERY_VALUE and KEY_SET_VALUE fails.
  if ((access & ~Allowed(node)) != 0) return reg::ERROR_ACCESS_DENIED;
  std::shared_ptr<Node> shared;
  // A handle needs a shared_ptr to its node: a root's comes from its member, any other from the
  // owning entry in its parent's children.
  if (node->parent == nullptr) {
    shared = node == currentUser_.get() ? currentUser_ : localMachine_;
  } else {
    shared = node->parent->children.at(Key(node->name));
  }
  // Handles come from a counter stepping by 4 from 0x1000 and are never reused.
  result = nextHandle_;
  nextHandle_ += 4;
  handles_[result] = std::make_unique<Handle>(Handle{std::move(shared), access});
  return reg::ERROR_SUCCESS;
}

RegError FakeRegistry::OpenKey(RegKeyHandle parent, std::string_view subKey, std::uint32_t access,
                               RegKeyHandle& result) {
  Node* node = nullptr;
  const RegError error = Walk(parent, subKey, false, node);
  return error != reg::ERROR_SUCCESS ? error : Grant(node, access, result);
}

RegError FakeRegistry::CreateKey(RegKeyHandle parent, std::string_view subKey, std::uint32_t access,
                                 RegKeyHandle& result) {
  Node* node = nullptr;
  const RegError error = Walk(parent, subKey, true, node);
  return error != reg::ERROR_SUCCESS ? error : Grant(node, access, result);
}

RegError FakeRegistry::CloseKey(RegKeyHandle key) {
  // Closing a root handle succeeds and changes nothing.
  if (Root(key) != nullptr) return reg::ERROR_SUCCESS;
  return handles_.erase(key) == 1 ? reg::ERROR_SUCCESS : reg::ERROR_INVALID_HANDLE;
}

RegError FakeRegistry::QueryValue(RegKeyHandle key, std::string_view name, std::uint32_t& type,
                                  std::string& data) {
  Node* node = nullptr;
  if (RegError error = Resolve(key, reg::KEY_QUERY_VALUE, node)) return error;
  auto it = node->values.find(Key(name));
  if (it == node->values.end()) return reg::ERROR_FILE_NOT_FOUND;
  type = it->second.value.type;
  data = it->second.value.data;
  return reg::ERROR_SUCCESS;
}

RegError FakeRegistry::SetStringValue(RegKeyHandle key, std::string_view name,
                                      std::string_view value) {
  Node* node = nullptr;
  if (RegError error = Resolve(key, reg::KEY_SET_VALUE, node)) return error;
  if (WritesRefused(node)) return reg::ERROR_ACCESS_DENIED;
  std::string data(value);
  // Stored with a terminating NUL as the system stores REG_SZ; the entry logged in `writes` has
  // none.
  data += '\0';
  node->Set(name, RegValue{reg::REG_SZ, std::move(data)});
  std::string path;
  // The logged path uses each key's own spelling joined by backslashes; the leading backslash is
  // cut below, and a value on a root logs an empty path.
  for (const Node* n = node; n->parent != nullptr; n = n->parent) path = "\\" + n->name + path;
  writes.push_back({path.empty() ? path : path.substr(1), std::string(name), std::string(value)});
  return reg::ERROR_SUCCESS;
}

RegError FakeRegistry::EnumKeyNames(RegKeyHandle key, std::vector<std::string>& names) {
  Node* node = nullptr;
  if (RegError error = Resolve(key, reg::KEY_ENUMERATE_SUB_KEYS, node)) return error;
  names.clear();
  // `children` is ordered by upper-cased name, so names come out sorted without regard to case,
  // each in its own spelling.
  for (const auto& [upper, child] : node->children) names.push_back(child->name);
  return reg::ERROR_SUCCESS;
}

RegError FakeRegistry::DeleteKey(RegKeyHandle parent, std::string_view subKey) {
  // An empty or all-backslash subKey would walk to `parent` itself, so it is refused first.
  if (Parts(subKey).empty()) return reg::ERROR_ACCESS_DENIED;  // not the parent itself
  Node* node = nullptr;
  if (RegError error = Walk(parent, subKey, false, node)) return error;
  // A key with subkeys is refused in one call, and so is one whose path lacks DELETE in its
  // restriction.
  if (!node->children.empty() || (Allowed(node) & reg::DELETE) == 0) {
    return reg::ERROR_ACCESS_DENIED;
  }
  // Marked before the tree drops its shared_ptr, so any handle still on the node sees it as
  // deleted.
  node->deleted = true;
  node->parent->children.erase(Key(node->name));  // open handles keep the node alive
  return reg::ERROR_SUCCESS;
}

RegError FakeRegistry::DeleteValue(RegKeyHandle key, std::string_view name) {
  Node* node = nullptr;
  if (RegError error = Resolve(key, reg::KEY_SET_VALUE, node)) return error;
  if (WritesRefused(node)) return reg::ERROR_ACCESS_DENIED;
  // erase returns 1 only when a value of that name, in any case, was there.
  return node->values.erase(Key(name)) == 1 ? reg::ERROR_SUCCESS : reg::ERROR_FILE_NOT_FOUND;
}

// Set-up only: no handle, restriction or refusal applies; `root` must be one of the two roots,
// since Root's result is used directly.
void FakeRegistry::CreatePath(RegKeyHandle root, std::string_view path) {
  Node* node = Root(root);
  for (std::string_view part : Parts(path)) {
    Node* child = node->Child(part);
    node = child != nullptr ? child : node->AddChild(part);
  }
}

void FakeRegistry::SetValue(RegKeyHandle root, std::string_view path, std::string_view name,
                            std::uint32_t type, std::string data) {
  CreatePath(root, path);
  // CreatePath has just made every level, so Find finds the key here.
  Find(root, path)->Set(name, RegValue{type, std::move(data)});
}

void FakeRegistry::SetString(RegKeyHandle root, std::string_view path, std::string_view name,
                             std::string_view value) {
  std::string data(value);
  data += '\0';
  SetValue(root, path, name, reg::REG_SZ, std::move(data));
}

bool FakeRegistry::KeyExists(RegKeyHandle root, std::string_view path) const {
  return Find(root, path) != nullptr;
}

std::optional<RegValue> FakeRegistry::GetValue(RegKeyHandle root, std::string_view path,
                                               std::string_view name) const {
  const Node* node = Find(root, path);
  if (node == nullptr) return std::nullopt;
  auto it = node->values.find(Key(name));
  if (it == node->values.end()) return std::nullopt;
  return it->second.value;
}

std::optional<std::string> FakeRegistry::GetString(RegKeyHandle root, std::string_view path,
                                                   std::string_view name) const {
  auto value = GetValue(root, path, name);
  // REG_EXPAND_SZ is read as text too; "abc\0" gives "abc", and data with no NUL is returned
  // whole.
  if (!value || (value->type != reg::REG_SZ && value->type != reg::REG_EXPAND_SZ)) {
    return std::nullopt;
  }
  return value->data.substr(0, value->data.find('\0'));
}

std::vector<std::string> FakeRegistry::SubKeyNames(RegKeyHandle root, std::string_view path) const {
  std::vector<std::string> names;
  if (const Node* node = Find(root, path)) {
    for (const auto& [upper, child] : node->children) names.push_back(child->name);
  }
  return names;
}

std::vector<std::string> FakeRegistry::ValueNames(RegKeyHandle root, std::string_view path) const {
  const Node* node = Find(root, path);
  if (node == nullptr) return {};
  std::vector<const Node::Value*> values;
  for (const auto& [upper, value] : node->values) values.push_back(&value);
  // Back into first-created order, since the map iterates by upper-cased name.
  std::sort(values.begin(), values.end(),
            [](const auto* a, const auto* b) { return a->created < b->created; });
  std::vector<std::string> names;
  for (const auto* value : values) names.push_back(value->name);
  return names;
}

void FakeRegistry::RestrictAccess(RegKeyHandle root, std::string_view path, std::uint32_t allowed) {
  // A later restriction on the same path replaces the earlier one.
  restrictions_[RefusalKey(root, path)] = allowed;
}

void FakeRegistry::RefuseWrites(RegKeyHandle root, std::string_view path) {
  refusedWrites_.insert(RefusalKey(root, path));
}

}  // namespace corvelle::fake
