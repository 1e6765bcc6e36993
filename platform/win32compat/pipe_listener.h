#pragma once

// The server end of win32compat's named pipes, for the devstack's tunnel-service simulator and for
// tests: a listening Unix-domain SOCK_SEQPACKET socket at the path the client end opens.
// Non-Windows only.

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

namespace platform::win32compat {

// The socket path of a pipe, "\\.\pipe\NAME" or a bare NAME (UTF-8; names compare
// case-insensitively, as on Windows). Empty when the name is not a pipe name or the path is too
// long for a socket address.
std::string pipeSocketPath(std::string_view pipeName);

// The per-user folder of pipes and mutexes (see win32compat_pipe_directory).
std::string pipeDirectory();

// Creates the pipe folder with mode 0700, or tightens it to 0700 when it exists and is the user's
// own directory. Answers an error text, empty on success.
std::string ensurePipeDirectory();

// The length of the next message on a connected pipe socket (non-blocking), left in place: > 0;
// 0 once the peer has closed and nothing is left (or for an empty message); -1 with errno set
// (EAGAIN: nothing yet). The kernel can report the peer's close a moment before a message the
// peer sent just before closing becomes readable, so a close is looked at twice.
ssize_t peekMessageLength(int fd);

class PipeListener final {
 public:
  // Binds a socket at the pipe's path (a stale socket file there is replaced). Listening starts
  // with startListening, so a caller can change its identity in between (the peer credentials
  // of the connections are the ones at listen time). nullptr with *error set on failure.
  static std::unique_ptr<PipeListener> bind(std::string_view pipeName, std::string* error);
  // bind followed by startListening.
  static std::unique_ptr<PipeListener> listen(std::string_view pipeName, int backlog, std::string* error);

  ~PipeListener();  // closes the socket and removes its file
  PipeListener(const PipeListener&) = delete;
  PipeListener& operator=(const PipeListener&) = delete;

  bool startListening(int backlog);
  // Waits up to timeoutMs (-1: forever) for a connection; the connected socket (non-blocking,
  // close-on-exec, owned by the caller) or -1 on time-out or error.
  int accept(int timeoutMs);
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  PipeListener(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

}  // namespace platform::win32compat
