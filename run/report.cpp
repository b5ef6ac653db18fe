/*
 * Builds the text report of a run line by line in line_ and hands each finished line to file_.
 * WriteReportHeader has to come first, because it opens the file; the writers for notes, lists,
 * warnings and the summary do nothing while no file is open. Almost every line goes out through
 * EndLine, which leaves line_ empty, so each writer can start with a bare EndLine to set a blank
 * line before its heading. The helpers at the top append numbers, Slovenian count forms and step
 * descriptions to a string without touching the file.
 */
#include "run/report.h"

#include <charconv>

#include "engine/etrs_conversion.h"
#include "engine/procedure.h"
#include "platform/text_encoding.h"
#include "run/run_context.h"  // CountForm, CountEnding

namespace koravin {

namespace {

// 24 characters hold any 64-bit value, whose longest decimal form has 20 with the sign, so the
// conversion cannot fail and its error code is not looked at. to_chars writes no terminating zero;
// the end comes from result.ptr.
void AppendInteger(std::string& out, long long value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// Two digits, a leading zero below 10 (days, months, hours, minutes, seconds).
void AppendTwoDigits(std::string& out, int value) {
  // 7 becomes "07" and 12 stays "12". A negative value gets no zero, so -5 stays "-5" rather than
  // "0-5".
  if (value >= 0 && value < 10) out += '0';
  AppendInteger(out, value);
}

// The texts of the summary that depend on the form of a count.
struct SummaryForms {
  std::string_view lead;         // "Transformirana je bila "
  std::string_view verbPhrase;   // "je bila "
  std::string_view relative;     // "je"
  std::string_view participle;   // "a"
};

// Picks the words that agree with a count of points. The number and the noun with its ending
// follow the lead, so 2 gives "Transformirani sta bili 2 točki". GenitivePlural leaves the switch
// for the last return, which also answers for a value that is none of the enumerators.
SummaryForms FormsOf(CountFormKind form) {
  switch (form) {
    case CountFormKind::Singular:
      return {"Transformirana je bila ", "je bila ", "je", "a"};
    case CountFormKind::Dual:
      return {"Transformirani sta bili ", "sta bili ", "sta", "i"};
    case CountFormKind::Plural:
      return {"Transformirane so bile ", "so bile ", "so", "e"};
    case CountFormKind::GenitivePlural:
      break;
  }
  return {"Transformiranih je bilo ", "je bilo ", "so", "ih"};
}

// The heights of an ETRS89 frame in a geographic or D96/TM form, after its label.
void AppendHeights(std::string& out, EtrsForm form) {
  // X, Y, Z carry no height of their own, so a geocentric label stays without a height system.
  if (form.IsGeocentric()) return;
  out += form.height == EtrsHeight::Svs2010
             ? KORAVIN_TEXT(", normalne višine SVS2010 (SLO-VRP2016/Koper, (c) GURS, CC BY 4.0)")
             : KORAVIN_TEXT(", elipsoidne višine (GRS80)");
}

// The lines of the steps between forms (and, in a conversion, between D17 and D96-17), in
// their order; each ends with CR LF.
void AppendSteps(std::string& out, const ConversionSteps& steps) {
  // A step that is not made leaves no trace, not even an empty line.
  const auto line = [&out](bool made, std::string_view text) {
    if (!made) return;
    out += text;
    out += "\r\n";
  };
  // The order of these calls is the order in the report, whatever order the flags were set in.
  // D96/TM with SVS2010 heights going to ITRS gives the inverse projection, then normal to
  // ellipsoidal heights, then the change to X, Y, Z.
  line(steps.inverseProjection,
       KORAVIN_TEXT(" - inverzna kartografska projekcija D96/TM: e, n --> fi, lambda (GRS80)"));
  line(steps.toEllipsoidal, KORAVIN_TEXT(" - pretvorba višin: normalne H (SVS2010) --> elipsoidne "
                                         "h = H + N (SLO-VRP2016/Koper)"));
  line(steps.toCartesian, " - pretvorba koordinat: fi, lambda, h --> X, Y, Z (GRS80)");
  line(steps.d96ToD17,
       " - transformacija koordinat: ETRS89 D96-17 --> ETRS89 D17 (ETRF2000@2016.75)");
  line(steps.d17ToD96, " - transformacija koordinat: ETRS89 D17 --> ETRS89 D96-17");
  line(steps.toGeodetic, " - pretvorba koordinat: X, Y, Z --> fi, lambda, h (GRS80)");
  line(steps.toNormal, KORAVIN_TEXT(" - pretvorba višin: elipsoidne h --> normalne H = h - N "
                                    "(SVS2010, SLO-VRP2016/Koper)"));
  line(steps.projection,
       KORAVIN_TEXT(" - kartografska projekcija D96/TM: fi, lambda --> e, n (GRS80)"));
}

// The steps between the form of the ETRS89 coordinates and X, Y, Z on GRS80 in a run
// between ETRS89 and ITRS: before the frame steps from ETRS89, after them to ETRS89.
ConversionSteps FormSteps(EtrsForm form, Direction direction) {
  ConversionSteps steps;
  // The frame steps work on X, Y, Z, so a geocentric form returns before any step is set.
  if (form.IsGeocentric()) return steps;
  const bool tm = form.coordinates == EtrsCoordinates::Tm;
  const bool svs2010 = form.height == EtrsHeight::Svs2010;
  if (direction == Direction::EtrsToItrs) {
    steps.inverseProjection = tm;
    steps.toEllipsoidal = svs2010;
    // Needed for both remaining forms: geographic coordinates come as fi and lambda, and D96/TM
    // ones have become so by the inverse projection. The same holds for toGeodetic the other way
    // round.
    steps.toCartesian = true;
  } else {
    steps.toGeodetic = true;
    steps.toNormal = svs2010;
    steps.projection = tm;
  }
  return steps;
}

}  // namespace

// With the direction fixed to EtrsToItrs the source side is the ETRS89 one, so asking for Source
// names an ETRS89 frame without an ITRS realization. That is why the target of a conversion
// between ETRS89 frames can be labelled by this call too.
void AppendEtrsFrameLabel(std::string& out, EtrsRealization etrs, EtrsForm form) {
  WriteFrameLabel(out, etrs, ItrsRealization::None, Direction::EtrsToItrs, FrameSelector::Source,
                  form.coordinates);
  AppendHeights(out, form);
}

// Day and month take two digits and the year is written as it is: 5, 3, 2024 gives "05.03.2024".
void AppendDate(std::string& out, int day, int month, int year) {
  AppendTwoDigits(out, day);
  out += '.';
  AppendTwoDigits(out, month);
  out += '.';
  AppendInteger(out, year);
}

void AppendTime(std::string& out, int hour, int minute, int second) {
  AppendTwoDigits(out, hour);
  out += ':';
  AppendTwoDigits(out, minute);
  out += ':';
  AppendTwoDigits(out, second);
}

// Opens the report and writes all that stands before the first point. False means that the file
// could not be opened or that it reports a failure once the header is written.
bool Report::WriteReportHeader(const RunSettings& settings, const DeterminationTime& time,
                               const RunFileNames& names, const LocalDateTime& now,
                               bool toDevice, const Folder* folder) {
  // Whatever file_ still holds from before is given up before another file is opened in it.
  file_.Discard();
  // A device takes precedence over a folder; without either the report is created from its path
  // alone.
  const bool started = toDevice          ? file_.OpenDevice(names.reportPath)
                       : folder != nullptr ? file_.Create(*folder, names.reportPath)
                                           : file_.Create(names.reportPath);
  if (!started) {
    return false;
  }
  // Text left in line_ by an earlier use would otherwise stand in front of the title.
  line_.clear();

  line_ += "Transformacija koordinat s programom KORAVIN";
  EndLine();
  // The title above has 44 characters; the rule has to change with it.
  line_.append(44, '-');
  EndLine();
  line_ += "Izvedba: ";
  AppendDate(line_, now.day, now.month, now.year);
  line_ += " ob ";
  AppendTwoDigits(line_, now.hour);
  line_ += ':';
  AppendTwoDigits(line_, now.minute);
  EndLine();
  EndLine();

  line_ += "Vhodna datoteka koordinat:  ";
  line_ += settings.inputName;
  EndLine();
  const bool crd = settings.inputKind == InputKind::Crd;
  // CRD is the kind whose velocities have a file of their own. The input one is named when it is
  // read, while the output one below is named for every CRD run, also with zero velocities.
  if (crd && settings.velocitySource == VelocitySource::FromFile) {
    line_ += "Vhodna datoteka hitrosti:   ";
    line_ += names.velocityInputName;
    EndLine();
  }
  line_ += "Izhodna datoteka koordinat: ";
  line_ += names.outputName;
  EndLine();
  if (crd) {
    line_ += "Izhodna datoteka hitrosti:  ";
    line_ += names.velocityOutputName;
    EndLine();
  }
  EndLine();

  if (settings.IsEtrsConversion()) {
    WriteConversionHeader(settings);
  } else {
    WriteTransformationHeader(settings, time);
  }
  // The header helpers leave their last lines in line_, already ended with CR LF, so these are
  // written as they stand. The EndLine after the clear then adds just the blank line before the
  // next heading.
  file_.Write(line_);
  file_.Flush();
  line_.clear();
  EndLine();

  line_ += "Poreklo vektorjev hitrosti:";
  EndLine();
  if (settings.IsEtrsConversion()) {
    // Without ITRS a velocity is neither asked for nor changed.
    line_ += settings.velocitySource == VelocitySource::FromFile
                 ? std::string_view(" - iz vhodne datoteke (pretvorba jih ne spremeni)")
                 : std::string_view(" - brez (pretvorba jih ne potrebuje)");
  } else {
    line_ += settings.velocitySource == VelocitySource::FromFile
                 ? std::string_view(" - iz vhodne datoteke")
                 : std::string_view(KORAVIN_TEXT(" - ničelni vektorji (v ETRF2000)"));
  }
  EndLine();
  return !file_.Failed();
}

// Fills in frames, epoch and procedure, and returns with the procedure lines still in line_; the
// caller must write them.
void Report::WriteTransformationHeader(const RunSettings& settings,
                                       const DeterminationTime& time) {
  const EtrsForm form = settings.etrsForm;
  const bool fromEtrs = settings.direction == Direction::EtrsToItrs;
  line_ += KORAVIN_TEXT("Izvorni referenčni koordinatni sistem: ");
  WriteFrameLabel(line_, settings.etrsRealization, settings.itrsRealization, settings.direction,
                  FrameSelector::Source, form.coordinates);
  // Heights belong to the ETRS89 side alone, so they follow the source label here or the target
  // label below, never both.
  if (fromEtrs) AppendHeights(line_, form);
  EndLine();
  line_ += KORAVIN_TEXT("Ciljni referenčni koordinatni sistem:  ");
  WriteFrameLabel(line_, settings.etrsRealization, settings.itrsRealization, settings.direction,
                  FrameSelector::Target, form.coordinates);
  if (!fromEtrs) AppendHeights(line_, form);
  EndLine();
  EndLine();

  // When each solution has its own epoch, the run's date applies to none of them and is left out.
  // It stays as soon as one solution without an epoch has fallen back on it.
  if (!ownEpochs_ || ownEpochs_->runTimeUsed) {
    line_ += KORAVIN_TEXT("Dan določitve koordinat:   ");
    AppendDate(line_, time.day, time.month, time.year);
    line_ += " (";
    AppendInteger(line_, time.dayOfYear);
    line_ += ". dan leta ";
    AppendInteger(line_, time.year);
    line_ += ')';
    EndLine();
    line_ += KORAVIN_TEXT("Ura določitve koordinat:   ");
    AppendTime(line_, time.hour, time.minute, time.second);
    EndLine();
  }
  // Without own epochs both ends are the run's epoch, so the text below takes the singular form.
  // Own epochs therefore have to be set before the header is written.
  const double first = ownEpochs_ ? ownEpochs_->first : time.epoch;
  const double last = ownEpochs_ ? ownEpochs_->last : time.epoch;
  // to_chars, not printf: the dialog's process runs in the user's locale, whose decimal mark
  // may be a comma; the report always writes a point.
  const auto appendEpoch = [this](double value) {
    // Always six decimals, so 2016.75 is written as 2016.750000; the buffer is ample for a year in
    // that form.
    char epoch[64];
    const auto written =
        std::to_chars(epoch, epoch + sizeof epoch, value, std::chars_format::fixed, 6);
    line_.append(epoch, written.ptr);
  };
  // The comparison is exact. Solutions at 2010.0 and 2015.5 give the plural heading and
  // "2010.000000 do 2015.500000"; a single one, or several at the same epoch, give one number.
  line_ += first == last ? KORAVIN_TEXT("Epoha določitve koordinat: ")
                         : KORAVIN_TEXT("Epohe določitve koordinat: ");
  appendEpoch(first);
  if (first != last) {
    line_ += " do ";
    appendEpoch(last);
  }
  if (ownEpochs_) {
    line_ += KORAVIN_TEXT(" (število rešitev: ");
    AppendInteger(line_, static_cast<long long>(ownEpochs_->count));
    line_ += ')';
  }
  EndLine();
  EndLine();

  line_ += KORAVIN_TEXT("Postopek izračuna koordinat:");
  EndLine();
  // The procedure lines come with their own line ends.
  if (fromEtrs) AppendSteps(line_, FormSteps(form, settings.direction));
  // The procedure gets both ends of the epoch range, since its text has to hold for all the
  // solutions, not just for the run's time.
  WriteProcedure(line_, settings.etrsRealization, settings.itrsRealization, settings.direction,
                 first, last);
  if (!fromEtrs) AppendSteps(line_, FormSteps(form, settings.direction));
}

// Like the transformation header, it returns with the step lines still in line_ for the caller to
// write.
void Report::WriteConversionHeader(const RunSettings& settings) {
  line_ += KORAVIN_TEXT("Izvorni referenčni koordinatni sistem: ");
  AppendEtrsFrameLabel(line_, settings.etrsRealization, settings.etrsForm);
  EndLine();
  line_ += KORAVIN_TEXT("Ciljni referenčni koordinatni sistem:  ");
  AppendEtrsFrameLabel(line_, settings.targetEtrsRealization, settings.targetEtrsForm);
  EndLine();
  EndLine();
  // No step depends on time: no date of determination is asked for, none is written.
  line_ += KORAVIN_TEXT("Postopek izračuna koordinat:");
  EndLine();
  AppendSteps(line_, StepsOf({settings.etrsRealization, settings.etrsForm},
                             {settings.targetEtrsRealization, settings.targetEtrsForm}));
}

void Report::WriteNote(std::string_view text) {
  if (!file_.IsOpen()) return;
  EndLine();
  line_ += text;
  EndLine();
}

// The heading is written even when there are no lines; a caller that wants no empty section must
// not call it.
void Report::WriteSection(std::string_view heading, const std::vector<std::string>& lines) {
  if (!file_.IsOpen()) return;
  EndLine();
  line_ += heading;
  EndLine();
  for (const std::string& line : lines) {
    line_ += line;
    EndLine();
  }
}

// Nothing here remembers that the heading was written, so the caller has to call this once, ahead
// of the first point outside.
void Report::WriteOutsideHeading(InputKind kind) {
  if (!file_.IsOpen()) return;
  EndLine();
  line_ += kind == InputKind::Xyz
               ? KORAVIN_TEXT("Koordinate točk zunaj definicijskega območja transformacije:")
               : KORAVIN_TEXT("Koordinate/hitrosti točk zunaj definicijskega območja "
                              "transformacije:");
  EndLine();
}

// The coordinates are the texts handed in, not numbers formatted anew, so they appear with the
// digits of the input. XYZ points have no name and are identified by their line number instead.
void Report::WriteOutsidePosition(InputKind kind, const OutsideTexts& texts) {
  if (!file_.IsOpen()) return;
  switch (kind) {
    case InputKind::Xyz:
      line_ += "  ";
      AppendInteger(line_, static_cast<long long>(texts.lineNumber));
      line_ += ". vrstica: ";
      line_ += texts.x;
      line_ += ' ';
      line_ += texts.y;
      line_ += ' ';
      line_ += texts.z;
      EndLine();
      return;
    case InputKind::Crd:
      // The 21 characters of number and station name run straight into the X field.
      line_ += ' ';
      line_ += texts.name;
      break;
    default:
      line_ += ' ';
      line_ += texts.name;
      line_ += ' ';
      break;
  }
  line_ += texts.x;
  line_ += ' ';
  line_ += texts.y;
  line_ += ' ';
  line_ += texts.z;
  line_ += " (koordinate)";
  EndLine();
}

void Report::WriteOutsideVelocity(InputKind kind, const OutsideTexts& texts) {
  if (!file_.IsOpen() || kind == InputKind::Xyz) return;  // XYZ carries no velocities
  line_ += ' ';
  line_ += texts.name;
  // In a CRD line the name field runs straight into the number, as for positions; other kinds need
  // the blank.
  if (kind != InputKind::Crd) line_ += ' ';
  line_ += texts.vx;
  line_ += ' ';
  line_ += texts.vy;
  line_ += ' ';
  line_ += texts.vz;
  line_ += " (hitrosti)";
  EndLine();
}

// Returns a reference, so each text must outlive the call. The default covers
// PointFault::OutsideDomain and any fault without a text of its own.
const std::string& PointFaultText(PointFault fault) {
  switch (fault) {
    case PointFault::OutsideGeoidGrid:
      return KORAVIN_TEXT("zunaj mreže kvazigeoida SLO-VRP2016/Koper (13°–17° E, 45°–47° N)");
    case PointFault::OutsideTmZone:
      return KORAVIN_TEXT("zunaj cone D96/TM (11,5°–18,5° E)");
    default:
      return KORAVIN_TEXT("zunaj definicijskega območja transformacije");
  }
}

void Report::WriteOmittedHeading() {
  if (!file_.IsOpen()) return;
  EndLine();
  line_ += KORAVIN_TEXT(
      "Točke, ki jih ni bilo mogoče transformirati (niso zapisane v izhodno datoteko):");
  EndLine();
}

void Report::WriteOmittedLine(InputKind kind, const OutsideTexts& texts,
                              const std::string_view (&numbers)[3], std::string_view what,
                              PointFault fault) {
  if (!file_.IsOpen()) return;
  line_ += "  ";
  AppendInteger(line_, static_cast<long long>(texts.lineNumber));
  line_ += ". vrstica: ";
  if (kind != InputKind::Xyz) {
    line_ += texts.name;
    line_ += ' ';
  }
  line_ += numbers[0];
  line_ += ' ';
  line_ += numbers[1];
  line_ += ' ';
  line_ += numbers[2];
  line_ += what;
  line_ += " - ";
  line_ += PointFaultText(fault);
  EndLine();
}

void Report::WriteOmittedPosition(InputKind kind, const OutsideTexts& texts, PointFault fault) {
  WriteOmittedLine(kind, texts, {texts.x, texts.y, texts.z}, "", fault);
}

void Report::WriteOmittedVelocity(InputKind kind, const OutsideTexts& texts) {
  // A velocity has no grid or zone to miss, so its reason is always the domain of the
  // transformation.
  WriteOmittedLine(kind, texts, {texts.vx, texts.vy, texts.vz}, " (hitrosti)",
                   PointFault::OutsideDomain);
}

void Report::WriteBadLines(const std::vector<std::uint64_t>& listed, std::uint64_t count) {
  WriteLineList(KORAVIN_TEXT("Vrstice z neustreznim številom elementov:"), listed, count);
}

void Report::WriteNotNumberLines(const std::vector<std::uint64_t>& listed, std::uint64_t count) {
  WriteLineList(KORAVIN_TEXT("Vrstice s koordinato, ki ni število:"), listed, count);
}

// The list may hold fewer numbers than count, which is the full total; a zero count writes
// nothing, not even the heading.
void Report::WriteLineList(std::string_view heading, const std::vector<std::uint64_t>& listed,
                           std::uint64_t count) {
  if (!file_.IsOpen() || count == 0) return;
  EndLine();
  line_ += heading;
  EndLine();
  for (const std::uint64_t number : listed) {
    line_ += "  ";
    AppendInteger(line_, static_cast<long long>(number));
    line_ += ". vrstica";
    EndLine();
  }
  // Besides choosing the closing line, this test keeps the unsigned subtraction from wrapping.
  // With 100 numbers listed and a count of 103 the line reads "in še 3 vrstice".
  if (count > listed.size()) {
    // "in še 1 vrstica", "in še 2 vrstici", "in še 3 vrstice", "in še 5 vrstic"
    const std::uint64_t rest = count - listed.size();
    line_ += KORAVIN_TEXT("  in še ");
    AppendInteger(line_, static_cast<long long>(rest));
    line_ += " vrstic";
    line_ += CountEnding(CountForm(rest));
    EndLine();
  }
}

void Report::WriteWarnings(const std::vector<std::string>& texts) {
  if (!file_.IsOpen() || texts.empty()) return;
  EndLine();
  line_ += "Opozorila:";
  EndLine();
  for (const std::string& text : texts) {
    // A message's lines are separated by a line feed and may end in blanks.
    std::string_view rest = text;
    bool first = true;
    while (true) {
      // Without a line feed end is npos, and substr then takes all that is left.
      const std::size_t end = rest.find('\n');
      std::string_view part = rest.substr(0, end);
      while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
      // Continuation lines are indented by the width of the dash, so "A.   \nB!   " becomes " -
      // A." and "   B!".
      line_ += first ? " - " : "   ";
      line_ += part;
      EndLine();
      first = false;
      // This must come before the removal: npos + 1 wraps to 0, nothing would be removed and the
      // loop would never end.
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
}

// Closes the report in one of three ways: with points left out, with no points at all, or with the
// usual count. False means no open file or a failed write.
bool Report::WriteSummary(const RunCounters& counters) {
  if (!file_.IsOpen()) return false;
  EndLine();
  // This case comes first and returns, so points copied from outside the domain are not mentioned
  // when any were omitted.
  if (counters.omittedCount > 0) {
    // The points left out are not in the count of the transformed ones.
    const std::uint64_t transformed =
        counters.pointCount - static_cast<std::uint32_t>(counters.omittedCount);
    // pointCount includes the omitted points and must not be smaller than their number, or the
    // subtraction wraps. 8 points with 3 omitted leave 5, "Transformiranih je bilo 5 točk;".
    if (transformed == 0) {
      line_ += KORAVIN_TEXT("Transformirana ni bila nobena točka;");
    } else {
      const CountFormKind form = CountForm(transformed);
      line_ += FormsOf(form).lead;
      AppendInteger(line_, static_cast<long long>(transformed));
      line_ += KORAVIN_TEXT(" točk");
      line_ += CountEnding(form);
      line_ += ';';
    }
    EndLine();
    line_ += KORAVIN_TEXT("število točk, ki jih ni bilo mogoče transformirati (niso zapisane v "
                          "izhodno datoteko): ");
    AppendInteger(line_, counters.omittedCount);
    line_ += '.';
    EndLine();
    return !file_.Failed();
  }
  if (counters.pointCount == 0) {
    // The file ends here, without a line end.
    line_ += KORAVIN_TEXT("Transformirana ni bila nobena točka.");
    // EndLine would add CR LF, so its other steps are done here by hand.
    file_.Write(line_);
    file_.Flush();
    line_.clear();
    return !file_.Failed();
  }
  const CountFormKind pointForm = CountForm(counters.pointCount);
  line_ += FormsOf(pointForm).lead;
  AppendInteger(line_, counters.pointCount);
  line_ += KORAVIN_TEXT(" točk");
  line_ += CountEnding(pointForm);
  // Points outside are part of pointCount and are not subtracted. Their count takes its own word
  // forms: 5 points with 1 outside give "Transformiranih je bilo 5 točk, pri čemer je bila 1
  // točka," and on the next line "ki je zunaj ... zgolj prepisana."
  if (counters.outsideCount > 0) {
    const CountFormKind outsideForm = CountForm(static_cast<std::uint64_t>(counters.outsideCount));
    const SummaryForms forms = FormsOf(outsideForm);
    line_ += KORAVIN_TEXT(", pri čemer ");
    line_ += forms.verbPhrase;
    AppendInteger(line_, counters.outsideCount);
    line_ += KORAVIN_TEXT(" točk");
    line_ += CountEnding(outsideForm);
    line_ += ',';
    EndLine();
    line_ += "ki ";
    line_ += forms.relative;
    line_ += KORAVIN_TEXT(" zunaj definicijskega območja transformacije, zgolj prepisan");
    line_ += forms.participle;
  }
  line_ += '.';
  EndLine();
  return !file_.Failed();
}

// The one place where a line gets its end. Clearing line_ last is what lets the next call start
// afresh; called with line_ empty, it writes a blank line.
void Report::EndLine() {
  line_ += "\r\n";
  file_.Write(line_);
  file_.Flush();
  line_.clear();
}

}  // namespace koravin
