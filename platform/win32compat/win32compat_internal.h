#pragma once

// Helpers shared inside win32compat.

#include <string>

namespace platform::win32compat::detail {

// UTF-8 of a NUL-terminated wide text (UTF-32 code points on Linux); bad code points become U+FFFD.
std::string wideToUtf8(const wchar_t* text);

}  // namespace platform::win32compat::detail
