// The XYZ/ASC kind end to end: decimal-mark pre-pass, then one output line per point.
#include <string>

#include "files/line_reader.h"
#include "files/xyz_format.h"
#include "run/run_context.h"

namespace koravin {

KindEnd ProcessXyzFile(RunContext& context) {
  Session& session = context.session;
  const RunSettings& settings = session.settings;

  context.ShowCheckingStatus();
  LineReader input;
  if (!context.OpenInput(input)) return KindEnd::Refused;

  if (!context.FormFileNames()) return KindEnd::Stopped;
  const bool asc = IsAscPath(settings.inputPath);
  const char separator = XyzSeparator(settings.inputPath);
  session.separator = separator;  // lasts after the run, shared with the CSV kind

  context.ShowCheckingStatus();
  DecimalMarkWords words;
  words.minWords = 3;
  words.xWord = 1;
  words.yWord = 2;
  words.semicolonsSeparate = asc;
  context.decimalMark = DetectDecimalMark(
      input, words, [&context, &input] { context.ShowCheckingStatus(input); });
  const bool prePassFailed = input.Failed();
  context.EndCheckPass(input);
  if (prePassFailed) return context.ReadFailure();
  context.ShowCheckingStatus();

  if (!context.StartMainPass(input)) return context.StopEnd();
  OutputFile& output = context.output;

  std::string scratch;  // the .asc line with its semicolons turned into blanks
  std::string text;     // one output line, reused
  XyzLine line;
  OutsideTexts outside;
  std::string_view raw;
  while (context.KeepGoing() && input.ReadLine(raw)) {
    switch (ReadXyzLine(raw, asc, scratch, line)) {
      case XyzLineSort::Empty:
        // A line that begins with a zero byte has no text, yet it is no empty line.
        if (input.LineHadZeroByte()) context.NoteBadLine(input.LineNumber());
        break;
      case XyzLineSort::Bad:
        context.NoteBadLine(input.LineNumber());
        break;
      case XyzLineSort::Point:
        if (!context.PositionWordsAreNumbers(line.x, line.y, line.z, input.LineNumber())) break;
        outside.x = line.x;
        outside.y = line.y;
        outside.z = line.z;
        outside.lineNumber = input.LineNumber();
        if (const PointOutcome outcome = context.HandlePoint(line.point, false, outside);
            outcome != PointOutcome::Omitted) {
          text.clear();
          AppendXyzLine(text, line.point, separator, context.Notation(outcome), &line);
          output.Write(text);
        }
        break;
    }
    context.ShowCountIfDue(input);
  }

  return context.FinishMainPass(input);
}

}  // namespace koravin
