/*
 * Finds the velocity file that belongs to a coordinate file, looks up its station lines and writes
 * velocity lines for the output. The index is filled first, through ReadFrom or Add, and then
 * queried with Find for one CRD line after another. Its lines lie end to end in one string, with
 * entries holding offsets and a hash table leading from a name to its first entry. Find returns
 * views into that string, so adding a line later can invalidate them.
 */
#include "files/vel_format.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "files/line_reader.h"
#include "platform/file_path.h"

namespace koravin {
namespace {

// Folds ASCII letters by hand, so the result does not depend on the locale.
bool IsVelExtension(std::string_view extension) {
  if (extension.size() != 4 || extension[0] != '.') return false;
  constexpr std::string_view kVel = "VEL";
  for (std::size_t i = 0; i < 3; ++i) {
    char c = extension[i + 1];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kVel[i]) return false;
  }
  return true;
}

// ".VEL" in the letter case of each letter of the CRD extension: "a.crd" -> ".vel".
std::string VelInCaseOf(std::string_view crdExtension) {
  std::string result = ".VEL";
  // Case is carried over position by position: ".Crd" gives ".Vel". A position that holds no
  // lower-case letter, or that a short extension lacks, keeps the capital.
  for (std::size_t i = 1; i < 4 && i < crdExtension.size(); ++i) {
    const char c = crdExtension[i];
    if (c >= 'a' && c <= 'z') result[i] = static_cast<char>(result[i] - 'A' + 'a');
  }
  return result;
}

}  // namespace

std::string FindCompanionVelPath(const std::string& crdPath) {
  namespace fs = std::filesystem;
  // The subtraction is unsigned and would wrap for a path under four characters; such a path gets
  // an empty base instead.
  const std::size_t baseLength = crdPath.size() >= 4 ? crdPath.size() - 4 : 0;
  const std::string base = crdPath.substr(0, baseLength);
  const std::string preferred = base + ".VEL";
  std::error_code error;
  // With an error code, a missing or inaccessible path counts as not found instead of throwing.
  if (fs::is_regular_file(PathFromUtf8(preferred), error)) return preferred;
  const std::string sameCase = base + VelInCaseOf(std::string_view(crdPath).substr(baseLength));
  if (fs::is_regular_file(PathFromUtf8(sameCase), error)) return sameCase;

  // Any other spelling of the extension: look through the folder.
  // Paths are UTF-8 text here; on Windows the system's names are UTF-16.
  const fs::path basePath = PathFromUtf8(base);
  const std::string stem = Utf8FromPath(basePath.filename());
  fs::path folder = basePath.parent_path();
  // A bare file name has no parent path, and the directory iterator needs a folder to open, so the
  // current one is named.
  if (folder.empty()) folder = ".";
  std::vector<std::string> found;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = Utf8FromPath(it->path().filename());
    // The length is compared first, so that exactly four characters remain behind the stem for the
    // extension test.
    if (name.size() == stem.size() + 4 && name.compare(0, stem.size(), stem) == 0 &&
        IsVelExtension(std::string_view(name).substr(stem.size())) &&
        it->is_regular_file(error)) {
      found.push_back(name);
    }
  }
  if (found.empty()) return preferred;
  // Directory order is unspecified; sorting makes the choice repeatable. Capitals sort before
  // small letters, so ".VEl" wins over ".Vel".
  std::sort(found.begin(), found.end());
  // Only the extension comes from the folder listing; the folder and stem stay as the caller
  // spelled them.
  return base + found.front().substr(stem.size());
}

std::string CompanionVelName(std::string_view crdDisplayName) {
  const std::size_t baseLength = crdDisplayName.size() >= 4 ? crdDisplayName.size() - 4 : 0;
  std::string name(crdDisplayName.substr(0, baseLength));
  name += ".VEL";
  return name;
}

// Packs the name into an integer, first character in the highest byte: "ABCD" becomes 0x41424344.
// A shorter name is filled up with zero bytes. The cast to unsigned char keeps a byte above 0x7F
// from being sign-extended over the characters already packed.
std::uint32_t VelIndex::Key(std::string_view line) {
  const std::string_view name = BerneseStationKey(line);
  std::uint32_t key = 0;
  for (std::size_t i = 0; i < kBerneseStationKeyLength; ++i) {
    const unsigned char c = i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
    key = (key << 8) | c;
  }
  return key;
}

// The table must not be empty and its size must be a power of two, or the mask is wrong.
// Collisions move on to the next slot, wrapping from the last to slot 0. The search ends because
// at least half the slots are empty.
std::size_t VelIndex::SlotOf(std::uint32_t key) const {
  const std::size_t mask = slots_.size() - 1;
  // Fibonacci hashing: the high bits of the product spread the names over the table.
  std::size_t slot = static_cast<std::size_t>((key * std::uint64_t{0x9E3779B97F4A7C15}) >> 32) & mask;
  while (slots_[slot].entryPlusOne != 0 && slots_[slot].key != key) slot = (slot + 1) & mask;
  return slot;
}

void VelIndex::Grow() {
  std::vector<Slot> old(slots_.empty() ? std::size_t{1024} : slots_.size() * 2);
  // After the swap the member is the new, empty table, which SlotOf needs for its mask; the
  // occupied slots are then placed anew because their positions depend on the table size.
  old.swap(slots_);
  for (const Slot& s : old) {
    if (s.entryPlusOne != 0) slots_[SlotOf(s.key)] = s;
  }
}

void VelIndex::Add(std::string_view line) {
  if (!IsBerneseStationLine(line)) return;
  // Growing comes before the slot is looked up, since it would leave the reference dangling. With
  // 1024 slots and 512 names, 2 * 513 exceeds 1024 and the table doubles; an empty table grows on
  // the first station line.
  if (2 * (names_ + 1) > slots_.size()) Grow();
  const std::uint32_t key = Key(line);
  Slot& slot = slots_[SlotOf(key)];
  const bool first = slot.entryPlusOne == 0;
  if (first) {
    slot.key = key;
    slot.entryPlusOne = static_cast<std::uint32_t>(entries_.size() + 1);
    ++names_;
  }
  // A repeated name gets an entry too, so that entry numbers stay equal to station line positions.
  // The offset is the text size before the append, which is where this line will start.
  entries_.push_back({text_.size(), static_cast<std::uint32_t>(line.size()), first ? 1u : 0u});
  text_.append(line);
}

bool VelIndex::ReadFrom(LineReader& input) {
  std::string_view line;
  while (input.ReadLine(line)) Add(line);
  return !input.Failed();
}

std::string_view VelIndex::Find(std::string_view crdLine, std::size_t position) const {
  const std::uint32_t key = Key(crdLine);
  if (position < entries_.size()) {
    const Entry& same = entries_[position];
    // A repeated line at the same position is not accepted here, even when its name matches; the
    // table then leads to the first line of that name.
    if (same.firstOfName != 0 && Key(LineOf(same)) == key) return LineOf(same);
  }
  // With no slots, SlotOf would compute its mask from size 0 and read outside the table.
  if (slots_.empty()) return {};
  const Slot& slot = slots_[SlotOf(key)];
  if (slot.entryPlusOne == 0) return {};
  return LineOf(entries_[slot.entryPlusOne - 1]);
}

void AppendVelStationLine(std::string& out, std::string_view nameBlock, const PointState& point,
                          std::string_view trailer) {
  out += nameBlock;
  AppendBerneseNumber(out, point.VX);
  AppendBerneseNumber(out, point.VY);
  AppendBerneseNumber(out, point.VZ);
  out += trailer;
}

void AppendTransformedVelLine(std::string& out, std::string_view nameBlock,
                              const PointState& point, const BerneseFields* matchedVelLine) {
  if (matchedVelLine == nullptr || matchedVelLine->fromFlag.empty()) {
    AppendVelStationLine(out, nameBlock, point, kVelTrailerTransformed);
    return;
  }
  // The four blanks match those at the start of kVelTrailerTransformed, so the copied flag lands
  // in the same column as the fixed one.
  AppendVelStationLine(out, nameBlock, point, "    ");
  out += matchedVelLine->fromFlag;
}

}  // namespace koravin
