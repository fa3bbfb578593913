#pragma once
// Language files: *.lng files in the program's folder, in INI form. The
// manager lists the languages they offer, loads the one chosen, writes its
// texts into the string properties of the application's forms' components,
// and answers look-ups of free strings with a default when the loaded file
// has no text for them.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component.h"
#include "framework/forms.h"
#include "framework/string_list.h"
#include "platform/files.h"

namespace corvelle {

class TLangFile;

// One language file found by the scan.
class THeader : public TObject {
 public:
  std::string FileName;  // bare name with extension, as the listing gives it
  std::string Language;  // the name shown in the list
  std::string Autor;
  std::string Version;
};

// One section of a loaded file, as key=value lines in the order in which
// the keys first occur; empty values are not kept.
class TFormLang : public TStringList {
 public:
  TFormLang(TLangFile* langFile, std::string sectionName)
      : LangFile(langFile), SectionName(std::move(sectionName)) {}

  // Sets each line's component property on `form`.
  void ApplyToForm(TComponent& form);

  TLangFile* LangFile;  // not owned
  std::string SectionName;
};

class TLangFile {
 public:
  TLangFile(TApplication& application, IFiles& files, std::string fileName);
  virtual ~TLangFile() = default;
  TLangFile(const TLangFile&) = delete;
  TLangFile& operator=(const TLangFile&) = delete;

  // The sections, in ascending case-insensitive order of name.
  std::size_t Count() const { return sections_.size(); }
  TFormLang& Items(std::size_t index) const { return *sections_.at(index); }
  // Appends a new section.
  TFormLang& AddSection(std::string sectionName);
  void Clear() { sections_.clear(); }

  // Reads the file at `path` in place of the sections held; a missing file
  // leaves them as they are.
  void LoadFromFile(std::string_view path);
  // Applies every section to the application's forms of its class name.
  void ApplyToForms();
  // `key` of the first section named `section`; `defaultValue` when either
  // is missing (a key with an empty value is missing).
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue) const;

  std::string FileName;

 private:
  TApplication& application_;
  IFiles& files_;
  std::vector<std::unique_ptr<TFormLang>> sections_;
};

// The list of languages: each entry's string is a language name, its object
// the file's THeader, in the order of the folder listing.
class TQvLangManager : public TStringList {
 public:
  explicit TQvLangManager(TApplication& application);
  ~TQvLangManager() override;

  const std::string& LangDirectory() const { return langDirectory_; }
  // A different folder (exact comparison) is stored and scanned.
  void SetLangDirectory(std::string folder);
  // Appends one entry per language file of LangDirectory; the list is not
  // emptied first.
  void ScanDirectory();
  // Frees the headers and empties the list.
  void Clear() override;
  THeader* Header(std::size_t index) const { return dynamic_cast<THeader*>(Objects(index)); }

  // Loads the file `fileName` of LangDirectory and applies it; a file that
  // is not there changes nothing.
  void LoadLanguage(std::string_view fileName);
  // Loads the language of entry `index`; nothing outside the list.
  void LoadLanguageByIndex(int index);
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue) const;

  TLangFile* CurrentFile() const { return currentFile_.get(); }

 private:
  TApplication& application_;
  IFiles& files_;
  std::string langDirectory_;
  std::vector<std::unique_ptr<THeader>> headers_;
  std::unique_ptr<TLangFile> currentFile_;
};

// The first component named `name` (without regard to ASCII case) in the
// tree that `root` owns, depth first in creation order; `root` itself is no
// candidate, and an empty name finds nothing.
TComponent* FindComponentDeep(TComponent& root, std::string_view name);

// `path` is component.property: sets that published string property of the
// component found under `form`. A path without ".", an unknown component or
// property, or a property that is not a string changes nothing.
void SetComponentProperty(TComponent& form, std::string_view path, std::string value);

}  // namespace corvelle
