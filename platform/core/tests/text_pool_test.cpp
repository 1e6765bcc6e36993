/*
 * Holds TextPool to two promises: its texts equal what fromUtf8 gives, and a repeat shares the
 * first one's buffer until the limit is reached. isSharedWith tells sharing from mere equality.
 */
#include "platform/core/text_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/text.h"

namespace platform {
namespace {

TEST(CoreTextPool, ARepeatSharesTheFirstTextsData) {
  // Equal bytes at two places of a document: one text.
  const std::string document = "public|public|中国香港|中国香港|maintenance";
  const std::string_view bytes(document);
  TextPool pool;
  // Offsets are in bytes: each Chinese text takes 4 * 3 = 12, so the parts begin at 0, 7, 14, 27
  // and 40.
  const QString first = pool.text(bytes.substr(0, 6));
  const QString again = pool.text(bytes.substr(7, 6));
  EXPECT_EQ(first, QStringLiteral("public"));
  EXPECT_TRUE(again.isSharedWith(first));

  const QString chinese = pool.text(bytes.substr(14, 12));
  EXPECT_EQ(chinese, QStringLiteral("中国香港"));
  EXPECT_TRUE(pool.text(bytes.substr(27, 12)).isSharedWith(chinese));
  EXPECT_FALSE(pool.text(bytes.substr(40)).isSharedWith(first));
  EXPECT_EQ(pool.size(), 3u);
}

TEST(CoreTextPool, ConvertsAsFromUtf8) {
  TextPool pool;
  for (const std::string_view bytes : {std::string_view(""), std::string_view("\xFF\xFE"), std::string_view("a\0b", 3),
                                       std::string_view("ab\xE4\xB8")}) {
    // The first call converts and the second looks the text up, so both paths are compared, with
    // invalid and cut-off sequences too.
    EXPECT_EQ(pool.text(bytes), fromUtf8(bytes));
    EXPECT_EQ(pool.text(bytes), fromUtf8(bytes));
  }
  EXPECT_EQ(pool.text("").isNull(), fromUtf8("").isNull());
}

TEST(CoreTextPool, KeepsItsTextsAsItGrowsAndStopsKeepingAtTheLimit) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < TextPool::kMaxTexts + 10; ++i) texts.push_back("region-" + std::to_string(i));
  // The pool's keys view the bytes in `texts`, so the vector is filled before the first lookup;
  // growing it later could move short strings away from under the keys.
  TextPool pool;
  std::vector<QString> firsts;
  for (const std::string& text : texts) firsts.push_back(pool.text(text));
  EXPECT_EQ(pool.size(), TextPool::kMaxTexts);

  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string copy = texts[i];  // the same bytes elsewhere
    const QString again = pool.text(copy);
    EXPECT_EQ(again, fromUtf8(texts[i]));
    EXPECT_EQ(again.isSharedWith(firsts[i]), i < TextPool::kMaxTexts) << texts[i];
  }
}

}  // namespace
}  // namespace platform
