/*
 * Turns bytes into lines for the console, from a stream or a file descriptor. For the descriptor,
 * next() hands out buffered lines first and polls for more input only when none is complete. A
 * pipe of the reader's own is polled beside the input, so that stop(), which sets a flag and
 * writes one byte, can end a wait from another thread.
 */
#include "app/line_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <istream>

namespace app {

LineReader::Read StreamLineReader::next(std::string& line) {
  return std::getline(in_, line) ? Read::Line : Read::End;
}

FdLineReader::FdLineReader(int fd, int idleMilliseconds) : fd_(fd), idle_ms_(idleMilliseconds) {
  if (pipe(wake_) == 0) {
    fcntl(wake_[0], F_SETFD, FD_CLOEXEC);
    fcntl(wake_[1], F_SETFD, FD_CLOEXEC);
  } else {
    // Without the pipe the reader still works, but stop() is only noticed when the current poll
    // returns.
    wake_[0] = wake_[1] = -1;
  }
}

FdLineReader::~FdLineReader() {
  if (wake_[0] >= 0) close(wake_[0]);
  if (wake_[1] >= 0) close(wake_[1]);
}

void FdLineReader::stop() {
  stopped_ = true;
  if (wake_[1] >= 0) {
    char c = 1;
    ssize_t ignored = write(wake_[1], &c, 1);
    (void)ignored;
  }
}

bool FdLineReader::takeLine(std::string& line) {
  size_t end = buffer_.find('\n');
  if (end == std::string::npos) return false;
  line = buffer_.substr(0, end);
  buffer_.erase(0, end + 1);
  // Input with CRLF ends gives the same lines: "ab\r\n" yields "ab".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

LineReader::Read FdLineReader::next(std::string& line) {
  for (;;) {
    if (stopped_) return Read::End;
    if (takeLine(line)) return Read::Line;
    if (eof_) {
      if (buffer_.empty()) return Read::End;
      line.swap(buffer_);  // a last line without its end
      buffer_.clear();
      return Read::Line;
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // The idle time starts again with each poll, so part of a line arriving puts Idle off.
    int ready = poll(fds, wake_[0] >= 0 ? 2 : 1, idle_ms_);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Read::End;
    }
    if (ready == 0) return Read::Idle;
    // The byte is left in the pipe, since a stopped reader does not start again.
    if (fds[1].revents != 0 && wake_[0] >= 0) return Read::End;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      if (fds[0].revents & POLLNVAL) return Read::End;
      char chunk[4096];
      ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        eof_ = true;
      } else {
        buffer_.append(chunk, static_cast<size_t>(n));
      }
    }
  }
}

}  // namespace app
