/*
 * Pairs a UTF-8 text with its JSON-escaped form, built on the calling thread.
 */
#include "platform/storage/prepared_text.h"

#include <utility>

#include "platform/core/json_writer.h"

namespace platform {

PreparedText PreparedText::prepare(std::string utf8) {
  auto escaped = std::make_shared<std::string>();
  // Must precede the move of utf8 below.
  appendJsonString(*escaped, std::string_view(utf8));
  return PreparedText{std::move(utf8), std::move(escaped)};
}

}  // namespace platform
