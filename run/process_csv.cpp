// The run for a CSV input: the format pass (separator and decimal mark), the report
// header, then line by line the point rule of the run and the output line.
#include <string>
#include <string_view>
#include <vector>

#include "files/csv_format.h"
#include "files/line_reader.h"
#include "files/output_file.h"
#include "run/run_context.h"

namespace koravin {

KindEnd ProcessCsvFile(RunContext& context) {
  Session& session = context.session;
  const RunSettings& settings = session.settings;
  const bool velocitiesFromFile = settings.velocitySource == VelocitySource::FromFile;

  context.ShowCheckingStatus();
  LineReader input;
  if (!context.OpenInput(input)) return KindEnd::Refused;
  if (!context.FormFileNames()) return KindEnd::Stopped;
  context.ShowCheckingStatus();

  context.decimalMark = DecimalMark::Undecided;
  const CsvFormat format =
      DetectCsvFormat(input, [&context, &input] { context.ShowCheckingStatus(input); });
  if (input.Failed()) {
    input.Close();
    return context.ReadFailure();
  }
  context.EndCheckPass(input);
  // Kept for the session like the dialog keeps it; no later run reads it back.
  if (format.separator != kCsvNoSeparator) session.separator = format.separator;
  context.decimalMark = format.mark;
  context.ShowCheckingStatus();

  if (!context.StartMainPass(input)) return context.StopEnd();
  OutputFile& output = context.output;

  CsvLineReader reader(format.separator, velocitiesFromFile);
  std::string outputLine;
  PointBatch batch;
  std::vector<PointOutcome> outcomes;
  // The points gathered so far, handled together and written in their order.
  const auto writeBatch = [&] {
    context.HandlePoints(batch, true, outcomes);
    for (std::size_t i = 0; i < batch.Size(); ++i) {
      if (outcomes[i] == PointOutcome::Omitted) continue;
      const PointBatch::Words words = batch.WordsOf(i);
      CsvLine asRead;
      asRead.kind = CsvLineKind::Point;
      PointBatch::CopyNumberWords(words, asRead);
      asRead.rest = words.rest;
      StartOutputLine(outputLine, batch.LineSize(i));
      FormatCsvPointLine(outputLine, asRead, batch.Points()[i], format.separator,
                         velocitiesFromFile, context.Notation(outcomes[i]));
      outputLine.append("\r\n");
      output.Write(outputLine);
    }
    batch.Clear();
  };
  std::string_view text;
  while (context.KeepGoing() && input.ReadLine(text)) {
    const CsvLine& line = reader.Read(text, input.LineNumber());
    switch (line.kind) {
      case CsvLineKind::Empty:
        break;
      case CsvLineKind::Bad:
        context.NoteBadLine(input.LineNumber());
        break;
      case CsvLineKind::Header:
        writeBatch();  // (only line 1 is a header: none are waiting)
        StartOutputLine(outputLine, text.size());
        FormatCsvHeaderLine(outputLine, line, format.separator, velocitiesFromFile,
                            PositionTitles(context.OutputForm()));
        outputLine.append("\r\n");
        output.Write(outputLine);
        break;
      case CsvLineKind::Point:
        if (!context.PositionWordsAreNumbers(line.x, line.y, line.z, input.LineNumber())) break;
        context.QueuePoint(batch, line.point,
                           {line.name, line.x, line.y, line.z, line.vx, line.vy, line.vz,
                            line.rest},
                           input.LineNumber(), reader.Text());
        if (batch.Full()) writeBatch();
        break;
    }
    context.ShowCountIfDue(input);
  }
  writeBatch();

  return context.FinishMainPass(input);
}

}  // namespace koravin
