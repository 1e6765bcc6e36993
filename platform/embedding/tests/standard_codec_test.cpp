/*
 * Pins down the binary message format by comparing exact bytes and by sending values through
 * encoding and back. Plain values come first, then method calls and reply envelopes, which are
 * built from the same value encoding, and then input that must be refused. Small helpers build
 * byte strings by hand, so the expected bytes do not depend on the encoder under test. The last
 * test leaves the wire and checks how the ordered map finds, replaces and removes entries, which
 * the comparisons of decoded maps rely on.
 */
#include "platform/embedding/standard_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes ints so that hex values above 127 and character literals can share one list without a cast
// on each.
Bytes bytesOf(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A failed decode is reported here and then replaced by a marker string, so the caller's
// comparison fails with a readable value and does not touch an empty optional.
EncodableValue roundTrip(const EncodableValue& value) {
  const Bytes bytes = encodeValue(value);
  std::optional<EncodableValue> decoded = decodeValue(bytes.data(), bytes.size());
  EXPECT_TRUE(decoded.has_value());
  return decoded.value_or(EncodableValue("<decode failed>"));
}

TEST(EmbeddingCodec, EveryTypeRoundTrips) {
  const EncodableMap nested{{"inner", EncodableList{1, "x", EncodableMap{{"k", nullptr}}}}};
  // The int64 values lie outside the int32 range, as smaller ones would come back with the other
  // type. The text with a nul gives its length of 10, since a plain literal would be cut at the
  // nul. The lengths 300 and 70000 need the two-byte and the four-byte size.
  const std::vector<EncodableValue> values = {
      EncodableValue(),
      true,
      false,
      int32_t{0},
      int32_t{-5},
      std::numeric_limits<int32_t>::min(),
      std::numeric_limits<int32_t>::max(),
      EncodableValue::int64(std::numeric_limits<int64_t>::min()),
      EncodableValue::int64(int64_t{1} << 40),
      0.0,
      -2.5,
      std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::denorm_min(),
      "",
      "plain",
      std::string("nul\0inside", 10),
      "\xE4\xB8\xAD\xE6\x96\x87",
      std::string(300, 'a'),
      std::string(70000, 'b'),
      std::vector<uint8_t>{},
      std::vector<uint8_t>{0, 1, 255},
      std::vector<int32_t>{-1, 0, 7},
      std::vector<int64_t>{int64_t{1} << 50, -3},
      std::vector<double>{1.5, -0.25},
      EncodableList{},
      EncodableList{nullptr, true, 3, "four", 5.5, EncodableList{6}},
      EncodableMap{},
      EncodableMap{{"z", 1}, {"a", 2}, {3, "int key"}, {nullptr, "null key"}},
      nested,
  };
  for (const EncodableValue& value : values) {
    EXPECT_EQ(roundTrip(value), value) << value.typeName();
  }
  // NaN is not equal to itself; its bytes must survive.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EncodableValue decoded = roundTrip(nan);
  // The type is checked first because get<double>() is meant for a value that holds a double.
  ASSERT_TRUE(decoded.is<double>());
  EXPECT_TRUE(std::isnan(decoded.get<double>()));
}

TEST(EmbeddingCodec, Int64ThatFitsIsWrittenAsInt32) {
  // 51820 is 0xCA6C, so after tag 3 come 6C CA 00 00, lowest byte first.
  EXPECT_EQ(encodeValue(EncodableValue::int64(51820)), bytesOf({3, 0x6C, 0xCA, 0, 0}));
  EXPECT_EQ(roundTrip(EncodableValue::int64(-5)), EncodableValue(int32_t{-5}));
  // 1 << 31 is 2147483648, one more than the largest int32, so it keeps its 64 bits. The smallest
  // int32 on the next line still fits and is shortened.
  EXPECT_TRUE(roundTrip(EncodableValue::int64(int64_t{1} << 31)).is<int64_t>());
  EXPECT_TRUE(roundTrip(EncodableValue::int64(std::numeric_limits<int32_t>::min())).is<int32_t>());
  // Source types: 32-bit ints stay int32, 64-bit ones that fit become int32 on the wire.
  EXPECT_TRUE(EncodableValue(7).is<int32_t>());
  EXPECT_TRUE(EncodableValue(int64_t{7}).is<int64_t>());
  // The width of the source type is lost on the wire, so a receiver that expects a 64-bit number
  // must accept an int32 as well.
  EXPECT_TRUE(roundTrip(EncodableValue(int64_t{7})).is<int32_t>());
}

// One row is used in both directions, so its value must be one that decoding gives back unchanged.
// An int64 that fits 32 bits would not do.
struct KnownEncoding {
  const char* name;
  EncodableValue value;
  Bytes bytes;
};

TEST(EmbeddingCodec, KnownEncodings) {
  // Sizes up to 253 take one byte; 254 announces a 16-bit size and 255 a 32-bit one, so 65536 is
  // written 255, 0, 0, 1, 0. Numeric lists are padded to their element size: the int32 list has
  // tag and count at offsets 0 and 1, two zeros, and its first element at offset 4. The empty
  // double list is padded to 8 bytes all the same.
  const std::vector<KnownEncoding> cases = {
      {"null", EncodableValue(), bytesOf({0})},
      {"true", true, bytesOf({1})},
      {"false", false, bytesOf({2})},
      {"int32", -2, bytesOf({3, 0xFE, 0xFF, 0xFF, 0xFF})},
      {"int64", EncodableValue::int64(int64_t{1} << 40), bytesOf({4, 0, 0, 0, 0, 0, 1, 0, 0})},
      // The double is aligned to 8 bytes from the message start.
      {"double", 1.5, bytesOf({6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
      {"string", "hi", bytesOf({7, 2, 'h', 'i'})},
      {"empty string", "", bytesOf({7, 0})},
      {"string of 253", std::string(253, 'x'), bytesOf({7, 253}) + Bytes(253, 'x')},
      {"string of 254", std::string(254, 'x'), bytesOf({7, 254, 254, 0}) + Bytes(254, 'x')},
      {"string of 65536", std::string(65536, 'y'), bytesOf({7, 255, 0, 0, 1, 0}) + Bytes(65536, 'y')},
      {"bytes", std::vector<uint8_t>{1, 2, 3}, bytesOf({8, 3, 1, 2, 3})},
      {"int32 list", std::vector<int32_t>{1, 2}, bytesOf({9, 2, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0})},
      {"int64 list", std::vector<int64_t>{1}, bytesOf({10, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
      {"double list", std::vector<double>{}, bytesOf({11, 0, 0, 0, 0, 0, 0, 0})},
      {"list", EncodableList{1, "a"}, bytesOf({12, 2, 3, 1, 0, 0, 0, 7, 1, 'a'})},
      {"map keeps order", EncodableMap{{"b", true}, {"a", nullptr}}, bytesOf({13, 2, 7, 1, 'b', 1, 7, 1, 'a', 0})},
  };
  for (const KnownEncoding& known : cases) {
    EXPECT_EQ(encodeValue(known.value), known.bytes) << known.name;
    std::optional<EncodableValue> decoded = decodeValue(known.bytes.data(), known.bytes.size());
    // Stops at the first row that does not decode, because the next line reads the optional.
    ASSERT_TRUE(decoded.has_value()) << known.name;
    EXPECT_EQ(*decoded, known.value) << known.name;
  }
}

TEST(EmbeddingCodec, MethodCallAndEnvelopes) {
  const StandardMethodCodec& codec = StandardMethodCodec::instance();
  // A call is two values in a row, name and arguments, with no byte in front. Missing arguments
  // are written as null, the closing 0.
  EXPECT_EQ(codec.encodeMethodCall(MethodCall("status")), bytesOf({7, 6}) + textBytes("status") + bytesOf({0}));
  const MethodCall call("connect",
                        EncodableMap{{"session_nonce", "n"}, {"profile", EncodableMap{{"endpoint_port", 51820}}}});
  const Bytes callBytes = codec.encodeMethodCall(call);
  std::optional<MethodCall> decodedCall = codec.decodeMethodCall(callBytes.data(), callBytes.size());
  ASSERT_TRUE(decodedCall.has_value());
  EXPECT_EQ(*decodedCall, call);

  // The first 0 marks success and the second is the null result.
  EXPECT_EQ(codec.encodeSuccessEnvelope(), bytesOf({0, 0}));
  // Alignment counts from the message start, so the envelope byte shifts the padding.
  EXPECT_EQ(codec.encodeSuccessEnvelope(0.0), bytesOf({0, 6, 0, 0, 0, 0, 0, 0}) + Bytes(8, 0));
  // After the 1 for an error come three values: the code, the message as an empty string (7, 0)
  // and null details (0).
  EXPECT_EQ(codec.encodeErrorEnvelope("invalid_args"),
            bytesOf({1, 7, 12}) + textBytes("invalid_args") + bytesOf({7, 0, 0}));

  const Bytes success = codec.encodeSuccessEnvelope(EncodableMap{{"ok", false}});
  std::optional<MethodReply> reply = codec.decodeEnvelope(success.data(), success.size());
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->kind, MethodReply::Kind::success);
  EXPECT_EQ(reply->result, EncodableValue(EncodableMap{{"ok", false}}));

  const Bytes error = codec.encodeErrorEnvelope("missing_profile", "why", EncodableList{1});
  reply = codec.decodeEnvelope(error.data(), error.size());
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->kind, MethodReply::Kind::error);
  EXPECT_EQ(reply->errorCode, "missing_profile");
  EXPECT_EQ(reply->errorMessage, "why");
  EXPECT_EQ(reply->errorDetails, EncodableValue(EncodableList{1}));

  // A null message is accepted as an empty one.
  const Bytes nullMessage = bytesOf({1, 7, 1, 'c', 0, 0});
  reply = codec.decodeEnvelope(nullMessage.data(), nullMessage.size());
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->errorMessage, "");

  // An empty reply has no envelope byte at all and stands for notImplemented; it is not a decoding
  // error.
  reply = codec.decodeEnvelope(nullptr, 0);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->kind, MethodReply::Kind::notImplemented);
}

TEST(EmbeddingCodec, InvalidUtf8IsKeptAsBytes) {
  // A success envelope around a string of three bytes: FF is never valid in UTF-8, and C3 opens a
  // two-byte character that does not follow. Decoding must neither refuse nor replace them; textOf
  // does the replacing later.
  const Bytes bytes = bytesOf({0, 7, 3, 0xFF, 'a', 0xC3});
  std::optional<MethodReply> reply = StandardMethodCodec::instance().decodeEnvelope(bytes.data(), bytes.size());
  ASSERT_TRUE(reply.has_value());
  // The literal is split because a hex escape takes every hex digit that follows, and "a" is one:
  // written together it would read as \xFFa.
  EXPECT_EQ(reply->result, EncodableValue(std::string("\xFF"
                                                      "a"
                                                      "\xC3")));
}

TEST(EmbeddingCodec, DuplicateTextKeysKeepFirstPlaceAndLastValue) {
  // Three entries on the wire: a = 1, b = null, a = 2. The second "a" overwrites the value but not
  // the position, which leaves two entries with "a" still first. Map equality looks at order, so
  // the comparison checks the position too.
  const Bytes bytes = bytesOf({13, 3, 7, 1, 'a', 3, 1, 0, 0, 0, 7, 1, 'b', 0, 7, 1, 'a', 3, 2, 0, 0, 0});
  std::optional<EncodableValue> decoded = decodeValue(bytes.data(), bytes.size());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, EncodableValue(EncodableMap{{"a", 2}, {"b", nullptr}}));
}

// Each level is a list tag and a count of 1, with a null in the innermost list. Depth 2 gives 12,
// 1, 12, 1, 0.
Bytes deepList(int depth) {
  Bytes out;
  for (int i = 0; i < depth; ++i) {
    out.push_back(12);
    out.push_back(1);
  }
  out.push_back(0);
  return out;
}

struct Malformed {
  const char* name;
  Bytes bytes;
};

TEST(EmbeddingCodec, MalformedInputIsRejected) {
  // Each row breaks one rule. The short double has its tag, seven bytes of padding and then one
  // byte of eight. In "missing padding" the int32 list ends before offset 4, where its element
  // would start. The huge counts promise up to 4294967295 elements with one or two bytes left. The
  // trailing byte follows a complete null, so a valid beginning is not enough.
  const std::vector<Malformed> values = {
      {"empty", {}},
      {"unknown tag 5", bytesOf({5, 0})},
      {"unknown tag 14", bytesOf({14, 0})},
      {"unknown tag 200", bytesOf({200})},
      {"short int32", bytesOf({3, 1, 2})},
      {"short int64", bytesOf({4, 1, 2, 3, 4})},
      {"short double", bytesOf({6, 0, 0, 0, 0, 0, 0, 0, 1})},
      {"missing padding", bytesOf({9, 1, 1})},
      {"string longer than input", bytesOf({7, 5, 'a'})},
      {"short 16-bit size", bytesOf({7, 254, 1})},
      {"short 32-bit size", bytesOf({7, 255, 1, 0})},
      {"huge list count", bytesOf({12, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0})},
      {"huge map count", bytesOf({13, 255, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0})},
      {"huge int64 list", bytesOf({10, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
      {"map without value", bytesOf({13, 1, 7, 1, 'a'})},
      {"list short one element", bytesOf({12, 2, 0})},
      {"trailing byte", bytesOf({0, 0})},
      {"too deep", deepList(kMaxDecodeDepth + 1)},
  };
  for (const Malformed& bad : values) {
    EXPECT_FALSE(decodeValue(bad.bytes.data(), bad.bytes.size()).has_value()) << bad.name;
  }
  // The limit itself is still accepted, and the row above with one level more is not. Without this
  // pair a decoder that refused nesting altogether would pass.
  const Bytes deepEnough = deepList(kMaxDecodeDepth);
  EXPECT_TRUE(decodeValue(deepEnough.data(), deepEnough.size()).has_value());

  const StandardMethodCodec& codec = StandardMethodCodec::instance();
  // Arguments must be present even when there are none to give: "m" needs the null byte that
  // encodeMethodCall writes for "status". A second byte after that null is refused again.
  const std::vector<Malformed> calls = {
      {"empty", {}},
      {"name not a string", bytesOf({3, 1, 0, 0, 0, 0})},
      {"no arguments", bytesOf({7, 1, 'm'})},
      {"trailing byte", bytesOf({7, 1, 'm', 0, 0})},
  };
  for (const Malformed& bad : calls) {
    EXPECT_FALSE(codec.decodeMethodCall(bad.bytes.data(), bad.bytes.size()).has_value()) << bad.name;
  }
  // An error needs its code as a string, its message as a string or null, and its details. In the
  // last row the 0 is taken as a null message, which leaves no bytes for the details. Empty input
  // is not listed, since it is a valid reply.
  const std::vector<Malformed> envelopes = {
      {"unknown kind", bytesOf({2, 0})},
      {"success without value", bytesOf({0})},
      {"success with trailing byte", bytesOf({0, 0, 0})},
      {"error code not a string", bytesOf({1, 0, 0, 0})},
      {"error message an int", bytesOf({1, 7, 1, 'c', 3, 0, 0, 0, 0, 0})},
      {"error without details", bytesOf({1, 7, 1, 'c', 0})},
  };
  for (const Malformed& bad : envelopes) {
    EXPECT_FALSE(codec.decodeEnvelope(bad.bytes.data(), bad.bytes.size()).has_value()) << bad.name;
  }
  // The combined decoder used by fuzzing agrees.
  const DecodedMessage nothing = decodeMessage(nullptr, 0);
  EXPECT_FALSE(nothing.value.has_value());
  EXPECT_FALSE(nothing.call.has_value());
  ASSERT_TRUE(nothing.reply.has_value());
  EXPECT_EQ(nothing.reply->kind, MethodReply::Kind::notImplemented);
}

TEST(EmbeddingEncodableMap, FindMatchesTextKeysAndSetKeepsPlace) {
  EncodableMap map{{"a", 1}, {2, "two"}};
  // A new key goes to the end, so "b" becomes the third entry. Setting "a" again on the next line
  // changes its value and leaves it first.
  map.set("b", 3);
  map.set("a", 4);
  ASSERT_NE(map.find("a"), nullptr);
  EXPECT_EQ(*map.find("a"), EncodableValue(4));
  // Text does not match a number: the entry was stored under the integer 2 and is found only with
  // an integer key.
  EXPECT_EQ(map.find("2"), nullptr);
  ASSERT_NE(map.find(EncodableValue(2)), nullptr);
  EXPECT_EQ(map.begin()->first, EncodableValue("a"));
  EXPECT_EQ((map.begin() + 2)->first, EncodableValue("b"));
  EXPECT_TRUE(map.remove("a"));
  EXPECT_FALSE(map.contains("a"));
  // Three entries before the removal, two after it: 2 and "b".
  EXPECT_EQ(map.size(), 2u);
  // Two maps with the same entries in another order are not equal. The tests above depend on this
  // when they compare decoded maps.
  EXPECT_NE(EncodableValue(EncodableMap{{"x", 1}, {"y", 2}}), EncodableValue(EncodableMap{{"y", 2}, {"x", 1}}));
}

}  // namespace
}  // namespace platform
