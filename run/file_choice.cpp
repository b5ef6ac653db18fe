/*
 * Turns a chosen path, or the extension given for a stream, into the input fields of RunSettings.
 * The name is first folded to upper-case Windows-1250, and its ending then picks the kind. A
 * refused choice still replaces the path and name but leaves lastInputKind alone. The message
 * functions supply the texts for a refusal.
 */
#include "run/file_choice.h"

#include "platform/file_path.h"
#include "platform/text_encoding.h"
#include "run/run_io.h"

namespace koravin {

InputKind KindFromFileName(std::string_view upperName) {
  // The extension is the last four characters (the whole name when it is shorter).
  const std::string_view extension =
      upperName.size() > 4 ? upperName.substr(upperName.size() - 4) : upperName;
  if (extension == ".CSV") return InputKind::Csv;
  if (extension == ".TXT" || extension == ".PRN") return InputKind::Txt;
  if (extension == ".XYZ" || extension == ".ASC") return InputKind::Xyz;
  if (extension == ".CRD") return InputKind::Crd;
  if (extension == ".SNX") return InputKind::Sinex;
  return InputKind::None;
}

bool IsPackedSinexName(std::string_view upperName) {
  // The four-character test can't see these: "A.SNX.GZ" ends in "X.GZ" and gives InputKind::None.
  return upperName.ends_with(".SNX.GZ") || upperName.ends_with(".SNX.Z");
}

std::string DisplayName(std::string_view fileName) {
  return UpperWindows1250(Utf8ToWindows1250(fileName));
}

std::string_view FileNamePart(std::string_view path) {
  // The result is a view into path, and is empty when path ends in a separator.
  const std::size_t slash = path.find_last_of(NameSeparators());
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool ChooseInputFile(RunSettings& settings, const std::string& path) {
  if (path.empty()) {
    return false;  // no file given: the choice stays as it was
  }
  settings.inputPath = path;
  settings.inputName = DisplayName(FileNamePart(path));
  // The match is case-sensitive, so it relies on DisplayName having raised ".csv" to ".CSV".
  const InputKind kind = KindFromFileName(settings.inputName);
  settings.inputKind = kind;
  if (kind == InputKind::None) {
    return false;  // lastInputKind keeps the kind of the last accepted file
  }
  settings.lastInputKind = kind;
  return true;
}

bool ChooseInputStream(RunSettings& settings, std::string_view extension) {
  settings.inputPath.assign(1, '-');
  settings.inputPath.append(extension.data(), extension.size());
  settings.inputName = kStreamInputName;
  InputKind kind = KindFromFileName(DisplayName(extension));
  // A Bernese run finds its VEL companion from the input's path, and a stream has no such path.
  if (kind == InputKind::Crd) kind = InputKind::None;
  settings.inputKind = kind;
  if (kind == InputKind::None) return false;
  settings.lastInputKind = kind;
  return true;
}

const std::string& FileChoicePrompt() { return KORAVIN_TEXT("< -- izberi datoteko"); }

const std::string& ExtensionRefusedMessage() {
  return KORAVIN_TEXT("Pripona vhodne datoteke ni ustrezna!   ");
}

std::string PackedFileMessage(std::string_view inputName) {
  // These words are plain ASCII, so they join the Windows-1250 name without conversion.
  std::string text = "Datoteka ";
  text += inputName;
  text += " je stisnjena (gzip ali compress). Razpakiraj jo in izberi razpakirano datoteko!   ";
  return text;
}

std::string RefusedNameMessage(std::string_view upperName) {
  return IsPackedSinexName(upperName) ? PackedFileMessage(upperName) : ExtensionRefusedMessage();
}

}  // namespace koravin
