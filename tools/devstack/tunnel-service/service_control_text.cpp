/*
 * Builds the text for a service's status, a failed call and the usage message, as strings with
 * CRLF line ends. The status block takes its state word and its accepted controls from two helpers
 * that read the same state, so the parts agree. Nothing is kept between calls. Spacing is part of
 * the result, because tests search for exact runs such as "STATE              : 1  STOPPED".
 */
#include "service_control_text.h"

namespace devstack {

namespace {

const char* stateWord(ScState state) {
  switch (state) {
    case ScState::Stopped:
      return "STOPPED";
    case ScState::StartPending:
      return "START_PENDING";
    case ScState::StopPending:
      return "STOP_PENDING";
    case ScState::Running:
      return "RUNNING";
  }
  // Reached only by a value outside the enum. With no default label, the compiler can warn when a
  // new state has no case.
  return "STOPPED";
}

// The two pending states print the same refusing flags as a stopped service.
const char* controlsText(ScState state) {
  return state == ScState::Running ? "(STOPPABLE, NOT_PAUSABLE, ACCEPTS_SHUTDOWN)"
                                   : "(NOT_STOPPABLE, NOT_PAUSABLE, IGNORES_SHUTDOWN)";
}

}  // namespace

std::string scStatusText(std::string_view serviceName, ScState state, bool deletePending, int processId) {
  std::string out = "\r\nSERVICE_NAME: ";
  out += serviceName;
  out += "\r\n";
  out += "        TYPE               : 10  WIN32_OWN_PROCESS  \r\n";
  // The enum value is the printed number, so StartPending gives "2  START_PENDING"; renumbering
  // the enum would change the output.
  out += "        STATE              : " + std::to_string(static_cast<int>(state)) + "  " + stateWord(state) + "\r\n";
  out += std::string("                                ") + controlsText(state) + "\r\n";
  out += "        WIN32_EXIT_CODE    : 0  (0x0)\r\n";
  out += "        SERVICE_EXIT_CODE  : 0  (0x0)\r\n";
  out += "        CHECKPOINT         : 0x0\r\n";
  // 0x7d0 is 2000 milliseconds; the other states give no hint.
  out += state == ScState::StartPending ? "        WAIT_HINT          : 0x7d0\r\n"
                                        : "        WAIT_HINT          : 0x0\r\n";
  if (processId > 0) out += "        PID                : " + std::to_string(processId) + "\r\n";
  if (deletePending) out += "        FLAGS              : DELETE_PENDING\r\n";
  return out;
}

std::string scFailedText(std::string_view api, int code) {
  std::string out = "[SC] ";
  out += api;
  out += " FAILED " + std::to_string(code) + ":\r\n\r\n";
  // An unlisted code still shows its number in the line above and gets the generic sentence.
  switch (code) {
    case 5:
      out += "Access is denied.\r\n";
      break;
    case 1056:
      out += "An instance of the service is already running.\r\n";
      break;
    case 1060:
      out += "The specified service does not exist as an installed service.\r\n";
      break;
    case 1062:
      out += "The service has not been started.\r\n";
      break;
    default:
      out += "The operation could not be completed.\r\n";
      break;
  }
  out += "\r\n";
  return out;
}

std::string scUsageText() {
  return "ERROR:  Unrecognized command\r\n\r\n"
         "DESCRIPTION:\r\n"
         "        SC is a command line program used for communicating with the\r\n"
         "        Service Control Manager and services.\r\n"
         "USAGE:\r\n"
         "        sc <server> [command] [service name] <option1> <option2>...\r\n"
         "\r\n"
         "        This stand-in knows the commands query and start.\r\n";
}

}  // namespace devstack
