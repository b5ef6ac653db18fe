// Bernese velocity files (.VEL), the companions of CRD files: the same header and name
// block, VX, VY, VZ in m/yr in the coordinate columns, the flag in column 70 and the
// tectonic plate in columns 75-78.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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
// once; the first line of each name is kept, so two lines of one name give the first
// one's velocities to every CRD station of that name, as a search from the start would.
class VelIndex {
 public:
  // Reads the station lines from the current position of `input` to the end of the file;
  // lines of 50 characters or fewer are passed over. False if a read failed.
  bool ReadFrom(LineReader& input);
  // Adds one line if it is a station line whose name is not yet known.
  void Add(std::string_view line);
  // The VEL line of the station of a CRD station line, or nullptr if the file lacks it.
  const std::string* Find(std::string_view crdLine) const;
  std::size_t size() const { return lines_.size(); }

 private:
  static std::uint32_t Key(std::string_view line);
  std::vector<std::string> lines_;
  std::unordered_map<std::uint32_t, std::size_t> byName_;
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
