// The main dialog: twelve option buttons, the date and time of determination, the
// file choice, "Transformacija" and "Izhod". It owns the session that the run reads
// and hands the run its host; the controls only show the session, they are never read
// back by the run.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

#include <map>
#include <memory>

#include "app/dialog_units.h"
#include "app/file_dialog.h"
#include "app/qt_host.h"
#include "run/session.h"

class QAbstractButton;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace koravin::app {

// Identifiers of the controls; each control carries "ctl<id>" as its object name.
enum ControlId : int {
  kIdOk = 1,  // "Transformacija"
  kIdCancel = 2,  // "Izhod"
  kIdFile = 1000,
  kIdFormatsHelp = 1001,
  kIdFileName = 1003,
  kIdYear = 1004,
  kIdMonth = 1005,
  kIdD9617 = 1006,
  kIdD17 = 1007,
  kIdEtrsToItrs = 1008,
  kIdItrsToEtrs = 1009,
  kIdDay = 1010,
  kIdHour = 1011,
  kIdMinute = 1012,
  kIdSecond = 1013,
  kIdYearLabel = 1014,
  kIdItrf2014 = 1015,
  kIdItrf2000 = 1016,
  kIdVelocitiesFromFile = 1017,
  kIdVelocityModel = 1018,
  kIdMonthLabel = 1019,
  kIdZeroVelocities = 1020,
  kIdDayLabel = 1021,
  kIdHourLabel = 1022,
  kIdMinuteLabel = 1023,
  kIdSecondLabel = 1024,
  kIdStatus = 1025,
  kIdItrf2005 = 1026,
  kIdItrf2008 = 1027,
  kIdItrf2020 = 1028,
};

// The system command of the About item; the low four bits are the system's own.
inline constexpr int kIdmAboutBox = 0x0010;

QString ControlName(int id);  // "ctl1006"

class CMyKOLMDlg : public QDialog {
 public:
  // `host` (optional) takes over message boxes, clock and file deletion; `fileDialog`
  // (optional) replaces the system's open-file dialog. Both must outlive the dialog.
  explicit CMyKOLMDlg(QWidget* parent = nullptr, Host* host = nullptr,
                      FileDialog* fileDialog = nullptr);
  ~CMyKOLMDlg() override;

  const Session& session() const { return m_session; }
  Host& host() { return m_host; }
  DialogBaseUnits baseUnits() const { return m_baseUnits; }

  // The run's status and file-field texts (UTF-8), shown at once.
  void ShowStatusText(const QString& text);
  void ShowFileNameText(const QString& text);

  // The About item of the system menu (or of the context menu where there is no
  // system menu to extend).
  void OnSysCommand(int id);
  // The menu that a right click opens; its one item opens the About box.
  std::unique_ptr<QMenu> CreateContextMenu();

  void OnOK();  // "Transformacija": the whole run; never closes the dialog
  void OnBnClickedFile();
  void OnBnClickedFormatsHelp();

  void OnBnClickedD9617();
  void OnBnClickedD17();
  void OnBnClickedItrf2020();
  void OnBnClickedItrf2014();
  void OnBnClickedItrf2008();
  void OnBnClickedItrf2005();
  void OnBnClickedItrf2000();
  void OnBnClickedEtrsToItrs();
  void OnBnClickedItrsToEtrs();
  void OnBnClickedZeroVelocities();
  void OnBnClickedVelocitiesFromFile();
  void OnBnClickedVelocityModel();
  // Every check mark from RunSettings.
  void SyncOptionButtons();

  void OnEnChangeYear();
  void OnEnChangeMonth();
  void OnEnChangeDay();
  void OnEnChangeHour();
  void OnEnChangeMinute();
  void OnEnChangeSecond();

  // Controls to members (save) or members to controls; a control is written only when
  // its text differs, so the caret of the field being edited stays where it is.
  void UpdateData(bool save);

 protected:
  void accept() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
#ifdef Q_OS_WIN
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#else
  void contextMenuEvent(QContextMenuEvent* event) override;
#endif

 private:
  void CreateControls();
  void OnInitDialog();
  void AddAboutItemToSystemMenu();
  void OnDateFieldEdited(QString CMyKOLMDlg::*member, std::int32_t DeterminationTime::*field);
  void SetCheck(int id, bool checked);
  QLineEdit* Edit(int id) const;
  // Arrow keys move among the enabled option buttons and choose the one they reach.
  bool MoveAmongOptions(QRadioButton* from, bool forward);

  Session m_session;
  QtHost m_host;
  SystemFileDialog m_systemFileDialog;
  FileDialog* m_fileDialog;
  DialogBaseUnits m_baseUnits;
  QIcon m_hIcon;

  QString m_strFileName;
  QString m_strYear;
  QString m_strMonth;
  QString m_strDay;
  QString m_strHour;
  QString m_strMinute;
  QString m_strSecond;
  QString m_strYearLabel;
  QString m_strMonthLabel;
  QString m_strDayLabel;
  QString m_strHourLabel;
  QString m_strMinuteLabel;
  QString m_strSecondLabel;
  QString m_strStatus;

  std::map<int, QWidget*> m_controls;
  std::map<int, QRadioButton*> m_options;
};

}  // namespace koravin::app
