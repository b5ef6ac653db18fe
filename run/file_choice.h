// Recording the chosen input file and settling its kind by the extension (any case).
#pragma once

#include <string>
#include <string_view>

#include "calendar/run_settings.h"

namespace koravin {

// Kind by the last four characters of an upper-case name (".CSV", ".TXT", ...).
InputKind KindFromFileName(std::string_view upperName);

// A SINEX packed by gzip or compress, by its upper-case name: ".SNX.GZ" or ".SNX.Z" at the end.
bool IsPackedSinexName(std::string_view upperName);

// The display name of a file-name part (no folder): Windows-1250, upper case.
std::string DisplayName(std::string_view fileName);

// The file-name part of a path: what follows the last folder separator.
std::string_view FileNamePart(std::string_view path);

// Records the path and its display name; on a known extension sets inputKind and
// lastInputKind and returns true; otherwise sets inputKind to None and returns false
// (the caller shows ExtensionRefusedMessage and the prompt).
bool ChooseInputFile(RunSettings& settings, const std::string& path);

const std::string& FileChoicePrompt();         // "< -- izberi datoteko", Windows-1250
const std::string& ExtensionRefusedMessage();  // Windows-1250

// The refusal of a file packed by gzip or compress (by its name or by its first bytes), with
// the advice to unpack it; inputName is the display name. Windows-1250.
std::string PackedFileMessage(std::string_view inputName);

// The refusal of a chosen name that gives no kind: a packed SINEX is to be unpacked, any other
// name has an extension that is not one of ours. Windows-1250.
std::string RefusedNameMessage(std::string_view upperName);

}  // namespace koravin
