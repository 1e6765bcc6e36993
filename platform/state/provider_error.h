#pragma once

#include <stdexcept>

namespace platform {

// Misuse of the state container or a value that is not there: a dependency cycle, an override
// after first use, the value of an AsyncValue that has none. The message names the provider.
class ProviderError final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace platform
