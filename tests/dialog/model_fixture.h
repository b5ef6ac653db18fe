// The dialog model with a view that records what it is told, an open-file dialog that
// answers with a given path, and a host that records the messages and keeps a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialog/choices.h"
#include "dialog/controls.h"
#include "dialog/layout.h"
#include "dialog/main_dialog_model.h"
#include "platform/text_encoding.h"
#include "tests/dialog/fixed_chooser.h"
#include "tests/support/recording_host.h"

namespace koravin::dialog::testing {

class RecordingView final : public DialogView {
 public:
  void SetText(int id, std::string_view utf8) override {
    texts[id] = std::string(utf8);
    textWrites.push_back(id);
  }
  void SetCheck(int id, bool checked) override {
    checks[id] = checked;
    checkWrites.push_back(id);
  }
  void EnableControl(int id, bool enabled) override { this->enabled[id] = enabled; }
  void FocusControl(int id) override { focus = id; }
  void ShowAboutBox() override { ++aboutBoxes; }

  // The checked option buttons in the order of the option rules.
  std::vector<int> Checked() const {
    std::vector<int> checked;
    for (const OptionRule& rule : OptionRules()) {
      const auto found = checks.find(rule.id);
      if (found != checks.end() && found->second) checked.push_back(rule.id);
    }
    return checked;
  }

  // The controls of `ids` that are disabled, in that order.
  std::vector<int> Disabled(const std::vector<int>& ids) const {
    std::vector<int> disabled;
    for (const int id : ids) {
      if (!enabled.at(id)) disabled.push_back(id);
    }
    return disabled;
  }

  std::map<int, std::string> texts;
  std::map<int, bool> enabled;  // from the template, then as last told
  std::vector<int> textWrites;
  std::map<int, bool> checks;
  std::vector<int> checkWrites;
  int focus = 0;
  int aboutBoxes = 0;
};

class ModelTest : public ::testing::Test {
 protected:
  explicit ModelTest(LocalDateTime today = {2021, 3, 5, 9, 7, 3}) : host(today) {}

  void SetUp() override { Open(); }

  // A fresh start of the dialog.
  void Open() {
    view = RecordingView();
    // Created from the template, as a view's controls are.
    for (const ControlTemplate& control : MainDialogTemplate().controls) {
      if (control.id != kIdNone) view.enabled[control.id] = (control.styles & kDisabled) == 0;
    }
    model = std::make_unique<MainDialogModel>(view, host, files);
    model->OnInitDialog();
  }

  const RunSettings& settings() const { return model->session().settings; }
  const DeterminationTime& time() const { return model->session().time; }

  koravin::testing::RecordingHost host;
  RecordingView view;
  FixedChooser files;
  std::unique_ptr<MainDialogModel> model;
};

}  // namespace koravin::dialog::testing
