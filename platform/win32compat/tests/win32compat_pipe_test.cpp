/*
 * Runs the client calls, from CreateFileW to the overlapped reads, against a real PipeListener in
 * the same process. A typical test listens, opens the pipe by its Windows name, accepts the
 * connection and then plays the server with plain send and recv on the accepted descriptor. The
 * listener must exist before the open, but the accept may come later, because a connection waits
 * in the backlog. The fixture gives each test a fresh folder through BRISVALE_PIPE_DIR, which the
 * library reads again whenever it needs the folder. The last test checks how names and environment
 * variables become paths.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32compat/pipe_listener.h"
#include "platform/win32compat/win32compat.h"

namespace {

using platform::win32compat::PipeListener;

constexpr const wchar_t* kPipe = L"\\\\.\\pipe\\CompatTest";

// Test names show a case's name instead of its bytes.
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Accepted descriptors are collected and closed in TearDown, so they are released even when an
// ASSERT leaves the test early.
class Win32CompatPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    dir_.setAutoRemove(true);
    ::setenv("BRISVALE_PIPE_DIR", (dir_.path() + "/pipes").toUtf8().constData(), 1);
  }
  void TearDown() override {
    for (int fd : accepted_) ::close(fd);
  }

  std::unique_ptr<PipeListener> listen(int backlog = 8) {
    std::string error;
    auto listener = PipeListener::listen("\\\\.\\pipe\\CompatTest", backlog, &error);
    EXPECT_TRUE(listener) << error;
    return listener;
  }
  // The bound of 2 seconds turns a missing client into a failed test instead of a hang. The
  // descriptor is non-blocking, so a later recv finds a message only if it was already sent.
  int accept(PipeListener& listener) {
    const int fd = listener.accept(2000);
    EXPECT_GE(fd, 0);
    accepted_.push_back(fd);
    return fd;
  }
  static HANDLE open(DWORD flags = 0, const wchar_t* name = kPipe) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
  }
  // New handles start in byte mode, where a message longer than the buffer is no error;
  // ERROR_MORE_DATA needs message mode.
  static void messageMode(HANDLE h) {
    DWORD mode = PIPE_READMODE_MESSAGE;
    ASSERT_TRUE(SetNamedPipeHandleState(h, &mode, nullptr, nullptr));
  }
  // One send is one message, since SOCK_SEQPACKET keeps the boundaries.
  static void sendMessage(int fd, const std::string& bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }

  QTemporaryDir dir_;
  std::vector<int> accepted_;
};

TEST_F(Win32CompatPipe, OpenFailsWithWindowsCodes) {
  // No folder, no socket: the pipe does not exist.
  EXPECT_EQ(open(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  {  // A socket file that nobody listens on is a pipe that does not exist either.
    std::string error;
    // bind creates the folder and the socket file but does not listen, so connect fails with
    // ECONNREFUSED, which maps to ERROR_FILE_NOT_FOUND.
    auto bound = PipeListener::bind("CompatTest", &error);
    ASSERT_TRUE(bound) << error;
    EXPECT_EQ(open(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  }

  EXPECT_EQ(CreateFileW(L"C:\\temp\\file.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(CreateFileW(kPipe, GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Win32CompatPipe, NamesCompareWithoutCase) {
  auto listener = listen();
  HANDLE h = open(0, L"\\\\.\\PIPE\\compattest");
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_TRUE(CloseHandle(h));
  // The first close took the entry out of the handle table and values are not reused, so the
  // second one finds nothing.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// A server that ended without its clean-up leaves its socket file; the next one takes the name
// over in one step, so a client never finds the name missing meanwhile.
TEST_F(Win32CompatPipe, StaleSocketIsReplacedWithoutAGap) {
  // leaveStale binds without the library, so the folder has to exist first.
  ASSERT_EQ(platform::win32compat::ensurePipeDirectory(), "");
  const std::string path = platform::win32compat::pipeSocketPath("CompatTest");
  auto leaveStale = [&path] {  // bound and closed: the file stays, as after a crash
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
  };
  // Odd while a replacement runs; a look counts only when no step passed during it (the name
  // is gone between rounds, when the last listener has removed it).
  std::atomic<unsigned> round{0};
  std::atomic<bool> done{false};
  std::atomic<bool> missed{false};
  std::thread watcher([&] {
    struct stat st {};
    while (!done) {
      const unsigned before = round;
      const bool gone = ::lstat(path.c_str(), &st) != 0;
      if (before % 2 == 1 && round == before && gone) missed = true;
    }
  });
  // In each round the listener's destructor removes the path, so the next leaveStale can bind
  // there again. The counter is 1 during the first listen and 2 after it.
  for (int i = 0; i < 200 && !missed; ++i) {
    leaveStale();
    ++round;
    auto listener = listen();
    ++round;
    ASSERT_TRUE(listener);
    HANDLE h = open();
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(h);
  }
  done = true;
  watcher.join();
  EXPECT_FALSE(missed);
  // Nothing of the replacements is left in the folder.
  EXPECT_TRUE(QDir(QString::fromStdString(platform::win32compat::pipeDirectory()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .isEmpty());
}

TEST_F(Win32CompatPipe, FullQueueIsBusy) {
  auto listener = listen(0);
  // The queue of a listener with backlog 0 holds one connection that nobody accepts.
  HANDLE first = open();
  ASSERT_NE(first, INVALID_HANDLE_VALUE) << GetLastError();
  // The second non-blocking connect gets EAGAIN from the full queue, which maps to
  // ERROR_PIPE_BUSY.
  EXPECT_EQ(open(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
  CloseHandle(first);
}

TEST_F(Win32CompatPipe, FolderMustBeTheUsersOwnAndPrivate) {
  auto listener = listen();
  const std::string dir = platform::win32compat::pipeDirectory();
  // 0755 & 077 leaves 055, so the client refuses the folder before it tries the socket, although a
  // server is listening.
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  EXPECT_EQ(open(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The server end tightens a folder of its own user again.
  EXPECT_EQ(platform::win32compat::ensurePipeDirectory(), "");
  HANDLE h = open();
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // Giving the folder to another user needs root, so this part runs for root alone.
  // ensurePipeDirectory then answers with an error text instead of changing the mode.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    EXPECT_EQ(open(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_NE(platform::win32compat::ensurePipeDirectory(), "");
    ASSERT_EQ(::chown(dir.c_str(), 0, 0), 0);
  }
}

TEST_F(Win32CompatPipe, MessageRoundTripAndServerIdentity) {
  auto listener = listen();
  HANDLE h = open();
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  messageMode(h);
  const int server = accept(*listener);

  const std::string request = "{\"v\":1,\"op\":\"status\"}";
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, request.data(), static_cast<DWORD>(request.size()), &written, nullptr));
  EXPECT_EQ(written, request.size());
  char got[64] = {};
  ASSERT_EQ(::recv(server, got, sizeof(got), 0), static_cast<ssize_t>(request.size()));
  EXPECT_EQ(std::string(got, request.size()), request);

  sendMessage(server, "{\"ok\":true}");
  char reply[128];
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(h, reply, sizeof(reply), &read, nullptr));
  EXPECT_EQ(std::string(reply, read), "{\"ok\":true}");

  ULONG pid = 0;
  ASSERT_TRUE(GetNamedPipeServerProcessId(h, &pid));
  EXPECT_EQ(pid, static_cast<ULONG>(::getpid()));
  uint32_t uid = 12345;
  ASSERT_TRUE(win32compat_pipe_server_uid(h, &uid));
  EXPECT_EQ(uid, ::geteuid());
  CloseHandle(h);
}

// One message length against one read buffer: ok, error and firstRead are what the first ReadFile
// must give; error is compared just when ok is FALSE.
struct SizeCase {
  const char* name;
  size_t message;
  DWORD buffer;
  DWORD mode;
  BOOL ok;
  DWORD error;
  DWORD firstRead;
};

class Win32CompatPipeSize : public Win32CompatPipe, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(Win32CompatPipeSize, LongMessagesAsOnWindows) {
  const SizeCase c = GetParam();
  auto listener = listen();
  HANDLE h = open();
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD mode = c.mode;
  ASSERT_TRUE(SetNamedPipeHandleState(h, &mode, nullptr, nullptr));
  const int server = accept(*listener);
  std::string message(c.message, 'x');
  // A repeating alphabet shows bytes that are lost or moved: after a first read of 65535 bytes the
  // rest must start with 'p', since 65535 % 26 is 15.
  for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>('a' + i % 26);
  sendMessage(server, message);

  std::vector<char> buffer(c.buffer);
  DWORD read = 0;
  SetLastError(0);
  EXPECT_EQ(ReadFile(h, buffer.data(), c.buffer, &read, nullptr), c.ok);
  if (!c.ok) {
    EXPECT_EQ(GetLastError(), c.error);
  }
  ASSERT_EQ(read, c.firstRead);
  std::string got(buffer.data(), read);
  if (read < message.size()) {
    // The rest of the message is kept for the next read.
    std::vector<char> rest(message.size());
    // 65536 leaves 1 byte, 200000 leaves 134465 and the byte-mode case leaves 6; this buffer holds
    // them, so the read succeeds in both modes.
    DWORD more = 0;
    EXPECT_TRUE(ReadFile(h, rest.data(), static_cast<DWORD>(rest.size()), &more, nullptr));
    got.append(rest.data(), more);
  }
  EXPECT_EQ(got, message);
  CloseHandle(h);
}

// The first case fills the buffer exactly, the second is one byte past that limit. In byte mode 4
// of 10 bytes is a plain success.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Win32CompatPipeSize,
    ::testing::Values(SizeCase{"fits", 65535, 65535, PIPE_READMODE_MESSAGE, TRUE, 0, 65535},
                      SizeCase{"one_byte_more", 65536, 65535, PIPE_READMODE_MESSAGE, FALSE, ERROR_MORE_DATA, 65535},
                      SizeCase{"far_more", 200000, 65535, PIPE_READMODE_MESSAGE, FALSE, ERROR_MORE_DATA, 65535},
                      SizeCase{"byte_mode", 10, 4, PIPE_READMODE_BYTE, TRUE, 0, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Win32CompatPipe, ZeroBytesAndClosedPeerAreFailedReads) {
  auto listener = listen();
  for (bool sendEmpty : {true, false}) {
    HANDLE h = open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    messageMode(h);
    const int server = accept(*listener);
    if (sendEmpty) {
      ASSERT_EQ(::send(server, "", 0, MSG_NOSIGNAL), 0);
    } else {
      ::shutdown(server, SHUT_RDWR);
    }
    char buffer[16];
    // The odd start value shows that ReadFile sets the count to 0 when it fails.
    DWORD read = 99;
    EXPECT_FALSE(ReadFile(h, buffer, sizeof(buffer), &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_EQ(read, 0u);
    CloseHandle(h);
  }
}

TEST_F(Win32CompatPipe, WriteToAClosedServerFails) {
  auto listener = listen();
  HANDLE h = open();
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ::close(listener->accept(2000));
  DWORD written = 0;
  // The server end is already closed, so send fails with EPIPE, reported as ERROR_NO_DATA; a read
  // would give ERROR_BROKEN_PIPE.
  EXPECT_FALSE(WriteFile(h, "abc", 3, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
  CloseHandle(h);
}

// One event serves several reads in turn: one cancelled, one completed late, one completed at once
// and one ended by CloseHandle.
TEST_F(Win32CompatPipe, OverlappedReadIsBoundedAndCancellable) {
  auto listener = listen();
  HANDLE h = open(FILE_FLAG_OVERLAPPED);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  messageMode(h);
  const int server = accept(*listener);
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);

  char buffer[64];
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(h, buffer, sizeof(buffer), &read, nullptr));  // an overlapped handle needs one
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  OVERLAPPED ov{};
  ov.hEvent = event;
  EXPECT_FALSE(ReadFile(h, buffer, sizeof(buffer), nullptr, &ov));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
  // The lower limit is 45 ms, because the wait counts whole milliseconds and may end slightly
  // before 50.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
  EXPECT_FALSE(GetOverlappedResult(h, &ov, &read, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
  EXPECT_TRUE(CancelIoEx(h, &ov));
  // The cancel already stored its result in ov, so this returns at once in spite of TRUE.
  EXPECT_FALSE(GetOverlappedResult(h, &ov, &read, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
  EXPECT_FALSE(CancelIoEx(h, &ov));
  EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);

  // A reply that comes while the wait runs completes it.
  OVERLAPPED ov2{};
  ov2.hEvent = event;
  // The event is still signaled from the cancel; a read that goes pending clears it, otherwise the
  // wait below would end too early.
  EXPECT_FALSE(ReadFile(h, buffer, sizeof(buffer), nullptr, &ov2));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    sendMessage(server, "late reply");
  });
  // This wait does the read itself: the event is tied to the pipe, so the reply is copied into
  // buffer in this thread.
  EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
  late.join();
  ASSERT_TRUE(GetOverlappedResult(h, &ov2, &read, FALSE));
  EXPECT_EQ(std::string(buffer, read), "late reply");

  // A reply that is already there completes at once; one too long reports ERROR_MORE_DATA.
  ResetEvent(event);
  // 100 bytes into a buffer of 64: the first 64 are delivered and 36 stay for the next read.
  sendMessage(server, std::string(100, 'z'));
  OVERLAPPED ov3{};
  ov3.hEvent = event;
  EXPECT_FALSE(ReadFile(h, buffer, sizeof(buffer), &read, &ov3));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_FALSE(GetOverlappedResult(h, &ov3, &read, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(read, sizeof(buffer));

  // Closing the handle ends a pending read.
  OVERLAPPED ov4{};
  ov4.hEvent = event;
  ResetEvent(event);
  char rest[64];
  ASSERT_TRUE(ReadFile(h, rest, sizeof(rest), &read, &ov4));  // the kept 36 bytes
  EXPECT_EQ(read, 36u);
  EXPECT_FALSE(ReadFile(h, rest, sizeof(rest), nullptr, &ov4));
  EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
  EXPECT_TRUE(CloseHandle(h));
  // The result is read from ov4 directly, since GetOverlappedResult would reject the closed
  // handle.
  EXPECT_EQ(ov4.Internal, ERROR_OPERATION_ABORTED);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  CloseHandle(event);
}

TEST(Win32CompatPipePath, MapsPipeNamesIntoTheFolder) {
  ::setenv("BRISVALE_PIPE_DIR", "/run/x", 1);
  EXPECT_EQ(platform::win32compat::pipeSocketPath("\\\\.\\pipe\\TarnwickVpn"), "/run/x/pipe.tarnwickvpn");
  EXPECT_EQ(platform::win32compat::pipeSocketPath("TarnwickVpn"), "/run/x/pipe.tarnwickvpn");
  // The slash becomes %2f, so a pipe name cannot lead out of the folder; dots after the first
  // character stay.
  EXPECT_EQ(platform::win32compat::pipeSocketPath("\\\\.\\pipe\\a/b..c"), "/run/x/pipe.a%2fb..c");
  EXPECT_EQ(platform::win32compat::pipeSocketPath("\\\\.\\pipe\\.."), "/run/x/pipe.%2e.");
  EXPECT_EQ(platform::win32compat::pipeSocketPath("\\\\.\\pipe\\"), "");
  EXPECT_EQ(platform::win32compat::pipeSocketPath("C:\\x"), "");
  // "/run/x/pipe." is 12 characters, so the path would be 212 long and does not fit in sun_path.
  EXPECT_EQ(platform::win32compat::pipeSocketPath(std::string(200, 'a')), "");
  char out[16];
  EXPECT_EQ(win32compat_pipe_directory(out, sizeof(out)), 6u);
  EXPECT_STREQ(out, "/run/x");
  // The text has 6 characters and needs a seventh for its null, so capacity 6 fails.
  EXPECT_EQ(win32compat_pipe_directory(out, 6), 0u);
  ::unsetenv("BRISVALE_PIPE_DIR");
  ::setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  EXPECT_EQ(platform::win32compat::pipeDirectory(), "/run/user/7/brisvale-pipes");
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(platform::win32compat::pipeDirectory(), "/tmp/brisvale-pipes-" + std::to_string(::geteuid()));
}

}  // namespace
