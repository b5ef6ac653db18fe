// The main dialog's Qt view: the widgets of template 102 laid out in dialog units, each
// mapped to the dialog model (dialog/main_dialog_model.h), which keeps the session and the
// rules; the widgets only show it. What is Qt's own stays here: the option buttons' arrow
// keys as the Windows dialog manager moves them, the About item in the context menu, the
// folder that the file dialog remembers. On Windows the dialog is the Win32 view (win/).
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

#include <map>
#include <memory>
#include <string_view>

#include "app/dialog_units.h"
#include "app/file_dialog.h"
#include "app/qt_host.h"
#include "dialog/controls.h"
#include "dialog/main_dialog_model.h"
#include "dialog/view.h"
#include "run/session.h"

class QLineEdit;
class QMenu;
class QRadioButton;

namespace koravin::app {

// The identifiers of the controls; each control carries "ctl<id>" as its object name.
using enum dialog::ControlId;
using dialog::kIdmAboutBox;

QString ControlName(int id);  // "ctl1006"

class CMyKOLMDlg : public QDialog, private dialog::DialogView {
 public:
  // `host` (optional) takes over message boxes and clock; `fileDialog` (optional) replaces
  // the system's open-file dialog. Both must outlive the dialog.
  explicit CMyKOLMDlg(QWidget* parent = nullptr, Host* host = nullptr,
                      FileDialog* fileDialog = nullptr);
  ~CMyKOLMDlg() override;

  const Session& session() const { return m_model.session(); }
  // The run's host: message boxes, clock, and the status and file fields of this dialog.
  Host& host() { return m_model.host(); }
  DialogBaseUnits baseUnits() const { return m_baseUnits; }

  // The About item of the system menu; here in the context menu, as the window manager
  // owns the title bar's menu.
  void OnSysCommand(int id);
  // The menu that a right click opens; its one item opens the About box.
  std::unique_ptr<QMenu> CreateContextMenu();

 protected:
  void accept() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // dialog::DialogView
  void SetText(int id, std::string_view utf8) override;
  void SetCheck(int id, bool checked) override;
  void EnableControl(int id, bool enabled) override;
  void FocusControl(int id) override;
  void ShowAboutBox() override;

  void CreateControls();
  QLineEdit* Edit(int id) const;
  // Arrow keys move among the enabled option buttons and choose the one they reach.
  bool MoveAmongOptions(QRadioButton* from, bool forward);

  QtHost m_host;
  SystemFileDialog m_systemFileDialog;
  QtFileChooser m_fileChooser;
  dialog::MainDialogModel m_model;
  DialogBaseUnits m_baseUnits;
  QIcon m_hIcon;

  std::map<int, QWidget*> m_controls;
  std::map<int, QRadioButton*> m_options;
};

}  // namespace koravin::app
