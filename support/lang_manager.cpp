/*
 * Loads language files and writes their texts into the application's components. TQvLangManager
 * scans its folder for *.lng files, reads each one's Header section into a THeader held in
 * headers_, and lists it under its language name. LoadLanguage reads the chosen file into one
 * TLangFile that is kept and reused. TLangFile turns each distinct section other than Header into
 * a TFormLang of key=value lines, then matches sections to forms by class name. Each key,
 * component.property, is resolved by FindComponentDeep and set by SetComponentProperty.
 */
#include "support/lang_manager.h"

#include <algorithm>

#include "support/ini_file.h"
#include "support/utils.h"

namespace corvelle {
namespace {

// Caps the property part of a path at this many characters; shorter names pass unchanged.
constexpr std::size_t kMaxPropertyName = 260;
// File names from the listing are cut to this length before they are used to build paths.
constexpr std::size_t kMaxFileName = 260;

// Ordering for the sorted section names: only A-Z are lowered before comparing bytes, so names
// that differ only in ASCII case are equivalent and end up next to each other.
bool LessTextAscii(std::string_view a, std::string_view b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
    return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
  });
}

// A file that cannot be read gives an empty IniFile, so callers see no sections and get their
// defaults.
IniFile ReadIni(IFiles& files, std::string_view path) {
  const std::optional<std::string> text = files.ReadFile(path);
  return text ? IniFile(*text) : IniFile();
}

}  // namespace

// ---- FindComponentDeep, SetComponentProperty ----

TComponent* FindComponentDeep(TComponent& root, std::string_view name) {
  // Components made at run time have no name and are no one's to translate.
  if (name.empty()) return nullptr;
  // Depth first: a match anywhere in an earlier child's subtree wins over later siblings.
  for (std::size_t i = 0; i < root.ComponentCount(); ++i) {
    TComponent& component = root.Components(i);
    if (SameTextAscii(component.Name(), name)) return &component;
    if (TComponent* found = FindComponentDeep(component, name)) return found;
  }
  return nullptr;
}

void SetComponentProperty(TComponent& form, std::string_view path, std::string value) {
  // Only the first dot splits: "Button1.Caption" gives component "Button1" and property "Caption",
  // while "a.b.c" gives property "b.c".
  const auto dot = path.find('.');
  if (dot == std::string_view::npos) return;
  const std::string_view componentName = path.substr(0, dot);
  const std::string_view propertyName = path.substr(dot + 1, kMaxPropertyName);
  TComponent* component = FindComponentDeep(form, componentName);
  if (component == nullptr) return;
  const TPropertyInfo* property = component->Properties().Find(propertyName);
  // Properties of any other kind are skipped without an error.
  if (property == nullptr || property->kind != TPropertyKind::String) return;
  property->setString(*component, std::move(value));
}

// ---- TFormLang ----

void TFormLang::ApplyToForm(TComponent& form) {
  for (std::size_t i = 0; i < Count(); ++i) {
    const std::string_view key = NameOf(Strings(i));
    SetComponentProperty(form, key, Value(key));
  }
}

// ---- TLangFile ----

TLangFile::TLangFile(TApplication& application, IFiles& files, std::string fileName)
    : FileName(std::move(fileName)), application_(application), files_(files) {}

TFormLang& TLangFile::AddSection(std::string sectionName) {
  sections_.push_back(std::make_unique<TFormLang>(this, std::move(sectionName)));
  return *sections_.back();
}

// The existence check comes before Clear, so a missing file keeps the sections already loaded.
void TLangFile::LoadFromFile(std::string_view path) {
  if (!files_.FileExists(path)) return;
  FileName = std::string(path);
  Clear();
  const IniFile ini = ReadIni(files_, path);

  // names stays sorted. lower_bound finds each name's slot, and an equal name there is a later
  // duplicate. Sections "Main", "Options", "MAIN" give ["Main", "Options"].
  std::vector<std::string> names;
  for (std::string& name : ini.ReadSections()) {
    const auto at = std::lower_bound(names.begin(), names.end(), name, LessTextAscii);
    if (at != names.end() && SameTextAscii(*at, name)) continue;  // the first one is seen
    names.insert(at, std::move(name));
  }
  // Header holds the file's metadata, which ScanDirectory reads; it is not applied to forms.
  std::erase_if(names, [](const std::string& name) { return SameTextAscii(name, "Header"); });

  // Sections are created in sorted order, which is the order Count and Items expose.
  for (const std::string& name : names) {
    TFormLang& section = AddSection(name);
    // Each key once, in a new section: appended without a search per line.
    for (auto& [key, value] : ini.ReadSectionValues(name)) {
      // Dropping empty values makes GetString treat such keys as missing.
      if (!value.empty()) section.Add(key + "=" + value);
    }
  }
}

void TLangFile::ApplyToForms() {
  for (const auto& section : sections_) {
    // A setter may create or free components; look the forms up each time.
    for (std::size_t i = 0; i < application_.ComponentCount(); ++i) {
      TComponent& form = application_.Components(i);
      // A section is applied to every form of its class name, not only the first.
      if (SameTextAscii(form.ClassName(), section->SectionName)) section->ApplyToForm(form);
    }
  }
}

std::string TLangFile::GetString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  for (const auto& formLang : sections_) {
    if (!SameTextAscii(formLang->SectionName, section)) continue;
    std::string value = formLang->Value(key);
    // Sections are unique after loading, so the first match is the only one.
    return value.empty() ? std::string(defaultValue) : value;
  }
  return std::string(defaultValue);
}

// ---- TQvLangManager ----

TQvLangManager::TQvLangManager(TApplication& application)
    : application_(application), files_(application.GetPlatform().files) {}

// Defined here, where TLangFile is complete, so the unique_ptr member can destroy it.
TQvLangManager::~TQvLangManager() = default;

void TQvLangManager::SetLangDirectory(std::string folder) {
  // The same folder returns early, so repeated calls do not append duplicate entries.
  if (folder == langDirectory_) return;
  langDirectory_ = std::move(folder);
  ScanDirectory();
}

void TQvLangManager::ScanDirectory() {
  for (const FoundFile& entry : files_.FindFiles(JoinPath(langDirectory_, "*.lng"))) {
    if (entry.isDirectory) continue;
    auto header = std::make_unique<THeader>();
    header->FileName = entry.name.substr(0, kMaxFileName);
    // The path is built from the name after it has been cut to kMaxFileName.
    const IniFile ini = ReadIni(files_, JoinPath(langDirectory_, header->FileName));
    header->Autor = ini.ReadString("Header", "Autor", "");
    header->Version = ini.ReadString("Header", "Version", "");
    header->Language = ini.ReadString("Header", "Language", "");
    // A file without a Header Language is listed under its file name, for example "de.lng".
    if (header->Language.empty()) header->Language = header->FileName;
    // The reference is taken before the move. The unique_ptr keeps the object's address, so the
    // list's object pointer stays valid while headers_ owns it.
    THeader& added = *header;
    headers_.push_back(std::move(header));
    Add(added.Language, &added);
  }
}

void TQvLangManager::Clear() {
  // The list is emptied before the headers are freed, so no entry points at a freed header.
  TStringList::Clear();
  headers_.clear();
}

void TQvLangManager::LoadLanguage(std::string_view fileName) {
  const std::string path = JoinPath(langDirectory_, fileName);
  if (!files_.FileExists(path)) return;
  // The TLangFile is made once and reused for later loads.
  if (!currentFile_) {
    currentFile_ = std::make_unique<TLangFile>(application_, files_, std::string(fileName));
  }
  currentFile_->FileName = std::string(fileName);
  // LoadFromFile stores the full path in FileName.
  currentFile_->LoadFromFile(path);
  currentFile_->ApplyToForms();
}

void TQvLangManager::LoadLanguageByIndex(int index) {
  // The bounds are checked in int before converting, so negative indexes are rejected.
  if (index < 0 || index >= static_cast<int>(Count())) return;
  const THeader* header = Header(static_cast<std::size_t>(index));
  if (header == nullptr) return;
  LoadLanguage(header->FileName);
}

std::string TQvLangManager::GetString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
  // Until a language has been loaded, every look-up gives its default.
  if (!currentFile_) return std::string(defaultValue);
  return currentFile_->GetString(section, key, defaultValue);
}

}  // namespace corvelle
