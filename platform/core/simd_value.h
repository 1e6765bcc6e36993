#pragma once

// The simdjson value type, declared without simdjson's large header, for the headers of readers.
namespace simdjson::dom {
class element;
}  // namespace simdjson::dom

namespace platform {

// A value of a document read by simdjson's DOM parser; valid while its SimdDocument lives.
using SimdValue = simdjson::dom::element;

}  // namespace platform
