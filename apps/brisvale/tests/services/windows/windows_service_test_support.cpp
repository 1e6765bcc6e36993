#include "windows_service_test_support.h"

namespace brisvale::testing {

platform::CommandResult scStatus(const char* service, int code, const char* word, bool deletePending) {
  QByteArray out = "\r\nSERVICE_NAME: ";
  out += service;
  out += "\r\n        TYPE               : 10  WIN32_OWN_PROCESS  \r\n";
  out += "        STATE              : " + QByteArray::number(code) + "  " + word + "\r\n";
  out += "                                (STOPPABLE, NOT_PAUSABLE, ACCEPTS_SHUTDOWN)\r\n";
  out += "        WIN32_EXIT_CODE    : 0  (0x0)\r\n        SERVICE_EXIT_CODE  : 0  (0x0)\r\n";
  out += "        CHECKPOINT         : 0x0\r\n        WAIT_HINT          : 0x0\r\n";
  if (deletePending) out += "        FLAGS              : DELETE_PENDING\r\n";
  return platform::CommandResult::finished(0, out);
}

platform::CommandResult scMissing() {
  return scFailed(1060, "EnumQueryServicesStatus:OpenService",
                  "The specified service does not exist as an installed service.");
}

platform::CommandResult scFailed(int code, const char* api, const char* text) {
  QByteArray out = "[SC] ";
  out += api;
  out += " FAILED " + QByteArray::number(code) + ":\r\n\r\n" + text + "\r\n\r\n";
  return platform::CommandResult::finished(code % 256, out);
}

// Parameters by value: the call may outlive the caller's values.
QCoro::Task<platform::CommandResult> SlowCommandRunner::run(QString program, QStringList args,
                                                            std::chrono::milliseconds timeout) {
  co_await scheduler_.delay(cost_);
  co_return co_await inner_.run(std::move(program), std::move(args), timeout);
}

}  // namespace brisvale::testing
