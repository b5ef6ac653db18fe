/*
 * Turns a request for an input file into a path in the system's file-name encoding.
 * ChooseInputFile converts the filter, runs the dialog in the folder kept in QSettings and stores
 * the new folder only after a choice, so cancelling leaves the old one in place. An empty string
 * means "cancelled" at both levels.
 */
#include "app/file_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace koravin::app {

namespace {

const QString kFolderKey = QStringLiteral("fileDialog/folder");

}  // namespace

QString SystemFileDialog::GetOpenFileName(QWidget* owner, const QString& title,
                                          const QStringList& filters, const QString& folder) {
  QFileDialog dialog(owner, title, folder);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile rather than ExistingFile: the run, not the dialog, tells the user that a
  // file is missing.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(filters);
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
  if (dialog.exec() != QDialog::Accepted) return QString();
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.front();
}

std::string QtFileChooser::ChooseInputFile(std::string_view title, std::string_view filter) {
  const QString chosen = dialog_.GetOpenFileName(
      &owner_, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
      FilterToQt(filter), RememberedFolder());
  if (chosen.isEmpty()) return std::string();  // cancelled
  RememberFolderOf(chosen);
  return QFile::encodeName(chosen).toStdString();
}

// QSettings without arguments uses the application-wide organization and program names, so these
// must be set before the first call here or in RememberFolderOf.
QString RememberedFolder() {
  const QString folder = QSettings().value(kFolderKey).toString();
  return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

void RememberFolderOf(const QString& chosenPath) {
  QSettings().setValue(kFolderKey, QFileInfo(chosenPath).absolutePath());
}

QStringList FilterToQt(std::string_view filter) {
  QStringList items;
  std::size_t start = 0;
  while (start < filter.size()) {
    // "a|*.x||" splits into "a", "*.x" and "": the second bar of the pair closes an empty item,
    // and nothing is added after it.
    const std::size_t end = filter.find('|', start);
    if (end == std::string_view::npos) {
      items << QString::fromUtf8(filter.substr(start));
      break;
    }
    items << QString::fromUtf8(filter.substr(start, end - start));
    start = end + 1;
  }
  QStringList result;
  // Items go in pairs, description then patterns; a last description without patterns is dropped.
  for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
    QString description = items[i].trimmed();
    if (description.isEmpty()) break;  // the closing "||"
    // "Data (*.a;*.b)" with the patterns "*.a;*.b" is cut to "Data" and becomes "Data (*.a *.b)".
    if (description.endsWith(u')')) {
      const qsizetype open = description.lastIndexOf(u'(');
      if (open >= 0) description = description.left(open).trimmed();
    }
    const QStringList patterns = items[i + 1].split(u';', Qt::SkipEmptyParts);
    result << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return result;
}

}  // namespace koravin::app
