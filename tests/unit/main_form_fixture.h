#pragma once
// The main window on the in-memory platform: an application with recording
// peers (so the window has a handle), the hook library in the program's
// folder, and the application's error handler collecting texts.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "tests/unit/fakes/fake_menu_system.h"
#include "tests/unit/fakes/fake_peers.h"
#include "tests/unit/fakes/fake_platform.h"

namespace corvelle::testing {

inline constexpr char kProgramFolder[] = "C:\\Program Files\\Corvelle\\";
inline constexpr char kSettingsKey[] = "Software\\Wystan\\Corvelle\\TrayIconManager";
inline constexpr char kAutoHideKey[] = "Software\\Wystan\\Corvelle\\TrayIconManager\\AutoHideFiles";
inline constexpr char kRunOnceKey[] = "SOFTWARE\\MICROSOFT\\WINDOWS\\CurrentVersion\\RunOnce";

// Recording peers, except that a form's window is one of the fake window
// table, so that messages can be posted to it and its styles kept.
class FormWindowPeers final : public IPeerFactory {
 public:
  FormWindowPeers(fake::FakeWindows& windows, fake::FakePeerFactory& recording)
      : windows_(windows), recording_(recording) {}
  std::unique_ptr<IControlPeer> CreatePeer(TControl& control) override {
    if (dynamic_cast<TForm*>(&control) == nullptr) return recording_.CreatePeer(control);
    return std::make_unique<Peer>(
        windows_, windows_.AddWindow(windows_.ownProcessId, "CorvelleForm", control.Caption()));
  }
  std::unique_ptr<IMenuPeer> CreateMenuPeer(TPopupMenu& menu) override {
    return recording_.CreateMenuPeer(menu);
  }

 private:
  class Peer final : public IControlPeer {
   public:
    Peer(fake::FakeWindows& windows, WindowHandle handle) : windows_(windows), handle_(handle) {}
    ~Peer() override { windows_.DestroyWindow(handle_); }
    WindowHandle Handle() const override { return handle_; }
    void Changed(TChange) override {}

   private:
    fake::FakeWindows& windows_;
    WindowHandle handle_;
  };
  fake::FakeWindows& windows_;
  fake::FakePeerFactory& recording_;
};

class MainFormHarness {
 public:
  MainFormHarness() {
    fake.registry.CreatePath(reg::HKEY_LOCAL_MACHINE, kRunOnceKey);
    auto& exports = fake.modules.AddLibrary(std::string(kProgramFolder) + "Razido.dll").exports;
    exports["HookOn"] = [this] { events.push_back("hook on"); };
    exports["HookOff"] = [this] { events.push_back("hook off"); };
    NewApplication();
  }
  ~MainFormHarness() {
    application.reset();
    menusUnit.reset();
  }

  // A new run of the program on the same platform (registry, files, ...).
  void NewApplication() {
    form = nullptr;
    application.reset();
    menusUnit.reset();
    application = std::make_unique<TApplication>(fake.platform);
    menusUnit = std::make_unique<TQvMenusUnit>(*application, menus);
    application->Title = "Corvelle";
    application->HelpFile = std::string(kProgramFolder) + "CORVELLE.HLP";
    application->SetPeerFactory(&formPeers);
    application->OnException = [this](std::exception_ptr error) {
      errors.push_back(ExceptionText(error));
    };
    application->OnTerminate = [this] { events.push_back("terminate"); };
  }

  // Makes the window and runs its creation, as the program's entry does.
  TfrmMain& Start() {
    form = &application->CreateForm<TfrmMain>("frmMain", fake.platform, menus);
    form->FormCreate();
    return *form;
  }

  // Ends the run as the program's end does: the window is destroyed.
  void Stop() {
    form = nullptr;
    application.reset();
    menusUnit.reset();
  }

  void SetSetting(std::string_view name, std::string_view value) {
    fake.registry.SetString(reg::HKEY_CURRENT_USER, kSettingsKey, name, value);
  }
  std::optional<std::string> Setting(std::string_view name) const {
    return fake.registry.GetString(reg::HKEY_CURRENT_USER, kSettingsKey, name);
  }
  void AddLanguage(const std::string& fileName, const std::string& language,
                   const std::string& caption) {
    fake.files.AddFile(kProgramFolder + fileName,
                       "[Header]\nLanguage=" + language +
                           "\n[TfrmMain]\nchbxHideTrayIcon.Caption=" + caption +
                           "\n[Other]\nNoTitle=(" + language + ")\n");
  }

  fake::FakePlatform fake;
  fake::FakePeerFactory peers;
  FormWindowPeers formPeers{fake.windows, peers};
  fake::FakeMenuSystem menus;
  std::unique_ptr<TApplication> application;
  std::unique_ptr<TQvMenusUnit> menusUnit;
  TfrmMain* form = nullptr;
  std::vector<std::string> events;
  std::vector<std::string> errors;
};

}  // namespace corvelle::testing
