// Bernese velocity files (.VEL), the companions of CRD files: the same header and name
// block, VX, VY, VZ in m/yr in the coordinate columns, the flag in column 70 and the
// tectonic plate in columns 75-78.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/point_state.h"
#include "files/crd_format.h"

namespace koravin {

class LineReader;

// The companion VEL file of a CRD path: the path without its last four characters and
// ".VEL", found whatever the letter case of its extension (.VEL, .vel, .Vel, ...). When
// several exist, ".VEL" comes first, then the extension in the CRD's own letter case, then
// the others in name order. No such file: the ".VEL" path (which then fails to open).
std::string FindCompanionVelPath(const std::string& crdPath);

// Display name of the companion: the CRD display name without its last four characters
// and ".VEL".
std::string CompanionVelName(std::string_view crdDisplayName);

// The stations of a VEL file by their four-character name (columns 5-8). The file is read
// once into one buffer of its station lines; the first line of each name is the one
// found, so two lines of one name give the first one's velocities to every CRD station of
// that name, as a search from the start would. A CRD and its VEL usually list the same
// stations in the same order, so the VEL line at the CRD station's own position is tried
// first; a table of names (open addressing, no allocation per station) finds the rest.
class VelIndex {
 public:
  // Reads the station lines from the current position of `input` to the end of the file;
  // lines of 50 characters or fewer are passed over. False if a read failed.
  bool ReadFrom(LineReader& input);
  // Adds one line if it is a station line (the first of its name, or a later one, which
  // only keeps the positions of the station lines after it).
  void Add(std::string_view line);
  // The VEL line of the station of a CRD station line, or an empty view if the file lacks
  // it (a station line is never empty). `position` is the number of station lines before
  // this one in the CRD file, from 0.
  std::string_view Find(std::string_view crdLine, std::size_t position) const;
  // The number of different names.
  std::size_t size() const { return names_; }

 private:
  struct Entry {
    std::uint64_t offset;  // in text_
    std::uint32_t length;
    std::uint32_t firstOfName;  // 1 when no earlier station line has this name
  };
  struct Slot {
    std::uint32_t key;
    std::uint32_t entryPlusOne;  // 0: empty slot
  };
  static std::uint32_t Key(std::string_view line);
  std::string_view LineOf(const Entry& entry) const {
    return std::string_view(text_).substr(entry.offset, entry.length);
  }
  std::size_t SlotOf(std::uint32_t key) const;  // the slot of the key, or the empty one for it
  void Grow();

  std::string text_;            // the station lines, one after the other, without line ends
  std::vector<Entry> entries_;  // every station line in file order
  std::vector<Slot> slots_;     // the first line of each name; a power of two, at most half full
  std::size_t names_ = 0;
};

// Trailers behind the three numbers of an output VEL line: the flag in column 70 and the
// plate in columns 75-78.
inline constexpr std::string_view kVelTrailerTransformed = "    G    EURA";
inline constexpr std::string_view kVelTrailerOutside = "    0    EURA";

// Appends an output VEL line without line end: the CRD station's name block, VX, VY, VZ
// in fixed columns, then the trailer.
void AppendVelStationLine(std::string& out, std::string_view nameBlock, const PointState& point,
                          std::string_view trailer);

// The output VEL line of a transformed station, without line end. Its trailer: with
// velocities from a VEL file (`matchedVelLine` not null) whose matched line is longer than
// 70 characters, four blanks and that line from column 70 on (flag, plate, ...);
// otherwise kVelTrailerTransformed.
void AppendTransformedVelLine(std::string& out, std::string_view nameBlock,
                              const PointState& point, const BerneseFields* matchedVelLine);

}  // namespace koravin
