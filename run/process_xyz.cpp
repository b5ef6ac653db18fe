// The XYZ/ASC kind end to end: decimal-mark pre-pass, then one output line per point.
#include <string>
#include <vector>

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
  PointBatch batch;
  std::vector<PointOutcome> outcomes;
  // The points gathered so far, handled together and written in their order.
  const auto writeBatch = [&] {
    context.HandlePoints(batch, false, outcomes);
    for (std::size_t i = 0; i < batch.Size(); ++i) {
      if (outcomes[i] == PointOutcome::Omitted) continue;
      const PointBatch::Words words = batch.WordsOf(i);
      const XyzLine asRead{words.x, words.y, words.z, {}};
      text.clear();
      AppendXyzLine(text, batch.Points()[i], separator, context.Notation(outcomes[i]), &asRead);
      output.Write(text);
    }
    batch.Clear();
  };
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
        context.QueuePoint(batch, line.point, {{}, line.x, line.y, line.z, {}, {}, {}, {}},
                           input.LineNumber(), asc ? std::string_view(scratch) : raw);
        if (batch.Full()) writeBatch();
        break;
    }
    context.ShowCountIfDue(input);
  }
  writeBatch();

  return context.FinishMainPass(input);
}

}  // namespace koravin
