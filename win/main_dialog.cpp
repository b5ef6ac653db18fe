#include "win/main_dialog.h"

#include <string>

#include "dialog/choices.h"
#include "dialog/controls.h"
#include "dialog/layout.h"
#include "platform/file_path.h"
#include "win/about_dialog.h"

namespace koravin::win {

namespace {

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(),
                                                        static_cast<int>(text.size()))));
  return text;
}

HICON LoadProgramIcon(int systemWidth, int systemHeight) {
  return static_cast<HICON>(::LoadImageW(Instance(), MAKEINTRESOURCEW(dialog::kIdIcon),
                                         IMAGE_ICON, ::GetSystemMetrics(systemWidth),
                                         ::GetSystemMetrics(systemHeight), LR_DEFAULTCOLOR));
}

}  // namespace

CMyKOLMDlg::CMyKOLMDlg(Host* host, dialog::FileChooser* files)
    : m_host(host),
      m_model(*this, m_host, files != nullptr ? *files : m_systemFiles),
      m_hIcon(LoadProgramIcon(SM_CXICON, SM_CYICON)),
      m_hSmallIcon(LoadProgramIcon(SM_CXSMICON, SM_CYSMICON)) {}

CMyKOLMDlg::~CMyKOLMDlg() {
  if (m_hWnd != nullptr && !m_modal) ::DestroyWindow(m_hWnd);
  if (m_hIcon != nullptr) ::DestroyIcon(m_hIcon);
  if (m_hSmallIcon != nullptr) ::DestroyIcon(m_hSmallIcon);
}

INT_PTR CMyKOLMDlg::DoModal(HWND parent) {
  m_modal = true;
  return ::DialogBoxParamW(Instance(), MAKEINTRESOURCEW(dialog::kIdMainDialog), parent,
                           &CMyKOLMDlg::DialogProc, reinterpret_cast<LPARAM>(this));
}

HWND CMyKOLMDlg::Create(HWND parent) {
  m_modal = false;
  return ::CreateDialogParamW(Instance(), MAKEINTRESOURCEW(dialog::kIdMainDialog), parent,
                              &CMyKOLMDlg::DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CMyKOLMDlg::DialogProc(HWND window, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
  CMyKOLMDlg* dialog = nullptr;
  if (message == WM_INITDIALOG) {
    dialog = reinterpret_cast<CMyKOLMDlg*>(lParam);
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    dialog->m_hWnd = window;
  } else {
    dialog = reinterpret_cast<CMyKOLMDlg*>(::GetWindowLongPtrW(window, DWLP_USER));
  }
  if (dialog == nullptr) return FALSE;
  const INT_PTR result = dialog->OnMessage(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, DWLP_USER, 0);
    dialog->m_hWnd = nullptr;
  }
  return result;
}

INT_PTR CMyKOLMDlg::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are the system's own.
      if (m_model.OnSysCommand(static_cast<int>(wParam & 0xFFFF))) {
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      return FALSE;  // the system's own commands: move, close, ...
    case WM_PAINT:
      return OnPaint();
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(m_hIcon);
    default:
      return FALSE;
  }
}

BOOL CMyKOLMDlg::OnInitDialog() {
  m_host.SetMainWindow(m_hWnd);
  m_systemFiles.SetOwner(m_hWnd);

  // What the user can type into the date fields.
  for (const dialog::ControlTemplate& control : dialog::MainDialogTemplate().controls) {
    if (control.maxChars > 0) {
      ::SendDlgItemMessageW(m_hWnd, control.id, EM_LIMITTEXT,
                            static_cast<WPARAM>(control.maxChars), 0);
    }
  }

  // The About item at the end of the system menu.
  if (HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE); systemMenu != nullptr) {
    wchar_t item[256] = {};
    if (::LoadStringW(Instance(), dialog::kIdAboutMenuText, item, 256) > 0) {
      ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
      ::AppendMenuW(systemMenu, MF_STRING, dialog::kIdmAboutBox, item);
    }
  }

  ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));

  m_model.OnInitDialog();
  return TRUE;  // the focus goes to the first control with a tab stop
}

void CMyKOLMDlg::OnCommand(int id, int code) {
  if (dialog::FindOptionRule(id) != nullptr) {
    if (code == BN_CLICKED) m_model.OnOptionClicked(id);
    return;
  }
  if (dialog::FindDateField(id) != nullptr) {
    if (code == EN_CHANGE && m_ownWrites == 0) {
      m_model.OnDateFieldEdited(id, Utf8FromWide(WindowText(::GetDlgItem(m_hWnd, id))));
    }
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case dialog::kIdOk:  // the button, or Enter anywhere in the dialog
      m_model.OnOK();
      return;
    case dialog::kIdCancel:  // the button, Escape or the close box
      Close(IDCANCEL);
      return;
    case dialog::kIdFile:
      m_model.OnBnClickedFile();
      return;
    case dialog::kIdFormatsHelp:
      m_model.OnBnClickedFormatsHelp();
      return;
    default:
      return;
  }
}

bool CMyKOLMDlg::OnPaint() {
  if (!::IsIconic(m_hWnd)) return false;  // a plain dialog paints itself
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  ::DrawIcon(dc, x, y, m_hIcon);
  ::EndPaint(m_hWnd, &paint);
  return true;
}

void CMyKOLMDlg::Close(INT_PTR result) {
  if (m_modal) {
    ::EndDialog(m_hWnd, result);
  } else {
    ::DestroyWindow(m_hWnd);
  }
}

void CMyKOLMDlg::SetText(int id, std::string_view utf8) {
  HWND control = ::GetDlgItem(m_hWnd, id);
  if (control == nullptr) return;
  const std::wstring text = WideFromUtf8(utf8);
  if (WindowText(control) != text) {
    ++m_ownWrites;
    ::SetWindowTextW(control, text.c_str());
    --m_ownWrites;
  }
  // Painted now: a run does not return to the message loop until it ends.
  ::UpdateWindow(control);
}

void CMyKOLMDlg::SetCheck(int id, bool checked) {
  // A mark set on an automatic option button clears every other button of its group on
  // some systems (wine does so), and the seventeen buttons are one group: the mark is set while
  // the button is a plain option button, then it is automatic again for the user's clicks.
  HWND button = ::GetDlgItem(m_hWnd, id);
  const bool automatic = (::GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
  if (automatic) ::SendMessageW(button, BM_SETSTYLE, BS_RADIOBUTTON, FALSE);
  ::SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (automatic) ::SendMessageW(button, BM_SETSTYLE, BS_AUTORADIOBUTTON, TRUE);
}

void CMyKOLMDlg::EnableControl(int id, bool enabled) {
  ::EnableWindow(::GetDlgItem(m_hWnd, id), enabled ? TRUE : FALSE);
}

void CMyKOLMDlg::FocusControl(int id) {
  // Through the dialog manager, so that a push button that gets the focus becomes the one
  // that Enter presses.
  ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(m_hWnd, id)), TRUE);
}

void CMyKOLMDlg::ShowAboutBox() {
  CAboutDlg about(m_model.host());
  about.DoModal(m_hWnd);
}

}  // namespace koravin::win
