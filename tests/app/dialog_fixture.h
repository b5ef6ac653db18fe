// A main dialog on the offscreen platform with recorded message boxes, a fixed clock
// and an open-file dialog that answers with a given path.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/file_dialog.h"
#include "app/main_dialog.h"
#include "dialog/choices.h"
#include "platform/text_encoding.h"
#include "tests/support/recording_host.h"

namespace koravin::app::testing {

class FixedFileDialog final : public FileDialog {
 public:
  QString GetOpenFileName(QWidget* owner, const QString& title, const QStringList& filters,
                          const QString& folder) override {
    ++calls;
    lastOwner = owner;
    lastTitle = title;
    lastFilters = filters;
    lastFolder = folder;
    return answer;
  }

  QString answer;  // empty: the user cancels
  int calls = 0;
  QWidget* lastOwner = nullptr;
  QString lastTitle;
  QStringList lastFilters;
  QString lastFolder;
};

// Windows-1250 bytes of a UTF-8 text, as the host records them.
inline std::string W(std::string_view utf8) { return Utf8ToWindows1250(utf8); }

class DialogTest : public ::testing::Test {
 protected:
  explicit DialogTest(LocalDateTime today = {2021, 3, 5, 9, 7, 3}) : host(today) {}

  void SetUp() override { Open(); }

  void Open() {
    dialog = std::make_unique<CMyKOLMDlg>(nullptr, &host, &files);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }

  template <class Widget = QWidget>
  Widget* Control(int id) const {
    auto* widget = dialog->findChild<Widget*>(ControlName(id));
    EXPECT_NE(widget, nullptr) << "no control " << id;
    return widget;
  }

  QString Text(int id) const { return Control<QLineEdit>(id)->text(); }

  std::vector<int> CheckedOptions() const {
    std::vector<int> checked;
    // In the order of the option rules.
    for (const dialog::OptionRule& rule : dialog::OptionRules()) {
      if (Control<QRadioButton>(rule.id)->isChecked()) checked.push_back(rule.id);
    }
    return checked;
  }

  // The controls of `ids` that are greyed out, in that order.
  std::vector<int> DisabledControls(const std::vector<int>& ids) const {
    std::vector<int> disabled;
    for (const int id : ids) {
      if (!Control(id)->isEnabled()) disabled.push_back(id);
    }
    return disabled;
  }

  void Click(int id) { QTest::mouseClick(Control(id), Qt::LeftButton); }

  const RunSettings& settings() const { return dialog->session().settings; }
  const DeterminationTime& time() const { return dialog->session().time; }

  koravin::testing::RecordingHost host;
  FixedFileDialog files;
  std::unique_ptr<CMyKOLMDlg> dialog;
};

}  // namespace koravin::app::testing
