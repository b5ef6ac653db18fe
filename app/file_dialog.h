// The open-file dialog behind "Datoteka", replaceable so that tests can answer with a
// fixed path instead of a window.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

#include "dialog/view.h"

class QWidget;

namespace koravin::app {

class FileDialog {
 public:
  virtual ~FileDialog() = default;
  // Asks for one input file, starting in `folder` (empty: the working folder). `filters`
  // are in Qt's notation, the first one selected. Returns the chosen path, or an empty
  // text when the user cancelled.
  virtual QString GetOpenFileName(QWidget* owner, const QString& title,
                                  const QStringList& filters, const QString& folder) = 0;
};

// The platform's open-file dialog. A typed name of a missing file is accepted: the run
// reports it, with the file's name, when it cannot open it.
class SystemFileDialog final : public FileDialog {
 public:
  QString GetOpenFileName(QWidget* owner, const QString& title, const QStringList& filters,
                          const QString& folder) override;
};

// The folder of the last chosen file, kept across starts with QSettings: the file dialog
// opens there. Empty before the first choice and when the folder is gone.
QString RememberedFolder();
void RememberFolderOf(const QString& chosenPath);

// The model's file choice through a FileDialog owned by `owner`: the filter in Qt's
// notation, the dialog opened in the remembered folder, the chosen folder remembered, the
// path handed on in the system's own encoding, as the run opens files with it.
class QtFileChooser final : public dialog::FileChooser {
 public:
  QtFileChooser(QWidget& owner, FileDialog& dialog) : owner_(owner), dialog_(dialog) {}
  std::string ChooseInputFile(std::string_view title, std::string_view filter) override;

 private:
  QWidget& owner_;
  FileDialog& dialog_;
};

// "desc|*.a;*.b|desc2|*.c||" to {"desc (*.a *.b)", "desc2 (*.c)"}. A description that
// already ends in a parenthesised pattern list loses it, because Qt reads the patterns
// from the last parentheses and expects them separated by blanks.
QStringList FilterToQt(std::string_view filter);

}  // namespace koravin::app
