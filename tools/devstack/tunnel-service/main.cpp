// tunnel-service-sim: the tunnel-service simulator as a process, for scripts/run.
//   tunnel-service-sim [--KEY VALUE]...   serve until SIGINT/SIGTERM; each option is the control
//                                         command "set KEY VALUE" (see README.md)
//   tunnel-service-sim ctl WORDS...       send one control command to the running simulator

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32compat/pipe_listener.h"
#include "tunnel_service_simulator.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "ctl") {
    std::string command;
    for (int i = 2; i < argc; ++i) command += (i > 2 ? " " : "") + std::string(argv[i]);
    const auto reply = devstack::sendControlCommand(command);
    if (!reply) {
      std::fprintf(stderr, "tunnel-service-sim: no simulator answers on %s\n",
                   platform::win32compat::pipeSocketPath(devstack::kControlPipeName).c_str());
      return 1;
    }
    std::printf("%s\n", reply->c_str());
    return reply->rfind("error:", 0) == 0 ? 2 : 0;
  }

  devstack::TunnelServiceSimulator::Options options;
  options.controlSocket = true;
  // A crash ends the process at once, as a killed service: no clean-up, sockets left behind.
  options.onCrash = [] { std::_Exit(137); };
  devstack::TunnelServiceSimulator sim(options);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0 || i + 1 >= argc) {
      std::fprintf(stderr, "usage: tunnel-service-sim [--KEY VALUE]... | ctl WORDS...\n");
      return 2;
    }
    const std::string reply = sim.applyCommand("set " + arg.substr(2) + " " + argv[++i]);
    if (reply != "ok") {
      std::fprintf(stderr, "tunnel-service-sim: %s\n", reply.c_str());
      return 2;
    }
  }

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the server thread starts

  std::string error;
  if (!sim.start(&error)) {
    std::fprintf(stderr, "tunnel-service-sim: %s\n", error.c_str());
    return 1;
  }
  std::printf("tunnel-service-sim: pipe %s at %s (served while the service runs)\n", devstack::kServicePipeName,
              platform::win32compat::pipeSocketPath(devstack::kServicePipeName).c_str());
  std::fflush(stdout);
  int received = 0;
  sigwait(&signals, &received);
  sim.stop();
  return 0;
}
