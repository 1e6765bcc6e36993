/*
 * Maps a set of Win32 calls for pipes, events, mutexes, registered messages and windows onto
 * Linux. A handle is a number in one table that leads to a shared object: a pipe is a
 * SOCK_SEQPACKET Unix socket, a mutex an flock on a file, an event plain memory. No background
 * thread exists: overlapped operations move on inside the calls that start them, wait for them,
 * ask for their result, cancel them or close the handle. Failures set a per-thread error code.
 * Where both are needed, a pipe's lock is taken before an event's lock.
 */
#include "platform/win32compat/win32compat.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32compat/pipe_listener.h"
#include "platform/win32compat/win32compat_internal.h"

namespace {

using platform::win32compat::detail::wideToUtf8;

// One value per thread, so a failure in one thread cannot hide the code another is about to read.
thread_local DWORD tLastError = ERROR_SUCCESS;

BOOL fail(DWORD error) {
  tLastError = error;
  return FALSE;
}

// ECONNREFUSED means a socket file without a listener, which counts as a missing pipe just like
// ENOENT. EAGAIN is what connect gives when the server's queue is full.
DWORD errorFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ECONNREFUSED:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case EAGAIN:
      return ERROR_PIPE_BUSY;
    case EPIPE:
      return ERROR_NO_DATA;
    case ECONNRESET:
    case ENOTCONN:
      return ERROR_BROKEN_PIPE;
    case ENOMEM:
    case ENOBUFS:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

// ---- kernel objects behind handles ----

struct Object {
  virtual ~Object() = default;
};

struct Event;

// One overlapped read or write on a pipe.
struct PendingOp {
  bool isRead = true;
  // Caller's memory, kept as plain pointers: buffer and overlapped must stay valid until the
  // operation has finished or was aborted.
  void* buffer = nullptr;
  DWORD size = 0;
  OVERLAPPED* overlapped = nullptr;
  // Shared, so the event outlives its own handle while the operation runs; null when the caller
  // gave no valid event handle.
  std::shared_ptr<Event> event;
};

// lock guards readMode, leftover and the pending slots, one for each direction; fd and overlapped
// stay fixed after construction. The descriptor is closed in the destructor, so a call still
// running in another thread keeps a valid one after CloseHandle.
struct Pipe final : Object {
  explicit Pipe(int socket, bool isOverlapped) : fd(socket), overlapped(isOverlapped) {}
  ~Pipe() override {
    if (fd >= 0) ::close(fd);
  }
  std::mutex lock;
  int fd;
  bool overlapped;
  DWORD readMode = PIPE_READMODE_BYTE;
  std::vector<unsigned char> leftover;  // rest of a message longer than the last read's buffer
  std::unique_ptr<PendingOp> pendingRead;
  std::unique_ptr<PendingOp> pendingWrite;
};

struct Event final : Object {
  std::mutex lock;
  bool manualReset = true;
  bool signaled = false;
  // Weak, because the pipe already owns the event through its pending operation; a shared pointer
  // would close a cycle.
  std::weak_ptr<Pipe> pipe;  // set while an overlapped operation of that pipe signals this event
};

// Stands for the existence of a named mutex and not for its ownership: the shared lock on the file
// lasts as long as this object.
struct Mutex final : Object {
  explicit Mutex(int file) : fd(file) {}
  ~Mutex() override {
    if (fd >= 0) ::close(fd);  // also drops the lock
  }
  int fd;
};

// Handles are never reused, so a stale handle cannot reach a newer object.
class HandleTable {
 public:
  // Values run 0x1000, 0x1004, 0x1008 and so on, so no handle is null.
  HANDLE add(std::shared_ptr<Object> object) {
    std::lock_guard guard(mutex_);
    const uintptr_t value = next_;
    next_ += 4;
    objects_.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
  }
  // The returned pointer keeps the object alive even if another thread closes the handle
  // meanwhile.
  std::shared_ptr<Object> get(HANDLE handle) {
    std::lock_guard guard(mutex_);
    auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
    return it == objects_.end() ? nullptr : it->second;
  }
  // Removes the entry and hands the object out, so a destructor that closes a descriptor runs
  // after the table lock is released.
  std::shared_ptr<Object> take(HANDLE handle) {
    std::lock_guard guard(mutex_);
    auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
    if (it == objects_.end()) return nullptr;
    auto object = std::move(it->second);
    objects_.erase(it);
    return object;
  }

 private:
  std::mutex mutex_;
  uintptr_t next_ = 0x1000;
  std::map<uintptr_t, std::shared_ptr<Object>> objects_;
};

HandleTable& handles() {
  static HandleTable* table = new HandleTable;  // lives until exit, also for late CloseHandle calls
  return *table;
}

// A handle of another kind gives null just like an unknown one, so an event passed to ReadFile
// ends in ERROR_INVALID_HANDLE.
template <typename T>
std::shared_ptr<T> lookup(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(handles().get(handle));
}

// Also cuts the link to the pipe: the operation is over, and a later wait has nothing to drive
// there.
void signal(const std::shared_ptr<Event>& event) {
  if (!event) return;
  std::lock_guard guard(event->lock);
  event->signaled = true;
  event->pipe.reset();
}

// ---- pipe I/O ----

enum class IoState { Done, WouldBlock };

struct IoOutcome {
  IoState state = IoState::Done;
  DWORD error = ERROR_SUCCESS;
  DWORD bytes = 0;
};

// One non-blocking attempt to read a message. Caller holds pipe.lock.
IoOutcome tryRead(Pipe& pipe, void* buffer, DWORD size) {
  IoOutcome out;
  auto* dest = static_cast<unsigned char*>(buffer);
  // Kept bytes go first, otherwise the end of one message would come after the start of the next.
  // With 36 kept bytes and a buffer of 16, the call gives 16 and keeps 20, with ERROR_MORE_DATA in
  // message mode.
  if (!pipe.leftover.empty()) {
    const size_t n = std::min<size_t>(size, pipe.leftover.size());
    std::memcpy(dest, pipe.leftover.data(), n);
    pipe.leftover.erase(pipe.leftover.begin(), pipe.leftover.begin() + static_cast<std::ptrdiff_t>(n));
    out.bytes = static_cast<DWORD>(n);
    if (!pipe.leftover.empty() && pipe.readMode == PIPE_READMODE_MESSAGE) out.error = ERROR_MORE_DATA;
    return out;
  }
  const ssize_t length = platform::win32compat::peekMessageLength(pipe.fd);
  if (length < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      out.state = IoState::WouldBlock;
      return out;
    }
    out.error = errorFromErrno(errno);
    return out;
  }
  if (length == 0) {
    // A zero-length message and the peer's close look the same here; both end the exchange.
    (void)::recv(pipe.fd, nullptr, 0, MSG_DONTWAIT);
    out.error = ERROR_BROKEN_PIPE;
    return out;
  }
  if (static_cast<size_t>(length) <= size) {
    const ssize_t got = ::recv(pipe.fd, dest, static_cast<size_t>(length), MSG_DONTWAIT);
    if (got < 0) {
      out.error = errorFromErrno(errno);
      return out;
    }
    out.bytes = static_cast<DWORD>(got);
    return out;
  }
  // A recv with too small a buffer would drop the rest of a SOCK_SEQPACKET message, so the whole
  // is fetched first and split here. For 65536 bytes and a buffer of 65535, one byte goes to
  // leftover.
  std::vector<unsigned char> whole(static_cast<size_t>(length));
  const ssize_t got = ::recv(pipe.fd, whole.data(), whole.size(), MSG_DONTWAIT);
  if (got < 0) {
    out.error = errorFromErrno(errno);
    return out;
  }
  whole.resize(static_cast<size_t>(got));
  const size_t n = std::min<size_t>(size, whole.size());
  // A read of size 0 may come with a null buffer, so nothing is copied then.
  if (n > 0) std::memcpy(dest, whole.data(), n);
  pipe.leftover.assign(whole.begin() + static_cast<std::ptrdiff_t>(n), whole.end());
  out.bytes = static_cast<DWORD>(n);
  if (!pipe.leftover.empty() && pipe.readMode == PIPE_READMODE_MESSAGE) out.error = ERROR_MORE_DATA;
  return out;
}

IoOutcome tryWrite(Pipe& pipe, const void* buffer, DWORD size) {
  IoOutcome out;
  // One send makes one message. MSG_NOSIGNAL turns a closed peer into EPIPE instead of a SIGPIPE
  // that would end the process.
  const ssize_t sent = ::send(pipe.fd, buffer, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      out.state = IoState::WouldBlock;
      return out;
    }
    out.error = errno == EMSGSIZE ? ERROR_INVALID_PARAMETER : errorFromErrno(errno);
    return out;
  }
  out.bytes = static_cast<DWORD>(sent);
  return out;
}

IoOutcome tryIo(Pipe& pipe, bool isRead, void* buffer, DWORD size) {
  return isRead ? tryRead(pipe, buffer, size) : tryWrite(pipe, buffer, size);
}

// Waits until the socket is ready for the operation or the time runs out (-1: forever).
// Answers false on time-out.
bool waitReady(int fd, bool isRead, int timeoutMs) {
  pollfd p{fd, static_cast<short>(isRead ? POLLIN : POLLOUT), 0};
  // A fixed end time, so that restarts after EINTR do not lengthen the wait; with -1 it is not
  // used.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int wait = timeoutMs;
    if (timeoutMs >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      wait = static_cast<int>(std::max<int64_t>(0, left.count()));
    }
    const int rc = ::poll(&p, 1, wait);
    if (rc > 0) return true;
    if (rc == 0) return false;
    if (errno != EINTR) return true;  // let the I/O call report the error
  }
}

// Internal holds STATUS_PENDING while an operation runs and a plain error code afterwards;
// GetOverlappedResult reads both fields back.
void finish(OVERLAPPED* overlapped, const IoOutcome& outcome) {
  overlapped->Internal = outcome.error;
  overlapped->InternalHigh = outcome.bytes;
}

// A blocking read or write (non-overlapped handles).
BOOL syncIo(Pipe& pipe, bool isRead, void* buffer, DWORD size, LPDWORD transferred) {
  for (;;) {
    IoOutcome outcome;
    {
      // Held for the attempt but not while waiting below, so another thread can write while this
      // one waits for a message.
      std::lock_guard guard(pipe.lock);
      outcome = tryIo(pipe, isRead, buffer, size);
    }
    if (outcome.state == IoState::Done) {
      if (transferred) *transferred = outcome.bytes;
      if (outcome.error != ERROR_SUCCESS) return fail(outcome.error);
      tLastError = ERROR_SUCCESS;
      return TRUE;
    }
    // Readiness is only a hint: another thread may take the message first, and then the loop tries
    // again.
    waitReady(pipe.fd, isRead, -1);
  }
}

BOOL startOverlapped(const std::shared_ptr<Pipe>& pipe, bool isRead, void* buffer, DWORD size, LPDWORD transferred,
                     OVERLAPPED* overlapped) {
  std::shared_ptr<Event> event = lookup<Event>(overlapped->hEvent);
  // Held to the end, so no other thread can complete or cancel the operation while it is half set
  // up.
  std::lock_guard guard(pipe->lock);
  auto& slot = isRead ? pipe->pendingRead : pipe->pendingWrite;
  if (slot) return fail(ERROR_INVALID_PARAMETER);
  const IoOutcome outcome = tryIo(*pipe, isRead, buffer, size);
  if (outcome.state == IoState::Done) {
    finish(overlapped, outcome);
    signal(event);
    if (transferred) *transferred = outcome.bytes;
    if (outcome.error != ERROR_SUCCESS) return fail(outcome.error);
    tLastError = ERROR_SUCCESS;
    return TRUE;
  }
  overlapped->Internal = STATUS_PENDING;
  overlapped->InternalHigh = 0;
  // The event may still be signaled from an earlier operation; without the reset a wait would
  // return before this one is done. The link tells WaitForSingleObject which pipe to drive.
  if (event) {
    std::lock_guard eventGuard(event->lock);
    event->signaled = false;
    event->pipe = pipe;
  }
  slot = std::make_unique<PendingOp>(PendingOp{isRead, buffer, size, overlapped, event});
  return fail(ERROR_IO_PENDING);
}

// Completes the pending operation when its socket is ready. Caller holds pipe.lock.
bool advance(Pipe& pipe, std::unique_ptr<PendingOp>& slot) {
  if (!slot) return true;
  const IoOutcome outcome = tryIo(pipe, slot->isRead, slot->buffer, slot->size);
  if (outcome.state == IoState::WouldBlock) return false;
  finish(slot->overlapped, outcome);
  signal(slot->event);
  slot.reset();
  return true;
}

// The event is signaled here too, so a later wait on it succeeds and the result shows
// ERROR_OPERATION_ABORTED. The caller holds the pipe's lock.
void abort(std::unique_ptr<PendingOp>& slot) {
  if (!slot) return;
  finish(slot->overlapped, IoOutcome{IoState::Done, ERROR_OPERATION_ABORTED, 0});
  signal(slot->event);
  slot.reset();
}

// The address of the caller's OVERLAPPED names the operation; null means it has finished or was
// never started on this pipe.
std::unique_ptr<PendingOp>* slotFor(Pipe& pipe, const OVERLAPPED* overlapped) {
  if (pipe.pendingRead && pipe.pendingRead->overlapped == overlapped) return &pipe.pendingRead;
  if (pipe.pendingWrite && pipe.pendingWrite->overlapped == overlapped) return &pipe.pendingWrite;
  return nullptr;
}

// Waits for the operation of `overlapped` on `pipe` (-1: forever). Answers false on time-out.
bool awaitOp(Pipe& pipe, const OVERLAPPED* overlapped, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    bool isRead = true;
    {
      std::lock_guard guard(pipe.lock);
      auto* slot = slotFor(pipe, overlapped);
      // No slot: the operation was completed or aborted elsewhere, and the result is already in
      // the OVERLAPPED.
      if (!slot) return true;
      if (advance(pipe, *slot)) return true;
      isRead = (*slot)->isRead;
    }
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      wait = static_cast<int>(left.count());
    }
    // The wait is rounded down to whole milliseconds and may end early, so the clock decides. One
    // last attempt at the deadline catches a message that came just then.
    if (!waitReady(pipe.fd, isRead, wait) && timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) {
      std::lock_guard guard(pipe.lock);
      auto* slot = slotFor(pipe, overlapped);
      return !slot || advance(pipe, *slot);
    }
  }
}

// -1 stands for no limit. Large values are cut to INT_MAX, since 0xFFFFFFFE as an int would be
// negative and so mean forever.
int timeoutToMs(DWORD milliseconds) {
  if (milliseconds == INFINITE) return -1;
  return static_cast<int>(std::min<DWORD>(milliseconds, INT_MAX));
}

// ---- paths ----

std::string encodeName(std::string_view name, bool foldCase) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : name) {
    if (foldCase && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        (c == '.' && !out.empty())) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != prefix[i]) return false;
  }
  return true;
}

// Local\X and plain X give the file mutex.X, Global\X gives mutex.global.X. Case is kept. The
// result is empty when no name is left.
std::string mutexLockPath(std::string_view name) {
  std::string_view rest = name;
  std::string prefix = "mutex.";
  if (rest.substr(0, 6) == "Local\\") {
    rest.remove_prefix(6);
  } else if (rest.substr(0, 7) == "Global\\") {
    rest.remove_prefix(7);
    prefix = "mutex.global.";
  }
  if (rest.empty()) return {};
  return platform::win32compat::pipeDirectory() + "/" + prefix + encodeName(rest, false);
}

bool directoryIsPrivate(const std::string& dir, DWORD* error) {
  struct stat st {};
  // lstat does not follow a symbolic link, so a link in place of the folder fails the S_ISDIR
  // test.
  if (::lstat(dir.c_str(), &st) != 0) {
    *error = ERROR_FILE_NOT_FOUND;
    return false;
  }
  // 077 covers group and others: mode 0700 passes, 0755 leaves 055 and is refused.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    *error = ERROR_ACCESS_DENIED;
    return false;
  }
  return true;
}

// ---- window backend ----

std::mutex& backendMutex() {
  static std::mutex m;
  return m;
}
Win32CompatWindowBackend gBackend{};
bool gBackendInstalled = false;

// Hands out a copy, so callbacks run without the lock and may themselves change the backend.
Win32CompatWindowBackend currentBackend() {
  std::lock_guard guard(backendMutex());
  return gBackendInstalled ? gBackend : Win32CompatWindowBackend{};
}

// ---- registered messages ----

struct MessageTable {
  std::mutex mutex;
  std::vector<std::wstring> names;
  bool failing = false;
};

MessageTable& messageTable() {
  static MessageTable* table = new MessageTable;
  return *table;
}

std::wstring foldAscii(LPCWSTR name) {
  std::wstring out(name);
  for (auto& c : out) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return out;
}

}  // namespace

// ---- shared helpers (C++) ----

namespace platform::win32compat {

namespace detail {
// Takes each wchar_t as one whole code point, as on Linux; null gives an empty text.
std::string wideToUtf8(const wchar_t* text) {
  std::string out;
  if (!text) return out;
  for (; *text; ++text) {
    auto c = static_cast<uint32_t>(*text);
    // Surrogates and values past the Unicode range become the replacement character, so the result
    // is valid UTF-8. A negative wchar_t is a huge number after the cast and ends here too.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}
}  // namespace detail

std::string pipeDirectory() {
  const char* explicitDir = ::getenv("BRISVALE_PIPE_DIR");
  if (explicitDir && *explicitDir) return explicitDir;
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/brisvale-pipes";
  return "/tmp/brisvale-pipes-" + std::to_string(::geteuid());
}

// The prefix is optional, but a backslash in a name without it means some other kind of path.
// Names are folded, so ASCII case does not matter. An empty result stands for failure.
std::string pipeSocketPath(std::string_view pipeName) {
  std::string_view name = pipeName;
  if (startsWithNoCase(name, "\\\\.\\pipe\\")) {
    name.remove_prefix(9);
  } else if (name.find('\\') != std::string_view::npos) {
    return {};
  }
  if (name.empty()) return {};
  std::string path = pipeDirectory() + "/pipe." + encodeName(name, true);
  // The >= keeps one byte for the closing null that is copied into sun_path with the path.
  if (path.size() >= sizeof(sockaddr_un::sun_path)) return {};
  return path;
}

std::string ensurePipeDirectory() {
  const std::string dir = pipeDirectory();
  // Creating first and looking afterwards also works when two processes start together: one of
  // them gets EEXIST and goes on to the checks.
  if (::mkdir(dir.c_str(), 0700) == 0) return {};
  if (errno != EEXIST) return "cannot create " + dir + ": " + std::strerror(errno);
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return "cannot inspect " + dir + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return dir + " is not a directory";
  if (st.st_uid != ::geteuid()) return dir + " belongs to another user";
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    return "cannot restrict " + dir + ": " + std::strerror(errno);
  }
  return {};
}

std::unique_ptr<PipeListener> PipeListener::bind(std::string_view pipeName, std::string* error) {
  auto setError = [&](std::string text) {
    if (error) *error = std::move(text);
    return nullptr;
  };
  const std::string path = pipeSocketPath(pipeName);
  if (path.empty()) return setError("not a pipe name or its path is too long");
  if (std::string dirError = ensurePipeDirectory(); !dirError.empty()) return setError(dirError);
  // A new socket bound at `at`, or -1 with errno set.
  auto boundSocket = [](const std::string& at) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, at.c_str(), at.size() + 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) return fd;
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  };
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
    // A stale socket is replaced in one step (bound beside it, renamed over it): a client never
    // finds the name missing, which reads as a pipe that does not exist.
    static std::atomic<unsigned> counter{0};
    const std::string beside = path.substr(0, path.rfind('/') + 1) + ".bind-" + std::to_string(::getpid()) + "-" +
                               std::to_string(counter.fetch_add(1));
    if (beside.size() < sizeof(sockaddr_un::sun_path)) {
      const int fd = boundSocket(beside);
      // rename replaces the old name atomically, and the bound socket is then reached through that
      // name. If the side path is too long or a step fails, the code below removes the old file
      // and binds in its place.
      if (fd >= 0 && ::rename(beside.c_str(), path.c_str()) == 0) {
        return std::unique_ptr<PipeListener>(new PipeListener(fd, path));
      }
      if (fd >= 0) {
        ::unlink(beside.c_str());
        ::close(fd);
      }
    }
    ::unlink(path.c_str());
  }
  const int fd = boundSocket(path);
  if (fd < 0) return setError("bind " + path + ": " + std::strerror(errno));
  return std::unique_ptr<PipeListener>(new PipeListener(fd, path));
}

std::unique_ptr<PipeListener> PipeListener::listen(std::string_view pipeName, int backlog, std::string* error) {
  auto listener = bind(pipeName, error);
  if (listener && !listener->startListening(backlog)) {
    if (error) *error = std::string("listen: ") + std::strerror(errno);
    return nullptr;
  }
  return listener;
}

PipeListener::~PipeListener() {
  ::close(fd_);
  ::unlink(path_.c_str());
}

bool PipeListener::startListening(int backlog) { return ::listen(fd_, backlog) == 0; }

ssize_t peekMessageLength(int fd) {
  // MSG_TRUNC makes a peek answer the whole length of the next message.
  const ssize_t length = ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
  if (length != 0) return length;
  // The close was seen after the queue was found empty; a message queued before the close is
  // in the queue by now.
  return ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
}

// Answers -1 for a time-out as well as for a failed accept; a negative timeoutMs waits without
// limit.
int PipeListener::accept(int timeoutMs) {
  if (!waitReady(fd_, true, timeoutMs)) return -1;
  return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
}

}  // namespace platform::win32compat

// ---- the C interface ----

extern "C" {

DWORD WINAPI GetLastError(void) { return tLastError; }
void WINAPI SetLastError(DWORD error) { tLastError = error; }

BOOL WINAPI CloseHandle(HANDLE handle) {
  // Taken from the table first, so no new call can find the object; calls already running keep
  // their own reference.
  std::shared_ptr<Object> object = handles().take(handle);
  if (!object) return fail(ERROR_INVALID_HANDLE);
  if (auto pipe = std::dynamic_pointer_cast<Pipe>(object)) {
    // Pending operations get their final result here, under the lock. The shutdown then wakes a
    // thread that is blocked in poll on this socket; the descriptor itself is closed with the last
    // reference.
    std::lock_guard guard(pipe->lock);
    abort(pipe->pendingRead);
    abort(pipe->pendingWrite);
    ::shutdown(pipe->fd, SHUT_RDWR);
  }
  tLastError = ERROR_SUCCESS;
  return TRUE;
}

HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD desired_access, DWORD share_mode, LPSECURITY_ATTRIBUTES security,
                          DWORD creation_disposition, DWORD flags_and_attributes, HANDLE template_file) {
  const std::string utf8 = wideToUtf8(name);
  if (!startsWithNoCase(utf8, "\\\\.\\pipe\\")) {
    fail(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  if (creation_disposition != OPEN_EXISTING) {
    fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string path = platform::win32compat::pipeSocketPath(utf8);
  if (path.empty()) {
    fail(utf8.size() > 9 ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  DWORD dirError = ERROR_SUCCESS;
  // Checked before connecting: a folder that others own or can enter could hold a server of
  // another user.
  if (!directoryIsPrivate(platform::win32compat::pipeDirectory(), &dirError)) {
    fail(dirError);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
    fail(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    fail(errorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // Non-blocking: a server whose queue is full answers EAGAIN at once, the busy pipe of Windows.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    const DWORD error = errorFromErrno(errno);
    ::close(fd);
    fail(error);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = handles().add(std::make_shared<Pipe>(fd, (flags_and_attributes & FILE_FLAG_OVERLAPPED) != 0));
  tLastError = ERROR_SUCCESS;
  return handle;
}

BOOL WINAPI SetNamedPipeHandleState(HANDLE pipe, LPDWORD mode, LPDWORD max_collection_count,
                                    LPDWORD collect_data_timeout) {
  auto object = lookup<Pipe>(pipe);
  if (!object) return fail(ERROR_INVALID_HANDLE);
  if (mode) {
    if ((*mode & ~(PIPE_READMODE_MESSAGE | PIPE_NOWAIT)) != 0) return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard guard(object->lock);
    object->readMode = *mode & PIPE_READMODE_MESSAGE;
  }
  tLastError = ERROR_SUCCESS;
  return TRUE;
}

static BOOL pipeIo(HANDLE file, bool isRead, void* buffer, DWORD size, LPDWORD transferred, LPOVERLAPPED overlapped) {
  auto pipe = lookup<Pipe>(file);
  if (!pipe) return fail(ERROR_INVALID_HANDLE);
  // Cleared before the remaining checks, so a failed call does not leave an old count.
  if (transferred) *transferred = 0;
  if (!buffer && size > 0) return fail(ERROR_INVALID_PARAMETER);
  // The way the handle was opened decides, not the argument: an overlapped handle without an
  // OVERLAPPED is refused.
  if (pipe->overlapped) {
    if (!overlapped) return fail(ERROR_INVALID_PARAMETER);
    return startOverlapped(pipe, isRead, buffer, size, transferred, overlapped);
  }
  const BOOL ok = syncIo(*pipe, isRead, buffer, size, transferred);
  if (overlapped) {
    overlapped->Internal = ok ? ERROR_SUCCESS : tLastError;
    overlapped->InternalHigh = transferred ? *transferred : 0;
  }
  return ok;
}

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytes_to_read, LPDWORD bytes_read, LPOVERLAPPED overlapped) {
  return pipeIo(file, true, buffer, bytes_to_read, bytes_read, overlapped);
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes_to_write, LPDWORD bytes_written,
                      LPOVERLAPPED overlapped) {
  return pipeIo(file, false, const_cast<void*>(buffer), bytes_to_write, bytes_written, overlapped);
}

BOOL WINAPI GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD bytes_transferred, BOOL wait) {
  auto pipe = lookup<Pipe>(file);
  if (!pipe || !overlapped) return fail(pipe ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
  // Still pending: the operation has to be driven here, with one attempt, or with a wait until it
  // ends.
  if (overlapped->Internal == STATUS_PENDING) {
    if (!wait) {
      std::lock_guard guard(pipe->lock);
      auto* slot = slotFor(*pipe, overlapped);
      if (slot && !advance(*pipe, *slot)) return fail(ERROR_IO_INCOMPLETE);
    } else {
      awaitOp(*pipe, overlapped, -1);
    }
  }
  // Set on errors too: a message of 100 bytes read into 64 reports 64 together with
  // ERROR_MORE_DATA.
  if (bytes_transferred) *bytes_transferred = static_cast<DWORD>(overlapped->InternalHigh);
  const auto error = static_cast<DWORD>(overlapped->Internal);
  if (error != ERROR_SUCCESS) return fail(error);
  tLastError = ERROR_SUCCESS;
  return TRUE;
}

BOOL WINAPI CancelIoEx(HANDLE file, LPOVERLAPPED overlapped) {
  auto pipe = lookup<Pipe>(file);
  if (!pipe) return fail(ERROR_INVALID_HANDLE);
  std::lock_guard guard(pipe->lock);
  bool cancelled = false;
  for (auto* slot : {&pipe->pendingRead, &pipe->pendingWrite}) {
    // A null overlapped cancels both directions. An operation that already finished has left its
    // slot, so cancelling it again gives ERROR_NOT_FOUND.
    if (*slot && (!overlapped || (*slot)->overlapped == overlapped)) {
      abort(*slot);
      cancelled = true;
    }
  }
  if (!cancelled) return fail(ERROR_NOT_FOUND);
  tLastError = ERROR_SUCCESS;
  return TRUE;
}

// The credentials of the server end, as they were when it started listening.
static BOOL serverCredentials(HANDLE pipe, ucred* cred) {
  auto object = lookup<Pipe>(pipe);
  if (!object) return fail(ERROR_INVALID_HANDLE);
  socklen_t len = sizeof(*cred);
  if (::getsockopt(object->fd, SOL_SOCKET, SO_PEERCRED, cred, &len) != 0) return fail(errorFromErrno(errno));
  tLastError = ERROR_SUCCESS;
  return TRUE;
}

BOOL WINAPI GetNamedPipeServerProcessId(HANDLE pipe, PULONG server_process_id) {
  ucred cred{};
  if (!serverCredentials(pipe, &cred)) return FALSE;
  if (server_process_id) *server_process_id = static_cast<ULONG>(cred.pid);
  return TRUE;
}

BOOL win32compat_pipe_server_uid(HANDLE pipe, uint32_t* uid) {
  ucred cred{};
  if (!serverCredentials(pipe, &cred)) return FALSE;
  if (uid) *uid = static_cast<uint32_t>(cred.uid);
  return TRUE;
}

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manual_reset, BOOL initial_state, LPCWSTR name) {
  if (name && *name) {
    fail(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto event = std::make_shared<Event>();
  event->manualReset = manual_reset != FALSE;
  event->signaled = initial_state != FALSE;
  tLastError = ERROR_SUCCESS;
  return handles().add(std::move(event));
}

BOOL WINAPI SetEvent(HANDLE handle) {
  auto event = lookup<Event>(handle);
  if (!event) return fail(ERROR_INVALID_HANDLE);
  std::lock_guard guard(event->lock);
  // The link to a pipe stays, unlike in signal, because an operation may still be pending on this
  // event.
  event->signaled = true;
  return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE handle) {
  auto event = lookup<Event>(handle);
  if (!event) return fail(ERROR_INVALID_HANDLE);
  std::lock_guard guard(event->lock);
  event->signaled = false;
  return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto event = lookup<Event>(handle);
  if (!event) {
    fail(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  // Test and reset share one lock, so an auto-reset event lets a single waiter through for each
  // signal.
  auto consume = [&]() -> bool {
    std::lock_guard guard(event->lock);
    if (!event->signaled) return false;
    if (!event->manualReset) event->signaled = false;
    return true;
  };
  if (consume()) return WAIT_OBJECT_0;
  std::shared_ptr<Pipe> pipe;
  {
    std::lock_guard guard(event->lock);
    pipe = event->pipe.lock();
  }
  const int timeoutMs = timeoutToMs(milliseconds);
  if (!pipe) {
    // Nothing can signal it but another thread's SetEvent; wait in small steps.
    if (timeoutMs < 0) {
      // Unless the event is signaled already, a wait without limit needs a pending pipe operation.
      fail(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (consume()) return WAIT_OBJECT_0;
    }
    return WAIT_TIMEOUT;
  }
  OVERLAPPED* overlapped = nullptr;
  {
    std::lock_guard guard(pipe->lock);
    for (auto* slot : {&pipe->pendingRead, &pipe->pendingWrite}) {
      if (*slot && (*slot)->event == event) overlapped = (*slot)->overlapped;
    }
  }
  // No slot means the operation ended before the pipe's lock was taken. The answer comes from the
  // event alone, so an aborted operation counts as signaled too.
  if (overlapped) awaitOp(*pipe, overlapped, timeoutMs);
  return consume() ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL initial_owner, LPCWSTR name) {
  const std::string path = mutexLockPath(wideToUtf8(name));
  if (path.empty()) {
    fail(ERROR_NOT_SUPPORTED);  // unnamed mutexes are not needed here
    return nullptr;
  }
  if (!platform::win32compat::ensurePipeDirectory().empty()) {
    fail(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Opens the file left by earlier runs or creates it; it is not deleted later, since its locks
  // and not its presence show a live mutex.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    fail(errorFromErrno(errno));
    return nullptr;
  }
  // Nobody else holds a handle when an exclusive lock succeeds.
  const bool existed = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  // The shared lock marks this handle as live until its descriptor closes. It replaces the
  // exclusive one, or waits until another process has ended its short probe.
  if (::flock(fd, LOCK_SH) != 0) {
    ::close(fd);
    fail(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  HANDLE handle = handles().add(std::make_shared<Mutex>(fd));
  tLastError = existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
  return handle;
}

HANDLE WINAPI OpenMutexW(DWORD desired_access, BOOL inherit_handle, LPCWSTR name) {
  const std::string path = mutexLockPath(wideToUtf8(name));
  if (path.empty()) {
    fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD dirError = ERROR_SUCCESS;
  if (!directoryIsPrivate(platform::win32compat::pipeDirectory(), &dirError)) {
    fail(dirError);
    return nullptr;
  }
  // No O_CREAT: opening must not bring a mutex into being.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : errorFromErrno(errno));
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {  // no live handle: a stale file
    ::close(fd);
    fail(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // flock belongs to the open file and not to the process, so handles within one process count
  // separately.
  if (::flock(fd, LOCK_SH) != 0) {
    ::close(fd);
    fail(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  HANDLE handle = handles().add(std::make_shared<Mutex>(fd));
  tLastError = ERROR_SUCCESS;
  return handle;
}

UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) {
    fail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  MessageTable& table = messageTable();
  std::lock_guard guard(table.mutex);
  if (table.failing) {
    fail(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const std::wstring folded = foldAscii(name);
  auto it = std::find(table.names.begin(), table.names.end(), folded);
  // The first name gets 0xC000, the second 0xC001; folding made names equal that differ just in
  // ASCII case.
  if (it != table.names.end()) return 0xC000u + static_cast<UINT>(it - table.names.begin());
  // 0x4000 names fill the range up to 0xC000 + 0x3FFF = 0xFFFF.
  if (table.names.size() >= 0x4000) {
    fail(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  table.names.push_back(folded);
  return 0xC000u + static_cast<UINT>(table.names.size() - 1);
}

void win32compat_testing_fail_register_window_message(BOOL failing) {
  MessageTable& table = messageTable();
  std::lock_guard guard(table.mutex);
  table.failing = failing != FALSE;
}

// The struct is copied, but context stays the caller's pointer and must be valid until the backend
// is replaced or removed and running calls have ended.
void win32compat_set_window_backend(const Win32CompatWindowBackend* backend) {
  std::lock_guard guard(backendMutex());
  gBackendInstalled = backend != nullptr;
  gBackend = backend ? *backend : Win32CompatWindowBackend{};
}

// Ends in a return, so it must be the last statement of a BOOL function. A missing backend looks
// like one whose entries are null: both give ERROR_INVALID_WINDOW_HANDLE.
#define WIN32COMPAT_WINDOW_CALL(member, ...)                     \
  const Win32CompatWindowBackend backend = currentBackend();     \
  if (!backend.member) return fail(ERROR_INVALID_WINDOW_HANDLE); \
  return backend.member(backend.context, __VA_ARGS__)

BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WIN32COMPAT_WINDOW_CALL(post_message, window, message, wparam, lparam);
}
BOOL WINAPI ShowWindow(HWND window, int command) { WIN32COMPAT_WINDOW_CALL(show_window, window, command); }
BOOL WINAPI IsIconic(HWND window) { WIN32COMPAT_WINDOW_CALL(is_iconic, window); }
BOOL WINAPI IsWindowVisible(HWND window) { WIN32COMPAT_WINDOW_CALL(is_window_visible, window); }
BOOL WINAPI SetForegroundWindow(HWND window) { WIN32COMPAT_WINDOW_CALL(set_foreground_window, window); }

BOOL WINAPI AllowSetForegroundWindow(DWORD process_id) { return TRUE; }

// Answers the length without the closing null, or 0 when out is null or too small: /run/x needs
// capacity 7 and gives 6.
size_t win32compat_pipe_directory(char* out, size_t capacity) {
  const std::string dir = platform::win32compat::pipeDirectory();
  if (!out || dir.size() + 1 > capacity) return 0;
  std::memcpy(out, dir.c_str(), dir.size() + 1);
  return dir.size();
}

}  // extern "C"
