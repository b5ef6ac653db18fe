// Report texts that describe a chain. The reference epoch of D17 is named "2016.75" in
// every text; the epoch of determination t is written with exactly three decimals.
#include "engine/procedure.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace koravin {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// t in fixed-point notation with three decimals and a decimal point, rounded to nearest
// like printf's "%.3f", independent of any locale.
void AppendEpoch(std::string& out, double epoch) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, epoch,
                                    std::chars_format::fixed, 3);
  if (result.ec == std::errc{}) {
    out.append(buffer, result.ptr);
  } else {
    out.append("?");  // only a value beyond 1e60 could not fit; no epoch comes near it
  }
}

// t, or the range of epochs "(first do last)" of points that hold at epochs of their own.
void AppendEpochs(std::string& out, double first, double last) {
  if (first == last) {
    AppendEpoch(out, first);
    return;
  }
  out.append("(");
  AppendEpoch(out, first);
  out.append(" do ");
  AppendEpoch(out, last);
  out.append(")");
}

void AppendLine(std::string& out, std::string_view text) {
  out.append(text);
  out.append(kLineEnd);
}

}  // namespace

void WriteFrameLabel(std::string& out, EtrsRealization etrs, ItrsRealization itrs,
                     Direction direction, FrameSelector selector, EtrsCoordinates coordinates) {
  const bool isEtrsFrame = static_cast<int>(direction) == static_cast<int>(selector);
  if (isEtrsFrame) {
    const std::string_view form = coordinates == EtrsCoordinates::Geographic ? "/GEO"
                                  : coordinates == EtrsCoordinates::Tm       ? "/TM"
                                                                             : "/XYZ";
    if (etrs == EtrsRealization::D96_17) {
      out.append("ETRS89 D96-17");
      out.append(form);
    } else {
      out.append("ETRS89 D17");
      out.append(form);
      out.append(" (ETRF2000");
      out.append(form);
      out.append(")");
    }
    return;
  }
  out.append(ItrsName(itrs));
  out.append("/XYZ");
}

void WriteProcedure(std::string& out, EtrsRealization etrs, ItrsRealization itrs,
                    Direction direction, double epoch) {
  WriteProcedure(out, etrs, itrs, direction, epoch, epoch);
}

void WriteProcedure(std::string& out, EtrsRealization etrs, ItrsRealization itrs,
                    Direction direction, double firstEpoch, double lastEpoch) {
  const std::string_view itrf = ItrsName(itrs);
  if (direction == Direction::EtrsToItrs) {
    if (etrs == EtrsRealization::D96_17) {
      AppendLine(out, " - transformacija koordinat: ETRS89 D96-17 --> ETRS89 D17 (ETRF2000@2016.75)");
      AppendLine(out, " - transformacija koordinat in hitrosti: ETRF2000@2016.75 --> ITRF2000@2016.75");
    } else {
      AppendLine(out,
                 " - transformacija koordinat in hitrosti: ETRS89 D17 (ETRF2000@2016.75) --> "
                 "ITRF2000@2016.75");
    }
    if (HasItrfStep(itrs)) {
      out.append(" - transformacija koordinat in hitrosti: ITRF2000@2016.75 --> ");
      out.append(itrf);
      AppendLine(out, "@2016.75");
    }
    out.append(" - transformacija koordinat: ");
    out.append(itrf);
    out.append("@2016.75 --> ");
    out.append(itrf);
    out.append("@");
    AppendEpochs(out, firstEpoch, lastEpoch);
    out.append(kLineEnd);
    return;
  }

  out.append(" - transformacija koordinat: ");
  out.append(itrf);
  out.append("@");
  AppendEpochs(out, firstEpoch, lastEpoch);
  out.append(" --> ");
  out.append(itrf);
  AppendLine(out, "@2016.75");
  if (HasItrfStep(itrs)) {
    out.append(" - transformacija koordinat in hitrosti: ");
    out.append(itrf);
    AppendLine(out, "@2016.75 --> ITRF2000@2016.75");
  }
  AppendLine(out,
             " - transformacija koordinat in hitrosti: ITRF2000@2016.75 --> ETRF2000@2016.75 "
             "(ETRS89 D17)");
  if (etrs == EtrsRealization::D96_17) {
    AppendLine(out, " - transformacija koordinat: ETRS89 D17 --> ETRS89 D96-17");
  }
}

}  // namespace koravin
