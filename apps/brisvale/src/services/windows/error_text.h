#pragma once

#include <QString>

#include <exception>

namespace brisvale {

// The text form of an error for diagnostics: WindowsVpnIpcFailure's toString, a channel error's
// text, StateError's message, else what().
QString errorTextOf(const std::exception_ptr& error);

}  // namespace brisvale
