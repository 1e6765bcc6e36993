/*
 * Builds the `sc` answers, fake seams and tunnel profile that the service tests run on. The text
 * builders return finished command results, and the missing-service answer is the general failure
 * answer with code 1060. The slow runner spends its cost on the scheduler and then hands the call
 * on. The seam bundle gives its log the clock of that same scheduler, so log times follow virtual
 * time.
 */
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
  // The flag is an extra line after a normal state block, so the state stays readable and the exit
  // code stays 0.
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
  // Just the low byte of the code survives as exit code: 1060 becomes 36, and a multiple of 256
  // would become 0. The full number is in the text.
  return platform::CommandResult::finished(code % 256, out);
}

// Parameters by value: the call may outlive the caller's values.
QCoro::Task<platform::CommandResult> SlowCommandRunner::run(QString program, QStringList args,
                                                            std::chrono::milliseconds timeout) {
  // The delay comes before the inner call and is not taken off `timeout`, which is passed on
  // whole.
  co_await scheduler_.delay(cost_);
  co_return co_await inner_.run(std::move(program), std::move(args), timeout);
}

FakeServiceSeams::FakeServiceSeams(QString programPath)
    : process(std::move(programPath), QStringLiteral("C:\\Users\\u")), log([this] { return scheduler.now(); }) {}

WindowsServiceSeams FakeServiceSeams::seams(PathStyle style) {
  return WindowsServiceSeams{sc, scheduler, environment, files, process, log, readiness, style};
}

VpnProfile sampleProfile() {
  VpnProfile p;
  p.version = QStringLiteral("2");
  p.deviceId = QStringLiteral("dev-1");
  p.nodeId = QStringLiteral("node-7");
  p.address = QStringLiteral("10.8.0.2/32");
  p.dns = {QStringLiteral("192.0.2.53"), QStringLiteral("192.0.2.54")};
  p.allowedIps = {QStringLiteral("0.0.0.0/0"), QStringLiteral("::/0")};
  p.endpointHost = QStringLiteral("vpn.example");
  p.endpointPort = 51820;
  p.serverPublicKey = QStringLiteral("SPK=");
  p.clientPrivateKey = QStringLiteral("CPK=");
  p.clientPublicKey = QStringLiteral("CPUB=");
  p.persistentKeepalive = 25;
  // Non-ASCII letters and quotation marks make the profile exercise JSON encoding and escaping.
  p.displayName = QStringLiteral("东京 \"1\"");
  p.mtu = 1420;
  p.preSharedKey = QStringLiteral("PSK=");
  p.routingMode = QStringLiteral("full");
  return p;
}

}  // namespace brisvale::testing
