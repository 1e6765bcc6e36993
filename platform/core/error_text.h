#pragma once

#include <QString>

#include <exception>

namespace platform {

// Text of an error for logs and screens: what() of a std::exception, else a fixed text; no
// error gives the empty text. Typed errors keep their text form in what().
QString describeError(const std::exception_ptr& error);

}  // namespace platform
