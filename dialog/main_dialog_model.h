// The main dialog without a toolkit: the session it edits, what it shows and what each
// control does. A view creates its controls from the template (layout.h), calls the model's
// handlers on the user's actions and shows what the model tells it (view.h); a handler never
// touches a widget. The model owns the one Session of the program and hands the run a host
// that shows the status and the file field in the view.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "dialog/view.h"
#include "platform/host.h"
#include "run/session.h"

namespace koravin::dialog {

class MainDialogModel {
 public:
  // `host` shows the message boxes and tells the time (the view's own, or a test's);
  // `files` is the open-file dialog. All three must outlive the model.
  MainDialogModel(DialogView& view, Host& host, FileChooser& files);
  MainDialogModel(const MainDialogModel&) = delete;
  MainDialogModel& operator=(const MainDialogModel&) = delete;

  Session& session() { return m_session; }
  const Session& session() const { return m_session; }
  // The run's host: message boxes, clock and interruption of the host given above; status
  // and file-name texts shown in the view at once, then passed on to that host too.
  Host& host() { return m_runHost; }

  // The dialog's start: the fields' first texts, D96-17, ITRF2014, ETRS89 to ITRS, zero
  // velocities, today (the host's clock) at 12:00:00, and the check marks that show them.
  void OnInitDialog();

  // A click (or the keyboard's choice) of an option button: its choice takes its code, then
  // every check mark is set anew, as the dialog manager clears all others on a click. A
  // disabled button's click changes no choice.
  //
  // The form of the ETRS89 coordinates and their heights are the user's own choice, which
  // the model keeps; what applies is ApplicableForm() of it in the chosen realization and
  // for the chosen file. So D17 chosen while e, n (D96/TM) or normalne H are marked moves
  // the marks to φ, λ and elipsoidne h, and D96-17 chosen again brings the user's choice
  // back; a CRD or SINEX file moves φ, λ or e, n to X, Y, Z, and another file, a refused
  // one or the end of a run brings it back. X, Y, Z keeps the heights' mark, greyed out.
  void OnOptionClicked(int id);
  // Every control of the enabling rules enabled or disabled, then every check mark from
  // RunSettings, in the order of OptionRules().
  void SyncOptionButtons();
  // Whether a control can be used now: by its enabling rule, else by its template.
  bool IsEnabled(int id) const;
  // The user changed the text of a date or time field (each typed or deleted character,
  // each paste or cut): its field of the time of determination takes the text's number.
  // No check here; only a run judges the values.
  void OnDateFieldEdited(int id, std::string_view utf8);

  void OnBnClickedFile();         // "Datoteka"
  void OnBnClickedFormatsHelp();  // "?"
  void OnOK();                    // "Transformacija" or Enter: the whole run
  // A system command; the About item opens the About box and gives true.
  bool OnSysCommand(int command);

  // The text that a field last showed (UTF-8): what the model wrote or the user typed.
  const std::string& Text(int id) const;

 private:
  class RunHost final : public Host {
   public:
    RunHost(MainDialogModel& model, Host& outer) : model_(model), outer_(outer) {}
    void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override;
    void ShowStatus(std::string_view text) override;
    void ShowFileName(std::string_view text) override;
    LocalDateTime Now() override;
    bool Interrupted() override;

   private:
    MainDialogModel& model_;
    Host& outer_;
  };

  // RunSettings takes what applies of the user's choice of form, and the option buttons
  // show it.
  void ApplyWantedForm();
  // Writes a field's text when it differs from what the field shows.
  void ShowText(int id, const std::string& utf8);

  DialogView& m_view;
  Host& m_host;
  FileChooser& m_files;
  RunHost m_runHost;
  Session m_session;
  EtrsForm m_wantedForm;  // the user's choice of form; RunSettings holds what applies
  std::map<int, std::string> m_texts;  // the members of the fields, by control
};

// The About box's "?" (and its Escape): the explanation of the program.
void ShowExplanation(Host& host);

}  // namespace koravin::dialog
