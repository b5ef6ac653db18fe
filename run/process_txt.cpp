// The run for a TXT or PRN input: the single-byte check, the decimal-mark pass, the
// report header, then line by line the point rule of the run and the output line.
#include <string>
#include <string_view>
#include <vector>

#include "files/line_reader.h"
#include "files/number_text.h"
#include "files/output_file.h"
#include "files/txt_format.h"
#include "run/run_context.h"

namespace koravin {
namespace {

void ShowNotSingleByte(RunContext& context) {
  context.ShowError("Datoteka " + context.session.settings.inputName +
                    " ne ustreza izbranemu formatu!   \nMorda je uporabljen zapis Unicode.");
}

// A stream's line with a zero byte: what came before it goes out, as a pipe's lines do; the
// run stops there instead, and a report it was given is not put in place.
KindEnd StopAtZeroByte(RunContext& context, LineReader& input) {
  context.output.Flush();
  context.DiscardOutputs();
  ShowNotSingleByte(context);
  input.Close();
  return KindEnd::Stopped;
}

}  // namespace

KindEnd ProcessTxtFile(RunContext& context) {
  const RunSettings& settings = context.session.settings;
  const bool velocitiesFromFile = settings.velocitySource == VelocitySource::FromFile;

  context.ShowCheckingStatus();
  LineReader input;
  if (!context.OpenInput(input)) return KindEnd::Refused;
  // A stream is read once: its zero bytes are looked for line by line in the main pass.
  const bool stream = context.io.IsStream();
  if (!stream) {
    input.Close();
    // UTF-16 and other multi-byte encodings hold zero bytes; such a file is refused before
    // anything is written.
    switch (CheckSingleByteText(settings.inputPath)) {
      case SingleByteCheck::SingleByte:
        break;
      case SingleByteCheck::HasZeroByte:
        ShowNotSingleByte(context);
        context.ResetFileChoice();
        return KindEnd::Refused;
      case SingleByteCheck::Unreadable:
        context.ShowCannotRead(settings.inputName);
        context.ResetFileChoice();
        return KindEnd::Refused;
    }
  }

  if (!context.FormFileNames()) return KindEnd::Stopped;
  context.ShowCheckingStatus();
  if (!stream && !input.Open(settings.inputPath)) {
    context.ShowCannotRead(settings.inputName);
    return KindEnd::Stopped;
  }
  context.decimalMark = DecimalMark::Undecided;
  const DecimalMark mark =
      DetectDecimalMark(input, kTxtDecimalMarkWords,
                        [&context, &input] { context.ShowCheckingStatus(input); });
  if (input.Failed()) {
    input.Close();
    return context.ReadFailure();
  }
  context.EndCheckPass(input);
  context.decimalMark = mark;
  context.ShowCheckingStatus();

  if (!context.StartMainPass(input)) return context.StopEnd();
  OutputFile& output = context.output;

  TxtLineReader reader(velocitiesFromFile);
  std::string outputLine;
  PointBatch batch;
  std::vector<PointOutcome> outcomes;
  // The points gathered so far, handled together and written in their order.
  const auto writeBatch = [&] {
    context.HandlePoints(batch, true, outcomes);
    for (std::size_t i = 0; i < batch.Size(); ++i) {
      if (outcomes[i] == PointOutcome::Omitted) continue;
      const PointBatch::Words words = batch.WordsOf(i);
      TxtLine asRead;
      asRead.kind = TxtLineKind::Point;
      PointBatch::CopyNumberWords(words, asRead);
      asRead.attributes = words.rest;
      StartOutputLine(outputLine, batch.LineSize(i));
      FormatTxtPointLine(outputLine, asRead, batch.Points()[i], velocitiesFromFile,
                         context.Notation(outcomes[i]));
      outputLine.append("\r\n");
      output.Write(outputLine);
    }
    batch.Clear();
  };
  std::string_view text;
  while (context.KeepGoing() && input.ReadLine(text)) {
    if (stream && input.LineHadZeroByte()) {
      writeBatch();  // the lines before it go out
      return StopAtZeroByte(context, input);
    }
    const TxtLine& line = reader.Read(text);
    if (line.kind == TxtLineKind::Bad) {
      context.NoteBadLine(input.LineNumber());
    } else if (line.kind == TxtLineKind::Point &&
               context.PositionWordsAreNumbers(line.x, line.y, line.z, input.LineNumber())) {
      context.QueuePoint(batch, line.point,
                         {line.name, line.x, line.y, line.z, line.vx, line.vy, line.vz,
                          line.attributes},
                         input.LineNumber(), text);
      if (batch.Full()) writeBatch();
    }
    context.ShowCountIfDue(input);
  }
  writeBatch();
  // A line too long to read that held zero bytes (an endless device of them) is no text
  // either: the same message rather than a failed read.
  if (stream && input.Failed() && input.LineHadZeroByte() && !context.host.Interrupted()) {
    return StopAtZeroByte(context, input);
  }

  return context.FinishMainPass(input);
}

}  // namespace koravin
