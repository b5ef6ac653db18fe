// Bernese VEL files: the station index (first line of each four-character name wins)
// and the lookup of every line of the file in it.
#include <map>
#include <string>

#include "files/crd_format.h"
#include "files/vel_format.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace koravin;
  using namespace koravin::fuzz;
  const std::vector<std::string_view> lines = SplitLines(AsText(data, size));

  VelIndex index;
  std::map<std::string, std::string_view> firstByName;
  for (const std::string_view line : lines) {
    index.Add(line);
    if (IsBerneseStationLine(line)) firstByName.emplace(std::string(BerneseStationKey(line)), line);
  }
  KORAVIN_FUZZ_CHECK(index.size() == firstByName.size());
  for (std::size_t position = 0; position < lines.size(); ++position) {
    const std::string_view line = lines[position];
    // Every line at its own position and at another one: the position only speeds up
    // the search.
    const std::string_view found = index.Find(line, position);
    KORAVIN_FUZZ_CHECK(found == index.Find(line, lines.size() - 1 - position));
    const auto expected = firstByName.find(std::string(BerneseStationKey(line)));
    if (expected == firstByName.end()) {
      KORAVIN_FUZZ_CHECK(found.empty());
      continue;
    }
    KORAVIN_FUZZ_CHECK(!found.empty());
    KORAVIN_FUZZ_CHECK(found == expected->second);
    const BerneseFields fields = ReadBerneseFields(found);
    std::string out;
    PointState point;
    point.VX = fields.values[0];
    point.VY = fields.values[1];
    point.VZ = fields.values[2];
    AppendTransformedVelLine(out, fields.nameBlock, point, &fields);
    KORAVIN_FUZZ_CHECK(out.compare(0, fields.nameBlock.size(), fields.nameBlock) == 0);
  }
  return 0;
}
