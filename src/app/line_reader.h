// Where the console's commands come from: a stream (tests), or a file
// descriptor such as standard input that can be stopped from another thread
// (Ctrl-C) and that reports idle moments while no line is waiting.
#pragma once

#include <atomic>
#include <iosfwd>
#include <string>

namespace app {

class LineReader {
 public:
  enum class Read { Line, Idle, End };
  virtual ~LineReader() = default;
  // The next line without its end; Idle when none came in a short while.
  virtual Read next(std::string& line) = 0;
};

class StreamLineReader : public LineReader {
 public:
  explicit StreamLineReader(std::istream& in) : in_(in) {}
  Read next(std::string& line) override;

 private:
  std::istream& in_;
};

class FdLineReader : public LineReader {
 public:
  // Idle after idleMilliseconds without a full line.
  explicit FdLineReader(int fd, int idleMilliseconds = 100);
  ~FdLineReader() override;
  FdLineReader(const FdLineReader&) = delete;
  FdLineReader& operator=(const FdLineReader&) = delete;

  Read next(std::string& line) override;
  // From any thread: the reader ends now, also while it waits.
  void stop();

 private:
  bool takeLine(std::string& line);

  int fd_;
  int idle_ms_;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stopped_{false};
  bool eof_ = false;
  std::string buffer_;
};

}  // namespace app
