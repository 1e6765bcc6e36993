/*
 * Checks the mutex, registered-message, window and event calls through the public C interface,
 * looking at return values and last-error codes. The mutex tests first point BRISVALE_PIPE_DIR at
 * a temporary folder, because a named mutex is a lock file in that folder. The message failure
 * switch and the window backend are state of the whole process, so the tests that set them also
 * clear them. The window test hands in callbacks that work on a fake window.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/win32compat/win32compat.h"

namespace {

constexpr const wchar_t* kMutex = L"Local\\TarnwickVpnClientSingleInstance";

class Win32CompatMutex : public ::testing::Test {
 protected:
  // The subfolder does not exist yet, so the first open below also covers a missing folder;
  // CreateMutexW creates it with mode 0700.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ::setenv("BRISVALE_PIPE_DIR", (dir_.path() + "/objects").toUtf8().constData(), 1);
  }
  QTemporaryDir dir_;
};

TEST_F(Win32CompatMutex, ExistsWhileAHandleIsOpen) {
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, kMutex), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // The planted 77 shows that a successful create clears the last error itself; callers tell a new
  // mutex from an existing one by that code.
  SetLastError(77);
  HANDLE created = CreateMutexW(nullptr, FALSE, kMutex);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, kMutex);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Without the namespace prefix the name is the same local mutex; Global\ is another one.
  HANDLE again = CreateMutexW(nullptr, FALSE, L"TarnwickVpnClientSingleInstance");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\TarnwickVpnClientSingleInstance"), nullptr);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, L"local\\TarnwickVpnClientSingleInstance"), nullptr);

  EXPECT_TRUE(CloseHandle(created));
  EXPECT_TRUE(CloseHandle(again));
  HANDLE stillThere = OpenMutexW(SYNCHRONIZE, FALSE, kMutex);  // `opened` keeps it alive
  EXPECT_NE(stillThere, nullptr);
  CloseHandle(stillThere);
  CloseHandle(opened);
  // The lock file stays behind but holds no handle: the mutex is gone.
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, kMutex), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Create reuses the leftover lock file; since the exclusive lock succeeds on it, the mutex
  // counts as new.
  HANDLE fresh = CreateMutexW(nullptr, TRUE, kMutex);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(fresh);
}

// Two pipes keep the processes in step: the child reports after it has created the mutex, then
// holds it until the parent sends a byte.
TEST_F(Win32CompatMutex, SeenAcrossProcesses) {
  int toChild[2];
  int fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it does not return into the test runner, whose tear-down
  // would delete the temporary folder under the parent.
  if (child == 0) {
    HANDLE h = CreateMutexW(nullptr, FALSE, kMutex);
    const char ready = h && GetLastError() == ERROR_SUCCESS ? 'y' : 'n';
    (void)::write(fromChild[1], &ready, 1);
    char c;
    (void)::read(toChild[0], &c, 1);
    ::_exit(0);
  }
  char ready = 0;
  ASSERT_EQ(::read(fromChild[0], &ready, 1), 1);
  EXPECT_EQ(ready, 'y');
  HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, kMutex);
  EXPECT_NE(h, nullptr);
  CloseHandle(h);
  HANDLE second = CreateMutexW(nullptr, FALSE, kMutex);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(second);
  ASSERT_EQ(::write(toChild[1], "x", 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child made no CloseHandle call: its exit closed the descriptor and so dropped the lock.
  // Without the waitpid before, the lock could still be held here.
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, kMutex), nullptr);
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
}

TEST(Win32CompatMessages, OneTablePerProcess) {
  const UINT a = RegisterWindowMessageW(L"TarnwickVpnClientActivate");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageW(L"tarnwickvpnclientACTIVATE"), a);
  const UINT b = RegisterWindowMessageW(L"SomethingElse");
  EXPECT_NE(b, a);
  EXPECT_GE(b, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
  EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
  // The switch is checked before the table is searched, so even a known name fails; the table is
  // kept, and the old id comes back afterwards.
  win32compat_testing_fail_register_window_message(TRUE);
  EXPECT_EQ(RegisterWindowMessageW(L"TarnwickVpnClientActivate"), 0u);
  win32compat_testing_fail_register_window_message(FALSE);
  EXPECT_EQ(RegisterWindowMessageW(L"TarnwickVpnClientActivate"), a);
}

struct FakeWindow {
  HWND known = reinterpret_cast<HWND>(0x1234);
  bool iconic = false;
  bool visible = true;
  std::vector<std::string> calls;
};

TEST(Win32CompatWindow, CallsReachTheInstalledBackend) {
  const HWND w = reinterpret_cast<HWND>(0x1234);
  EXPECT_FALSE(ShowWindow(w, SW_MINIMIZE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostMessageW(w, WM_CLOSE, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(IsIconic(w));
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_FALSE(SetForegroundWindow(w));

  FakeWindow fake;
  // Value-initialised, so the entries not set below stay null and their calls fail with
  // ERROR_INVALID_WINDOW_HANDLE.
  Win32CompatWindowBackend backend{};
  backend.context = &fake;
  backend.show_window = [](void* ctx, HWND hwnd, int cmd) -> BOOL {
    auto* f = static_cast<FakeWindow*>(ctx);
    if (hwnd != f->known) return FALSE;
    f->calls.push_back("show " + std::to_string(cmd));
    const bool was = f->visible;
    f->iconic = cmd == SW_MINIMIZE;
    f->visible = cmd != SW_HIDE;
    return was;
  };
  backend.is_iconic = [](void* ctx, HWND hwnd) -> BOOL {
    auto* f = static_cast<FakeWindow*>(ctx);
    return hwnd == f->known && f->iconic;
  };
  backend.post_message = [](void* ctx, HWND hwnd, UINT msg, WPARAM, LPARAM) -> BOOL {
    static_cast<FakeWindow*>(ctx)->calls.push_back("post " + std::to_string(msg));
    return TRUE;
  };
  win32compat_set_window_backend(&backend);
  backend.context = nullptr;  // the library keeps its own copy

  EXPECT_TRUE(ShowWindow(w, SW_MINIMIZE));
  EXPECT_TRUE(IsIconic(w));
  EXPECT_FALSE(ShowWindow(reinterpret_cast<HWND>(0x99), SW_RESTORE));
  EXPECT_TRUE(PostMessageW(w, WM_CLOSE, 0, 0));
  // Entries left empty fail like a bad window.
  EXPECT_FALSE(SetForegroundWindow(w));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // SW_MINIMIZE is 6 and WM_CLOSE is 16; the call for 0x99 returned before it was logged.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"show 6", "post 16"}));

  // The backend points at the local fake, so it must be removed before the test returns.
  win32compat_set_window_backend(nullptr);
  EXPECT_FALSE(IsIconic(w));
  EXPECT_FALSE(PostMessageW(w, WM_CLOSE, 0, 0));
  EXPECT_EQ(fake.calls.size(), 2u);
  EXPECT_TRUE(AllowSetForegroundWindow(ASFW_ANY));
}

TEST(Win32CompatEvents, SignalAndReset) {
  HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 5), WAIT_TIMEOUT);
  HANDLE automatic = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetEvent(automatic);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x7), 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(manual);
  CloseHandle(automatic);
}

}  // namespace
