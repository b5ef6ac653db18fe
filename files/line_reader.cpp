// Line reading through one large buffer. A line that does not fit the buffer makes the
// buffer grow, so a line is returned whole up to LongestLine() bytes.
#include "files/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/safe_file.h"

namespace koravin {
namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 20;  // bytes per fread

}  // namespace

LineReader::~LineReader() { Close(); }

bool LineReader::Open(const std::string& path) {
  Close();
  file_ = OpenInputFile(path);  // regular files only: a FIFO or device is never waited on
  if (file_ == nullptr) return false;
  // The reader buffers on its own; stdio's buffer would only add a copy.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  Start();
  const std::optional<FileStamp> stamp = StampOf(file_);
  size_ = stamp ? stamp->size : 0;
  return true;
}

void LineReader::OpenStream(std::FILE* stream) {
  Close();
  file_ = stream;
  ownsFile_ = false;
  keepsRead_ = true;
  Start();
}

void LineReader::Start() {
  if (buffer_.size() < kReadChunk) buffer_.resize(kReadChunk);
  begin_ = end_ = 0;
  eof_ = failed_ = finished_ = lineHadZeroByte_ = lookAheadFull_ = lfFound_ = false;
  lfSearched_ = 0;
  lineNumber_ = 0;
  bufferStart_ = 0;
  size_ = 0;
}

void LineReader::Close() {
  if (file_ != nullptr && ownsFile_) std::fclose(file_);
  if (spillFile_ != nullptr) std::fclose(spillFile_);
  spillFile_ = nullptr;
  file_ = nullptr;
  ownsFile_ = true;
  keepsRead_ = false;
  begin_ = end_ = 0;
  eof_ = false;
  finished_ = true;
}

bool LineReader::Rewind() {
  if (file_ == nullptr) return false;
  if (!ownsFile_) {
    if (spillFile_ != nullptr) return RewindSpill();
    // A stream: what was read is still in the buffer from its first byte on.
    if (!keepsRead_) return false;
    keepsRead_ = false;
    begin_ = 0;
    finished_ = lineHadZeroByte_ = lookAheadFull_ = lfFound_ = false;
    lfSearched_ = 0;
    lineNumber_ = 0;
    return !failed_;
  }
  std::clearerr(file_);
  if (std::fseek(file_, 0, SEEK_SET) != 0) {
    failed_ = true;
    return false;
  }
  begin_ = end_ = 0;
  eof_ = failed_ = finished_ = lineHadZeroByte_ = lfFound_ = false;
  lfSearched_ = 0;
  lineNumber_ = 0;
  bufferStart_ = 0;
  return true;
}

// Goes on into a temporary file: what the buffer kept, then every byte read after it.
bool LineReader::StartSpill() {
  if (!spill_ || spillFile_ != nullptr || bufferStart_ != 0) return false;
  spillFile_ = std::tmpfile();
  if (spillFile_ == nullptr) return false;
  if (std::fwrite(buffer_.data(), 1, end_, spillFile_) != end_) {
    std::fclose(spillFile_);
    spillFile_ = nullptr;
    return false;
  }
  keepsRead_ = false;  // from here on the buffer moves on as in a file's reading
  return true;
}

// The rest of the stream into the temporary file, which the reader then reads from its
// start as its own file.
bool LineReader::RewindSpill() {
  begin_ = end_;
  while (!eof_) {
    Fill();
    begin_ = end_;
  }
  if (failed_ || lookAheadFull_ || std::fflush(spillFile_) != 0) {
    failed_ = true;
    return false;
  }
  file_ = spillFile_;
  spillFile_ = nullptr;
  ownsFile_ = true;
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return Rewind();
}

// Moves the unread rest to the front, grows the buffer when the rest fills it, and
// reads more. False when nothing more could be read.
bool LineReader::Fill() {
  if (eof_) return false;
  if (begin_ > 0 && !keepsRead_) {
    const std::size_t rest = end_ - begin_;
    if (rest > 0) std::memmove(buffer_.data(), buffer_.data() + begin_, rest);
    bufferStart_ += begin_;
    lfSearched_ -= begin_;
    begin_ = 0;
    end_ = rest;
  }
  // A stream that keeps what it reads grows no further than its look-ahead, and no buffer
  // further than the longest line with one read behind it: a line of the limit and its end
  // fit, and the memory stays near twice the longest line while the buffer grows.
  if (buffer_.size() - end_ < kReadChunk / 2 && !(keepsRead_ && buffer_.size() >= lookAhead_)) {
    const std::size_t most = longestLine_ + kReadChunk;
    const std::size_t grown = buffer_.size() < most / 2 ? buffer_.size() * 2 : most;
    if (grown > buffer_.size()) buffer_.resize(grown);
  }
  if (!ownsFile_) return FillFromStream();
  const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  end_ += got;
  if (got == 0) {
    eof_ = true;
    if (std::ferror(file_) != 0) failed_ = true;
    return false;
  }
  return true;
}

// A stream is read as its bytes come (fread would wait for a whole buffer); a signal that
// cuts the wait short is a failed read only when the run is to end.
bool LineReader::FillFromStream() {
  while (true) {
    if (interrupted_ && interrupted_()) break;
    std::size_t room = buffer_.size() - end_;
    if (keepsRead_) room = std::min(room, lookAhead_ - end_);
    const std::ptrdiff_t got = ReadAvailable(file_, buffer_.data() + end_, room);
    if (got > 0) {
      if (spillFile_ != nullptr &&
          std::fwrite(buffer_.data() + end_, 1, static_cast<std::size_t>(got), spillFile_) !=
              static_cast<std::size_t>(got)) {
        lookAheadFull_ = true;  // the temporary file's disk is full: keep no more
        break;
      }
      end_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      eof_ = true;
      return false;
    }
    if (errno != EINTR) break;
  }
  eof_ = true;
  failed_ = true;
  return false;
}

bool LineReader::ReadLine(std::string_view& line) {
  if (file_ == nullptr || finished_) return false;
  std::size_t searched = begin_;  // [begin_, searched) holds neither CR nor LF
  while (true) {
    // The next LF is looked for once per buffer's worth, not once per line: in a file of
    // CR line ends it may stand far ahead, or nowhere.
    if (!lfFound_) {
      const std::size_t from = std::max(lfSearched_, searched);
      const void* lf = std::memchr(buffer_.data() + from, '\n', end_ - from);
      lfFound_ = lf != nullptr;
      lfSearched_ = lfFound_ ? static_cast<const char*>(lf) - buffer_.data() : end_;
    }
    const std::size_t stop = lfFound_ ? lfSearched_ : end_;
    const void* cr = std::memchr(buffer_.data() + searched, '\r', stop - searched);
    if (cr != nullptr) {
      const std::size_t at = static_cast<const char*>(cr) - buffer_.data();
      // Whether an LF follows is known once the next byte is read, or at the end.
      if (at + 1 < end_ || eof_) {
        line = std::string_view(buffer_.data() + begin_, at - begin_);
        begin_ = at + 1;
        lastLineEnd_ = LineEnd::Cr;
        if (begin_ < end_ && buffer_[begin_] == '\n') {  // CR LF
          ++begin_;
          lastLineEnd_ = LineEnd::CrLf;
        }
        if (lfFound_ && lfSearched_ < begin_) lfFound_ = false;
        if (!lfFound_) lfSearched_ = std::max(lfSearched_, begin_);
        break;
      }
      searched = at;
    } else if (lfFound_) {
      line = std::string_view(buffer_.data() + begin_, lfSearched_ - begin_);
      begin_ = lfSearched_ + 1;
      lastLineEnd_ = LineEnd::Lf;
      lfFound_ = false;
      lfSearched_ = begin_;
      break;
    } else {
      searched = end_;
    }
    const std::size_t searchedFromBegin = searched - begin_;
    if (searchedFromBegin > longestLine_) {
      // A file of one endless line (binary data, a wrong encoding) would otherwise take
      // all memory; the caller reports a failed read, and may ask whether the line held a
      // zero byte (an endless run of them is no text at all).
      lineHadZeroByte_ = std::memchr(buffer_.data() + begin_, '\0', searchedFromBegin) != nullptr;
      failed_ = true;
      finished_ = true;
      return false;
    }
    // The buffer of a stream that keeps what it reads grows no further than one read
    // beyond the longest line: the look-ahead ends there too.
    if (keepsRead_ && end_ >= std::min(lookAhead_, longestLine_ + kReadChunk) && !StartSpill()) {
      // A check pass reads no further; the line is read again after Rewind.
      lookAheadFull_ = true;
      return false;
    }
    const bool more = Fill();
    searched = begin_ + searchedFromBegin;  // the rest may have moved to the front
    if (!more) {
      if (failed_) {
        finished_ = true;
        return false;
      }
      if (searched < end_) continue;  // a CR at the very end: the line ends there
      // The last line, without a line end; after a final line end it is the empty line.
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      lastLineEnd_ = LineEnd::None;
      finished_ = true;
      break;
    }
  }
  if (line.size() > longestLine_) {
    lineHadZeroByte_ = std::memchr(line.data(), '\0', line.size()) != nullptr;
    failed_ = true;
    finished_ = true;
    return false;
  }
  const void* zero = std::memchr(line.data(), '\0', line.size());
  lineHadZeroByte_ = zero != nullptr;
  if (zero != nullptr) line = line.substr(0, static_cast<const char*>(zero) - line.data());
  ++lineNumber_;
  return true;
}

}  // namespace koravin
