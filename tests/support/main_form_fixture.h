// The main window in a test's own process, on a clean registry: its application
// folder is one of the test's own, its dialogs are scripted, the error box is
// recorded and the documents it would open are only noted. The test reaches it
// through its probe (main_form_probe.h).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/main_form_probe.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_test_support.h"

namespace tarq::test {

// Base is the fixture the test builds on: CleanRegistryTest or one derived from it.
template <typename Base = CleanRegistryTest>
class MainFormTest : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    ui::Application::Instance().SetTitle(tarq::kInterfaceTitle);
  }
  // The window goes before the registry is cleaned.
  void TearDown() override {
    form.reset();
    PumpFor(20);
    Base::TearDown();
  }

  // Where the window keeps its files.
  virtual std::string ApplicationDirectory() const { return appFolder.Path(); }

  // Opens the main window, in place of one already open; with the scripted dialogs
  // unless others are given, and checking typed texts against the code page given.
  MainFormProbe& Open(ui::Dialogs* useDialogs = nullptr, unsigned codePage = CP_ACP) {
    form.reset();
    ui::MainFormOptions options;
    options.applicationDirectory = ApplicationDirectory();
    options.dialogs = useDialogs ? useDialogs : &dialogs;
    options.openDocument = [this](const std::string& path) { opened.push_back(path); };
    options.codePage = codePage;
    form = std::make_unique<MainFormProbe>(std::move(options));
    form->Window().Show();
    PumpFor(50);
    return *form;
  }

  // Whether the window was closed: a closed window is hidden.
  bool Closed() const { return !IsWindowVisible(form->Handle()); }

  TempFolder appFolder;
  ScriptedDialogs dialogs;
  ErrorBoxRecorder errors;
  std::vector<std::string> opened;  // the documents the window opened
  std::unique_ptr<MainFormProbe> form;
};

}  // namespace tarq::test
