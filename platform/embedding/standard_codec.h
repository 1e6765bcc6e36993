#pragma once

// The standard binary codec of method channels. Plain C++ (no Qt).
//
// Values: one type byte, then the payload, little-endian:
//   0 null, 1 true, 2 false, 3 int32 (4 bytes), 4 int64 (8 bytes), 6 double (8 bytes, aligned
//   to 8), 7 string (size, UTF-8 bytes), 8 byte list (size, bytes), 9 int32 list (size, aligned
//   to 4), 10 int64 list (size, aligned to 8), 11 double list (size, aligned to 8), 12 list
//   (size, values), 13 map (size, key/value pairs in order).
//   Sizes: one byte below 254; 254 then a uint16; 255 then a uint32. Alignment pads with zero
//   bytes up to a multiple of the element size counted from the start of the message.
//   An int64 that fits in 32 bits is written as int32.
// Method call: the method name as a string value, then the arguments (null when none).
// Reply: 0 then the result (success); 1 then code (string), message (string or null) and
// details (error); the empty reply means "not implemented".
// Decoding is strict about structure (unknown type bytes, short input, trailing bytes, nesting
// deeper than kMaxDecodeDepth all fail) and lenient about text (string bytes are not checked).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/embedding/encodable_value.h"
#include "platform/embedding/method_call.h"

namespace platform {

inline constexpr int kMaxDecodeDepth = 256;

// A decoded reply envelope.
struct MethodReply final {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::notImplemented;
  EncodableValue result;        // success
  std::string errorCode;        // error
  std::string errorMessage;     // error ("" when the message was null)
  EncodableValue errorDetails;  // error
};

std::vector<uint8_t> encodeValue(const EncodableValue& value);
// Exactly one value filling the whole input.
std::optional<EncodableValue> decodeValue(const uint8_t* data, std::size_t size);

class StandardMethodCodec final {
 public:
  static const StandardMethodCodec& instance();

  std::vector<uint8_t> encodeMethodCall(const MethodCall& call) const;
  std::optional<MethodCall> decodeMethodCall(const uint8_t* data, std::size_t size) const;

  std::vector<uint8_t> encodeSuccessEnvelope(const EncodableValue& result = EncodableValue()) const;
  std::vector<uint8_t> encodeErrorEnvelope(std::string_view code, std::string_view message = {},
                                           const EncodableValue& details = EncodableValue()) const;
  // The empty input decodes as notImplemented; nullopt when the bytes are not an envelope.
  std::optional<MethodReply> decodeEnvelope(const uint8_t* data, std::size_t size) const;
};

// Everything the decoders make of one input; for fuzzing and diagnostics. Never throws.
struct DecodedMessage final {
  std::optional<EncodableValue> value;
  std::optional<MethodCall> call;
  std::optional<MethodReply> reply;
};
DecodedMessage decodeMessage(const uint8_t* data, std::size_t size);

}  // namespace platform
