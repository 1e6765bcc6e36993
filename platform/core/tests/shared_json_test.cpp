#include "platform/core/shared_json.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CoreSharedJson, CopiesShareOneTreeUntilOneIsChanged) {
  const SharedJson first(Json{{"line_id", "hk"}});
  SharedJson second = first;
  EXPECT_EQ(&first.get(), &second.get());

  second.edit()["line_id"] = "jp";
  EXPECT_EQ(first->at("line_id"), "hk");
  EXPECT_EQ(second->at("line_id"), "jp");
  EXPECT_NE(first, second);

  // The sole holder changes its tree in place.
  const Json* before = &second.get();
  second.edit()["candidate_id"] = "c1";
  EXPECT_EQ(&second.get(), before);
}

TEST(CoreSharedJson, EmptyIsTheEmptyObjectAndComparesByValue) {
  SharedJson empty;
  EXPECT_TRUE(empty->is_object());
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(empty, SharedJson(Json::object()));
  EXPECT_EQ(SharedJson(Json{{"a", 1}}), SharedJson(Json{{"a", 1}}));

  empty.edit()["a"] = 1;
  EXPECT_EQ(*empty, (Json{{"a", 1}}));
  EXPECT_TRUE(SharedJson()->empty());
}

}  // namespace
}  // namespace platform
