// Line reading of input files: CR LF, LF and a lone CR (old Mac editors, some loggers) each
// end a line; the last line needs no line end (a file ending with one, and an empty file,
// yield a final empty line); a line is read whole up to a limit far beyond any coordinate
// file (a longer one is a failed read, not an exhausted memory); a zero byte ends the text
// of its line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace koravin {

class LineReader {
 public:
  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  // False if the file cannot be opened for reading or is not a regular file.
  bool Open(const std::string& path);
  // Reads a stream the reader does not own (standard input), which cannot be read twice:
  // every byte read is kept in memory until the first Rewind, which goes back to the
  // first line and stops keeping. So a check pass over the first lines and the main pass
  // read the stream once; only what the check pass needed stays in memory, and never more
  // than LookAhead() bytes: a line that would need more is not returned before Rewind
  // (ReadLine false, LookAheadFull true, not Failed), and the check pass decides from
  // what it has read.
  void OpenStream(std::FILE* stream);
  // For a stream: asked before every read of more of it and when a signal cut a read
  // short; true ends the reading as a failed read (the run then asks why).
  void SetInterruption(std::function<bool()> interrupted) { interrupted_ = std::move(interrupted); }
  bool IsOpen() const { return file_ != nullptr; }
  void Close();  // a stream is left open for its owner
  // Back to the first line of the same file; a stream only once, as above.
  bool Rewind();

  // The next line without its line end; valid until the next call. False at the end.
  bool ReadLine(std::string_view& line);
  // Lines read since Open or Rewind (the number of the last line returned, from 1).
  std::uint64_t LineNumber() const { return lineNumber_; }
  // Bytes of the lines returned since Open or Rewind, their line ends included.
  std::uint64_t BytesRead() const { return bufferStart_ + begin_; }
  // The size of the file when it was opened; 0 for a stream (a pipe has none).
  std::uint64_t Size() const { return size_; }
  // True when a read failed (as opposed to reaching the end of the file), a line longer
  // than LongestLine() included.
  bool Failed() const { return failed_; }
  // How the last line returned ended: CR LF, LF, a lone CR, or none (the file's last line).
  enum class LineEnd { None, CrLf, Lf, Cr };
  LineEnd LastLineEnd() const { return lastLineEnd_; }
  // True when the last line returned held a zero byte (its text ends before it); after a
  // line longer than LongestLine(), when that line's bytes held one.
  bool LineHadZeroByte() const { return lineHadZeroByte_; }
  // True when a stream's reading before Rewind stopped at LookAhead() (or at the longest
  // line and one read more, where that is less), or when its spill (below) failed.
  bool LookAheadFull() const { return lookAheadFull_; }
  // A stream that must be read twice whole (a SINEX file): when what it keeps reaches
  // LookAhead(), everything read goes on into an unnamed temporary file instead of
  // stopping, and the first Rewind reads the whole stream again from there (the rest of
  // the stream first copied to it). A temporary file that cannot be made or written ends
  // the reading as LookAheadFull().
  void SetSpill(bool spill) { spill_ = spill; }

  // The most a stream keeps before its Rewind: 4 MiB by default.
  static constexpr std::size_t kDefaultLookAhead = std::size_t{4} << 20;
  std::size_t LookAhead() const { return lookAhead_; }
  void SetLookAhead(std::size_t bytes) { lookAhead_ = bytes; }
  // The bytes the reader holds in memory (its buffer).
  std::size_t HeldBytes() const { return buffer_.size(); }

  // Reading fails at a line of more than this many bytes (its end not counted): 64 MiB by
  // default. The buffer grows to the limit and one read of 1 MiB at most.
  static constexpr std::size_t kDefaultLongestLine = std::size_t{64} << 20;
  std::size_t LongestLine() const { return longestLine_; }
  void SetLongestLine(std::size_t bytes) { longestLine_ = bytes; }

 private:
  void Start();  // buffer ready, position at the first line
  bool Fill();
  bool FillFromStream();
  bool StartSpill();
  bool RewindSpill();

  std::FILE* file_ = nullptr;
  bool ownsFile_ = true;
  bool keepsRead_ = false;  // a stream before its first Rewind: nothing read is dropped
  bool lineHadZeroByte_ = false;
  LineEnd lastLineEnd_ = LineEnd::None;
  bool lookAheadFull_ = false;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  bool finished_ = false;
  // Where the next LF stands (lfFound_), or how far the buffer is known to hold none.
  bool lfFound_ = false;
  std::size_t lfSearched_ = 0;
  std::uint64_t lineNumber_ = 0;
  std::uint64_t bufferStart_ = 0;  // the offset in the file of buffer_[0]
  std::uint64_t size_ = 0;
  std::size_t longestLine_ = kDefaultLongestLine;
  std::size_t lookAhead_ = kDefaultLookAhead;
  bool spill_ = false;
  std::FILE* spillFile_ = nullptr;  // a stream's bytes so far, once they outgrow LookAhead()
  std::function<bool()> interrupted_;
};

}  // namespace koravin
