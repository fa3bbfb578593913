// Language files are user-supplied text: the INI reader and the loading and
// applying of a file must take any bytes without crashing, and keep to the
// reading limits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/forms.h"
#include "framework/page_control.h"
#include "framework/std_controls.h"
#include "framework/value_controls.h"
#include "support/ini_file.h"
#include "support/lang_manager.h"
#include "tests/unit/fakes/fake_platform.h"

namespace {

using namespace corvelle;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::size_t ListBytes(const std::vector<std::string>& names) {
  std::size_t bytes = 1;
  for (const std::string& name : names) bytes += name.size() + 1;
  return bytes;
}

void CheckReader(const IniFile& ini) {
  const std::vector<std::string> sections = ini.ReadSections();
  Check(ListBytes(sections) <= IniFile::kSectionNamesBuffer);
  for (const std::string& section : sections) {
    const std::vector<std::string> keys = ini.ReadSection(section);
    Check(ListBytes(keys) <= IniFile::kKeyNamesBuffer);
    for (const std::string& key : keys) {
      Check(ini.ReadString(section, key, "").size() < IniFile::kValueBuffer);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckReader(IniFile(text));

  fake::FakePlatform fake;
  TApplication app(fake);
  TForm& form = app.CreateForm("frmMain", "TfrmMain");
  form.Create<TCheckBox>("chbxStayOnTop");
  form.Create<TSpinEdit>("edInactiveInterval");
  form.Create<TTabSheet>("tsOptions");
  form.Create<TGroupBox>("grbxOther").Create<TLabel>("lblLanguage");
  form.Create<TButton>("btnExit").SetAction(&form.Create<TAction>("aExit"));
  app.CreateForm("frmOther", "Other");

  const std::string path = "C:\\Corvelle\\fuzz.lng";
  fake.files.AddFile(path, std::string(text));
  TLangFile file(app, fake.files, "fuzz.lng");
  file.LoadFromFile(path);
  for (std::size_t i = 0; i < file.Count(); ++i) {
    Check(!file.Items(i).SectionName.empty());
    for (std::size_t line = 0; line < file.Items(i).Count(); ++line) {
      Check(file.Items(i).Strings(line).find('=') != std::string::npos);
    }
  }
  file.ApplyToForms();
  Check(file.GetString("Other", "NoTitle", "<no title>").size() < IniFile::kValueBuffer);
  return 0;
}
