// Bernese CRD files: the header check of the first seven lines for both expected frames,
// then every station line by its columns and its output lines.
#include <cmath>
#include <string>

#include "files/crd_format.h"
#include "files/vel_format.h"
#include "fuzz/fuzz_support.h"

// Splits the input into lines and uses them twice. The leading lines go to the header check once
// per frame name, and the lines after the header go one by one through the field reader and both
// output formatters. The two halves are independent, so a rejected header does not stop the
// station checks. A broken property aborts the process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace koravin;
  using namespace koravin::fuzz;
  const std::vector<std::string_view> lines = SplitLines(AsText(data, size));

  BerneseHeadLines head;
  // Input with fewer lines than the header leaves the remaining entries as they were constructed.
  for (std::size_t i = 0; i < head.size() && i < lines.size(); ++i) head[i].assign(lines[i]);
  for (const std::string_view frame : {"ETRF2000", "ITRF2014", "ITRF2020"}) {
    const BerneseHeaderCheck check = CheckBerneseHeadLines(head, frame);
    if (check.verdict == BerneseHeaderVerdict::BadFirstStation) {
      KORAVIN_FUZZ_CHECK(check.firstStationNumber.size() <= head[6].size());
    } else {
      KORAVIN_FUZZ_CHECK(check.firstStationNumber.empty());
    }
    if (check.epochDate) {
      KORAVIN_FUZZ_CHECK(check.epochDate->month >= 1 && check.epochDate->month <= 12);
      KORAVIN_FUZZ_CHECK(check.epochDate->day >= 1 && check.epochDate->day <= 31);
    }
  }

  std::string crd;
  std::string vel;
  for (std::size_t i = kBerneseHeaderLines; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // This filter must come before the column checks: line.substr(5, 4) throws on a line shorter
    // than five characters.
    if (!IsBerneseStationLine(line)) continue;
    const BerneseFields fields = ReadBerneseFields(line);
    KORAVIN_FUZZ_CHECK(fields.nameBlock == line.substr(0, kBerneseNameBlockLength));
    KORAVIN_FUZZ_CHECK(BerneseStationKey(line) == line.substr(5, 4));
    KORAVIN_FUZZ_CHECK(fields.fromFlag.empty() == (line.size() <= kBerneseFlagColumn));
    PointState point;
    // The same three numbers serve as position and velocity, so one station line exercises both
    // formatters.
    point.X = point.VX = fields.values[0];
    point.Y = point.VY = fields.values[1];
    point.Z = point.VZ = fields.values[2];

    // Both formatters append, and the checks below compare from offset 0, so the previous
    // station's text must go first.
    crd.clear();
    vel.clear();
    AppendCrdStationLine(crd, fields, point);
    AppendTransformedVelLine(vel, fields.nameBlock, point, &fields);
    KORAVIN_FUZZ_CHECK(crd.compare(0, fields.nameBlock.size(), fields.nameBlock) == 0);
    KORAVIN_FUZZ_CHECK(vel.compare(0, fields.nameBlock.size(), fields.nameBlock) == 0);
    // Numbers of ordinary size keep their columns: 15 characters each.
    bool ordinary = true;
    // A sign, eight digits, the point and five decimals just fill 15 characters, as in
    // -12345678.12345. NaN fails the comparison too, so it skips the column checks.
    for (const double value : fields.values) ordinary = ordinary && std::fabs(value) < 1e8;
    if (ordinary) {
      KORAVIN_FUZZ_CHECK(crd.size() >= kBerneseNameBlockLength + 3 * kBerneseFieldWidth);
      KORAVIN_FUZZ_CHECK(crd[kBerneseNameBlockLength + kBerneseFieldWidth - 6] == '.');
      // With 15-character fields the third point stands 3 * 15 - 6 = 39 characters after the name
      // block, which also shows that the fields before it kept their width.
      KORAVIN_FUZZ_CHECK(crd[kBerneseNameBlockLength + 3 * kBerneseFieldWidth - 6] == '.');
      KORAVIN_FUZZ_CHECK(vel.size() >= kBerneseNameBlockLength + 3 * kBerneseFieldWidth + 4);
    }
  }
  return 0;
}
