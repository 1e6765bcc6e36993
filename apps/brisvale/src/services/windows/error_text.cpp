/*
 * Turns a captured exception into display text by rethrowing it and letting the first matching
 * handler choose the accessor.
 */
#include "services/windows/error_text.h"

#include "platform/embedding/channel_error.h"
#include "services/windows/state_error.h"
#include "services/windows/windows_sc_runner.h"
#include "services/windows/windows_vpn_ipc_failure.h"

namespace brisvale {

QString errorTextOf(const std::exception_ptr& error) {
  // Rethrowing a null pointer is undefined behaviour, so no error returns a null string before the
  // try.
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const WindowsVpnIpcFailure& failure) {
    return failure.toString();
  } catch (const platform::ChannelError& channelError) {
    return channelError.text();
  } catch (const StateError& stateError) {
    return stateError.message();
  } catch (const WindowsCommandError& commandError) {
    // The specific types have to stay above std::exception: StateError derives from it and would
    // otherwise be caught there.
    return commandError.text();
  } catch (const std::exception& other) {
    return QString::fromUtf8(other.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace brisvale
