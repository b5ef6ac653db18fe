// The About box: version, purpose and author, with a "?" button for the explanation
// of the program. Its "?" carries the cancel identifier, so Escape shows the
// explanation too and leaves the box open; "V redu" and Enter close it.
#pragma once

#include <QDialog>

#include "app/dialog_units.h"
#include "platform/host.h"

namespace koravin::app {

class CAboutDlg : public QDialog {
 public:
  CAboutDlg(Host& host, QWidget* parent);

  void OnBnClickedExplanation();

 protected:
  void reject() override;

 private:
  Host& m_host;
  DialogBaseUnits m_baseUnits;
};

}  // namespace koravin::app
