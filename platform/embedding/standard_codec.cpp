/*
 * Turns EncodableValue trees into bytes and back, and frames them as method calls and reply
 * envelopes. Writer appends to a vector and Reader walks a bounded buffer; both recurse through
 * lists and maps, and both count alignment from the start of the message, so the padding inside a
 * value depends on where it begins. The two mirror each other case by case, and a change to one
 * needs the same change in the other. Writer throws when a size does not fit the format, while
 * Reader returns false on bad input, which the public decoders turn into nullopt.
 */
#include "platform/embedding/standard_codec.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace platform {

// Numbers are copied as they lie in memory on both sides, with no byte swapping, so another host
// order would change the format.
static_assert(std::endian::native == std::endian::little, "the codec writes host order, which must be little-endian");

namespace {

// These numbers are the wire format and must not be renumbered. A number without a name here, such
// as 5, is refused by Reader::value().
enum Tag : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
};

// Appends to a vector owned by the caller. That vector must start empty and hold a single message,
// since align() measures from its beginning.
class Writer final {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

  void byte(uint8_t value) { out_.push_back(value); }

  template <typename T>
  void raw(const T& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out_.insert(out_.end(), bytes, bytes + sizeof(T));
  }

  void bytes(const void* data, std::size_t size) {
    const auto* begin = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), begin, begin + size);
  }

  // At length 9 with alignment 8 this adds seven zeros, so the next byte lands at offset 16; an
  // aligned length adds nothing.
  void align(std::size_t alignment) {
    while (out_.size() % alignment != 0) {
      out_.push_back(0);
    }
  }

  // The shortest form is chosen: 253 is the single byte FD, 254 becomes FE FE 00, and 70000
  // becomes FF 70 11 01 00. The values 254 and 255 cannot stand for themselves because they
  // announce the longer forms.
  void size(std::size_t value) {
    if (value < 254) {
      byte(static_cast<uint8_t>(value));
    } else if (value <= 0xFFFF) {
      byte(254);
      raw(static_cast<uint16_t>(value));
    } else if (value <= std::numeric_limits<uint32_t>::max()) {
      byte(255);
      raw(static_cast<uint32_t>(value));
    } else {
      throw std::length_error("value too large for the standard codec");
    }
  }

  // The padding comes after the size and is written even for an empty list, because the reader
  // skips it before it looks at the elements. The int32 list {1, 2} at the start of a message has
  // its tag at 0, its size at 1, two zeros, and the elements at 4 to 11.
  template <typename T>
  void typedList(uint8_t tag, const std::vector<T>& list) {
    byte(tag);
    size(list.size());
    align(sizeof(T));
    if (!list.empty()) {
      bytes(list.data(), list.size() * sizeof(T));
    }
  }

  void value(const EncodableValue& value) {
    switch (value.type()) {
      case EncodableType::null:
        byte(kNull);
        break;
      case EncodableType::boolean:
        byte(value.get<bool>() ? kTrue : kFalse);
        break;
      case EncodableType::int32:
        byte(kInt32);
        raw(value.get<int32_t>());
        break;
      case EncodableType::int64: {
        // Narrowing loses the original width: an int64 of 5 is read back as an int32, while
        // 2147483648 keeps its eight bytes. Callers that need an int64 must accept both types.
        const int64_t wide = value.get<int64_t>();
        if (wide >= std::numeric_limits<int32_t>::min() && wide <= std::numeric_limits<int32_t>::max()) {
          byte(kInt32);
          raw(static_cast<int32_t>(wide));
        } else {
          byte(kInt64);
          raw(wide);
        }
        break;
      }
      case EncodableType::float64:
        byte(kFloat64);
        // The tag precedes the padding, so a double at the start of a message takes 16 bytes: the
        // tag, seven zeros and the number.
        align(8);
        raw(value.get<double>());
        break;
      case EncodableType::string: {
        const std::string& text = value.get<std::string>();
        byte(kString);
        size(text.size());
        bytes(text.data(), text.size());
        break;
      }
      case EncodableType::uint8List:
        typedList(kUint8List, value.get<std::vector<uint8_t>>());
        break;
      case EncodableType::int32List:
        typedList(kInt32List, value.get<std::vector<int32_t>>());
        break;
      case EncodableType::int64List:
        typedList(kInt64List, value.get<std::vector<int64_t>>());
        break;
      case EncodableType::float64List:
        typedList(kFloat64List, value.get<std::vector<double>>());
        break;
      case EncodableType::list: {
        const EncodableList& list = value.get<EncodableList>();
        byte(kList);
        size(list.size());
        for (const EncodableValue& element : list) {
          // The parameter hides the method of the same name, hence the explicit this.
          this->value(element);
        }
        break;
      }
      case EncodableType::map: {
        const EncodableMap& map = value.get<EncodableMap>();
        byte(kMap);
        size(map.size());
        for (const auto& [key, element] : map) {
          this->value(key);
          this->value(element);
        }
        break;
      }
    }
  }

 private:
  std::vector<uint8_t>& out_;
};

// Reads from a bounded buffer; every method returns false (and reads nothing more) on bad input.
class Reader final {
 public:
  // A null pointer counts as an empty buffer whatever the size says, so the first read fails
  // before it touches memory.
  Reader(const uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}

  bool atEnd() const { return pos_ == size_; }
  // Cannot wrap around, because every read checks what is left before it moves pos_, which
  // therefore never passes size_.
  std::size_t remaining() const { return size_ - pos_; }

  bool byte(uint8_t* out) {
    if (remaining() < 1) return false;
    *out = data_[pos_++];
    return true;
  }

  template <typename T>
  bool raw(T* out) {
    if (remaining() < sizeof(T)) return false;
    // Copied rather than cast: alignment is relative to the message, and the buffer itself may
    // start at an address unsuited to T.
    std::memcpy(out, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }

  bool align(std::size_t alignment) {
    // At position 9 with alignment 8 the padding is 7. At position 16 the inner term gives 8,
    // which the outer modulo turns into 0. The skipped bytes are not compared with zero.
    const std::size_t padding = (alignment - pos_ % alignment) % alignment;
    if (remaining() < padding) return false;
    pos_ += padding;
    return true;
  }

  // Longer forms are accepted for small sizes too: 254 followed by the uint16 5 reads as 5.
  bool size(std::size_t* out) {
    uint8_t first = 0;
    if (!byte(&first)) return false;
    if (first < 254) {
      *out = first;
      return true;
    }
    if (first == 254) {
      uint16_t value = 0;
      if (!raw(&value)) return false;
      *out = value;
      return true;
    }
    uint32_t value = 0;
    if (!raw(&value)) return false;
    *out = value;
    return true;
  }

  template <typename T>
  bool typedList(std::vector<T>* out) {
    std::size_t count = 0;
    if (!size(&count) || !align(sizeof(T))) return false;
    // Dividing avoids the overflow that count * sizeof(T) could have, and the test comes before
    // resize() so that a false count cannot cause a huge allocation. With 20 bytes left, at most
    // two int64 elements pass.
    if (count > remaining() / sizeof(T)) return false;
    out->resize(count);
    if (count != 0) {
      std::memcpy(out->data(), data_ + pos_, count * sizeof(T));
      pos_ += count * sizeof(T);
    }
    return true;
  }

  // The outermost value has depth 0, so depth 256 is still read and 257 fails, which bounds the
  // recursion on hostile nesting. The target is assigned only after its value has been read whole.
  bool value(EncodableValue* out, int depth) {
    if (depth > kMaxDecodeDepth) return false;
    uint8_t tag = 0;
    if (!byte(&tag)) return false;
    switch (tag) {
      case kNull:
        *out = EncodableValue();
        return true;
      case kTrue:
        *out = EncodableValue(true);
        return true;
      case kFalse:
        *out = EncodableValue(false);
        return true;
      case kInt32: {
        int32_t value = 0;
        if (!raw(&value)) return false;
        *out = EncodableValue(value);
        return true;
      }
      case kInt64: {
        int64_t value = 0;
        if (!raw(&value)) return false;
        *out = EncodableValue::int64(value);
        return true;
      }
      case kFloat64: {
        double value = 0;
        if (!align(8) || !raw(&value)) return false;
        *out = EncodableValue(value);
        return true;
      }
      case kString: {
        std::size_t length = 0;
        if (!size(&length) || length > remaining()) return false;
        *out = EncodableValue(std::string(reinterpret_cast<const char*>(data_ + pos_), length));
        pos_ += length;
        return true;
      }
      case kUint8List:
        return typedInto<uint8_t>(out);
      case kInt32List:
        return typedInto<int32_t>(out);
      case kInt64List:
        return typedInto<int64_t>(out);
      case kFloat64List:
        return typedInto<double>(out);
      case kList:
        return listInto(out, depth);
      case kMap:
        return mapInto(out, depth);
      default:
        return false;
    }
  }

 private:
  // The elements of a list, each one level deeper.
  bool listInto(EncodableValue* out, int depth) {
    std::size_t count = 0;
    // Every element takes at least one byte, which bounds the allocation.
    if (!size(&count) || count > remaining()) return false;
    EncodableList list;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      // The element is decoded in place; the recursion never touches this list, so the pointer to
      // its last entry stays valid.
      list.emplace_back();
      if (!value(&list.back(), depth + 1)) return false;
    }
    *out = EncodableValue(std::move(list));
    return true;
  }

  // The pairs of a map, keys and values each one level deeper.
  bool mapInto(EncodableValue* out, int depth) {
    std::size_t count = 0;
    // A pair needs at least two bytes, one tag for the key and one for the element, so five
    // remaining bytes allow two pairs at most.
    if (!size(&count) || count > remaining() / 2) return false;
    EncodableMap map;
    // A repeated text key keeps its first place and takes the last value.
    std::unordered_map<std::string, std::size_t> textKeys;
    for (std::size_t i = 0; i < count; ++i) {
      EncodableValue key;
      EncodableValue element;
      if (!value(&key, depth + 1) || !value(&element, depth + 1)) return false;
      if (const std::string* text = key.string()) {
        // The stored index is the place the new pair is about to take, and it stays right because
        // pairs are only appended. Keys a, b, a with values 1, 2, 3 give a=3, b=2. Keys that are
        // not text skip this test, so repeats of them are all kept.
        auto [it, inserted] = textKeys.emplace(*text, map.size());
        if (!inserted) {
          (map.begin() + static_cast<std::ptrdiff_t>(it->second))->second = std::move(element);
          continue;
        }
      }
      map.append(std::move(key), std::move(element));
    }
    *out = EncodableValue(std::move(map));
    return true;
  }

  template <typename T>
  bool typedInto(EncodableValue* out) {
    std::vector<T> list;
    if (!typedList(&list)) return false;
    *out = EncodableValue(std::move(list));
    return true;
  }

  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace

// Throws std::length_error when a string, list or map is too long for a 32-bit size.
std::vector<uint8_t> encodeValue(const EncodableValue& value) {
  std::vector<uint8_t> out;
  Writer(out).value(value);
  return out;
}

std::optional<EncodableValue> decodeValue(const uint8_t* data, std::size_t size) {
  Reader reader(data, size);
  EncodableValue value;
  // Null or empty input already fails at the tag byte, so it gives nullopt and not a null value.
  if (!reader.value(&value, 0) || !reader.atEnd()) {
    return std::nullopt;
  }
  return value;
}

const StandardMethodCodec& StandardMethodCodec::instance() {
  static const StandardMethodCodec codec;
  return codec;
}

std::vector<uint8_t> StandardMethodCodec::encodeMethodCall(const MethodCall& call) const {
  std::vector<uint8_t> out;
  // One Writer serves both values because the arguments' padding counts from the start of the
  // name. For the method "ab" with the argument 1.5, the name takes bytes 0 to 3, the double's tag
  // is at 4, and the number starts at 8. Encoding the two separately and joining them would
  // misplace it.
  Writer writer(out);
  writer.value(EncodableValue(call.methodName()));
  writer.value(call.arguments());
  return out;
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(const uint8_t* data, std::size_t size) const {
  Reader reader(data, size);
  EncodableValue method;
  EncodableValue arguments;
  // The same reader then continues with the arguments, which keeps their alignment in step with
  // the encoder.
  if (!reader.value(&method, 0) || !method.is<std::string>()) {
    return std::nullopt;
  }
  if (!reader.value(&arguments, 0) || !reader.atEnd()) {
    return std::nullopt;
  }
  return MethodCall(method.get<std::string>(), std::move(arguments));
}

std::vector<uint8_t> StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& result) const {
  std::vector<uint8_t> out;
  Writer writer(out);
  // The leading byte counts towards alignment, so a result encoded by encodeValue() cannot simply
  // be appended to it.
  writer.byte(0);
  writer.value(result);
  return out;
}

std::vector<uint8_t> StandardMethodCodec::encodeErrorEnvelope(std::string_view code, std::string_view message,
                                                              const EncodableValue& details) const {
  std::vector<uint8_t> out;
  Writer writer(out);
  // The three values that follow must keep the order in which decodeEnvelope() reads them.
  writer.byte(1);
  writer.value(EncodableValue(code));
  writer.value(EncodableValue(message));
  writer.value(details);
  return out;
}

std::optional<MethodReply> StandardMethodCodec::decodeEnvelope(const uint8_t* data, std::size_t size) const {
  MethodReply reply;
  // Tested before any reading, since empty input is a valid answer here and not a failure.
  if (data == nullptr || size == 0) {
    reply.kind = MethodReply::Kind::notImplemented;
    return reply;
  }
  Reader reader(data, size);
  uint8_t kind = 0;
  // The result can be ignored, as the check above guarantees at least one byte.
  reader.byte(&kind);
  if (kind == 0) {
    if (!reader.value(&reply.result, 0) || !reader.atEnd()) {
      return std::nullopt;
    }
    reply.kind = MethodReply::Kind::success;
    return reply;
  }
  if (kind != 1) {
    return std::nullopt;
  }
  EncodableValue code;
  EncodableValue message;
  if (!reader.value(&code, 0) || !code.is<std::string>()) {
    return std::nullopt;
  }
  if (!reader.value(&message, 0) || !(message.is<std::string>() || message.isNull())) {
    return std::nullopt;
  }
  if (!reader.value(&reply.errorDetails, 0) || !reader.atEnd()) {
    return std::nullopt;
  }
  reply.kind = MethodReply::Kind::error;
  reply.errorCode = code.get<std::string>();
  if (const std::string* text = message.string()) {
    reply.errorMessage = *text;
  }
  return reply;
}

// The three attempts are independent, and those that fail leave their field empty. The bytes 07 01
// 61 00 decode as a call of "a" with null arguments, but not as a single value, because a byte is
// left over, nor as an envelope, because it would start with 0 or 1.
DecodedMessage decodeMessage(const uint8_t* data, std::size_t size) {
  DecodedMessage decoded;
  const StandardMethodCodec& codec = StandardMethodCodec::instance();
  decoded.value = decodeValue(data, size);
  decoded.call = codec.decodeMethodCall(data, size);
  decoded.reply = codec.decodeEnvelope(data, size);
  return decoded;
}

}  // namespace platform
