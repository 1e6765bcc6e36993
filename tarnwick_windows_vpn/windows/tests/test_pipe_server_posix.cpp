/*
 * Serves scripted connections on a listening socket, either from a thread of the test process or
 * from a forked child that runs under another user id. start() binds the listener and picks one of
 * the two; both run the same serve() loop, one accepted connection per step, and hand the
 * collected requests back through finish(). The thread leaves them in a member that is read after
 * the join, while the child writes them as length-prefixed records to an anonymous pipe.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/win32compat/pipe_listener.h"
#include "test_pipe_server.h"

namespace tarnwick_windows_vpn::testing {

namespace {

constexpr const char* kPipe = "\\\\.\\pipe\\TarnwickVpn";
constexpr uid_t kOtherUser = 65534;

// Serves the steps on a listening socket; answers the request bytes of each connection. Runs in a
// thread of the test process, or in a child that gave up root.
std::vector<std::string> serve(int listenFd, const std::vector<ServerStep>& steps) {
  std::vector<std::string> requests;
  for (const ServerStep& step : steps) {
    // Waits are bounded, so a client that never connects ends the loop early and the result is
    // shorter than the steps.
    pollfd p{listenFd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    const int fd = ::accept(listenFd, nullptr, nullptr);
    if (fd < 0) break;
    std::string request;
    pollfd in{fd, POLLIN, 0};
    if (::poll(&in, 1, 5000) > 0) {
      char buffer[65536];
      const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
      if (n > 0) request.assign(buffer, static_cast<size_t>(n));
    }
    // A client that closed without writing still counts as served and is recorded as an empty
    // string.
    requests.push_back(request);
    if (!request.empty() && step.kind == ServerStep::Kind::Reply) {
      (void)::send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL);
    } else if (!request.empty() && step.kind == ServerStep::Kind::Never) {
      // POLLRDHUP wakes this wait as soon as the client closes its end; otherwise the connection
      // is dropped after 10 seconds.
      pollfd gone{fd, POLLRDHUP, 0};
      ::poll(&gone, 1, 10000);
    }
    ::close(fd);
  }
  return requests;
}

class ThreadServer final : public TestPipeServer {
 public:
  ThreadServer(std::unique_ptr<platform::win32compat::PipeListener> listener, std::vector<ServerStep> steps)
      : listener_(std::move(listener)) {
    // Started in the body, when all members the thread touches are already constructed.
    thread_ = std::thread([this, steps = std::move(steps)] { requests_ = serve(listener_->fd(), steps); });
  }
  ~ThreadServer() override {
    if (thread_.joinable()) thread_.join();
  }
  std::vector<std::string> finish(int) override {
    if (thread_.joinable()) thread_.join();
    // Released only after the join, because serve() uses its descriptor until then.
    listener_.reset();
    return requests_;
  }

 private:
  std::unique_ptr<platform::win32compat::PipeListener> listener_;
  std::thread thread_;
  std::vector<std::string> requests_;
};

// A child process that listens as another user and reports the requests back over a pipe.
class ForeignUserServer final : public TestPipeServer {
 public:
  ForeignUserServer(std::unique_ptr<platform::win32compat::PipeListener> listener,
                    const std::vector<ServerStep>& steps) {
    if (::pipe(report_) != 0) return;
    child_ = ::fork();
    // The child leaves through _exit() alone; a normal exit would run the copied static
    // destructors and remove the parent's private folder.
    if (child_ == 0) {
      ::close(report_[0]);
      // The group changes first, since after giving up root the process may no longer change it.
      if (::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
          ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
          !listener->startListening(4)) {  // peers see the credentials of this call
        ::_exit(3);
      }
      const char ready = 'r';
      (void)::write(report_[1], &ready, 1);
      for (const std::string& request : serve(listener->fd(), steps)) {
        // A three-byte request takes seven bytes in the pipe, an empty one just the four of its
        // size.
        const uint32_t size = static_cast<uint32_t>(request.size());
        (void)::write(report_[1], &size, sizeof(size));
        (void)::write(report_[1], request.data(), request.size());
      }
      ::_exit(0);
    }
    ::close(report_[1]);
    // With this end closed, the child's exit gives finish() the end of file that stops its read
    // loop.
    report_[1] = -1;
    char ready = 0;
    // Blocks until the child listens; a child that exits early closes the pipe, and the read
    // returns 0.
    EXPECT_EQ(::read(report_[0], &ready, 1), 1) << "the foreign server did not start";
    listener_ = std::move(listener);  // the parent keeps the socket file until the end
  }
  ~ForeignUserServer() override { finish(0); }
  std::vector<std::string> finish(int) override {
    std::vector<std::string> requests;
    if (child_ <= 0) return requests;
    uint32_t size = 0;
    while (::read(report_[0], &size, sizeof(size)) == sizeof(size)) {
      std::string request(size, '\0');
      if (size > 0 && ::read(report_[0], request.data(), size) != static_cast<ssize_t>(size)) break;
      requests.push_back(request);
    }
    int status = 0;
    ::waitpid(child_, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Makes a second finish(), such as the destructor's, return at once.
    child_ = -1;
    ::close(report_[0]);
    listener_.reset();
    return requests;
  }

 private:
  std::unique_ptr<platform::win32compat::PipeListener> listener_;
  int report_[2] = {-1, -1};
  pid_t child_ = -1;
};

}  // namespace

void TestPipeServer::prepareEnvironment() {
  // One private folder per test process, removed when the process ends.
  struct PrivateFolder {
    PrivateFolder() {
      char path[] = "/tmp/pipe-client-test-XXXXXX";
      if (const char* made = ::mkdtemp(path)) root = made;
    }
    ~PrivateFolder() {
      std::error_code ignored;
      if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }
    std::string root;
  };
  // Being static, the folder is made once however often this is called.
  static const PrivateFolder folder;
  const std::string dir = (folder.root.empty() ? std::string("/tmp") : folder.root) + "/pipes";
  ::setenv("BRISVALE_PIPE_DIR", dir.c_str(), 1);
}

bool TestPipeServer::canStartUntrusted(std::string* why) {
  if (::geteuid() == 0) return true;
  *why = "a pipe server of another user needs root";
  return false;
}

std::unique_ptr<TestPipeServer> TestPipeServer::start(std::vector<ServerStep> steps, bool trusted) {
  std::string error;
  auto listener = platform::win32compat::PipeListener::bind(kPipe, &error);
  if (!listener) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  // Handed over without listening, because the child has to make that call under its own user id.
  if (!trusted) return std::make_unique<ForeignUserServer>(std::move(listener), steps);
  if (!listener->startListening(4)) {
    ADD_FAILURE() << "listen failed";
    return nullptr;
  }
  return std::make_unique<ThreadServer>(std::move(listener), std::move(steps));
}

}  // namespace tarnwick_windows_vpn::testing
