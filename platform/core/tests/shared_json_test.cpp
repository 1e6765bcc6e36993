/*
 * Pins SharedJson, a copy-on-write handle to a JSON tree that can also start from a Source, which
 * makes the tree on demand. Copies share one tree until edit(), which detaches a shared holder but
 * changes a sole holder's tree in place. With a Source, type() and write() work without a build,
 * the first read builds the tree for all copies, and a build that throws leaves the value ready
 * for another try.
 */
#include "platform/core/shared_json.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/json_writer.h"

namespace platform {
namespace {

TEST(CoreSharedJson, CopiesShareOneTreeUntilOneIsChanged) {
  const SharedJson first(Json{{"line_id", "hk"}});
  SharedJson second = first;
  // Equal addresses prove sharing; equal values would not.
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

// A tree of one member, counting its builds.
class CountedSource final : public SharedJson::Source {
 public:
  explicit CountedSource(std::string id) : id_(std::move(id)) {}
  Json::value_t type() const noexcept override { return Json::value_t::object; }
  Json build() const override {
    // fetch_add returns the count before this call. With failures = 1 the first call sees 0 and
    // throws, and the second sees 1 and builds.
    if (builds.fetch_add(1) < failures) throw std::bad_alloc();
    return Json{{"line_id", id_}};
  }
  void write(JsonWriter& w) const override {
    w.beginObject();
    w.key("line_id");
    w.utf8(id_);
    w.endObject();
  }
  // Mutable because build() is const, atomic because several threads may reach it at once.
  mutable std::atomic<int> builds{0};
  int failures = 0;

 private:
  std::string id_;
};

TEST(CoreSharedJson, ASourceIsBuiltOnceOnTheFirstReadByAnyThread) {
  const auto source = std::make_shared<const CountedSource>("hk");
  const SharedJson value(source);
  const SharedJson copy = value;
  EXPECT_EQ(value.type(), Json::value_t::object);
  EXPECT_EQ(source->builds.load(), 0);

  std::vector<const Json*> seen(8, nullptr);
  {
    // The jthreads join when this scope ends, so every slot of seen is filled before it is
    // checked.
    std::vector<std::jthread> readers;
    // Each thread writes only its own slot, and the vector is already at full size, so the
    // references stay valid.
    for (auto& tree : seen) readers.emplace_back([&tree, &copy] { tree = &copy.get(); });
  }
  EXPECT_EQ(source->builds.load(), 1);
  for (const Json* tree : seen) EXPECT_EQ(tree, &value.get());
  EXPECT_EQ(*value, (Json{{"line_id", "hk"}}));
  EXPECT_EQ(value, SharedJson(Json{{"line_id", "hk"}}));
  EXPECT_NE(value, SharedJson(std::make_shared<const CountedSource>("jp")));
}

TEST(CoreSharedJson, ABuildThatThrewIsTriedAgainOnTheNextRead) {
  auto source = std::make_shared<CountedSource>("hk");
  source->failures = 1;
  const SharedJson value{std::shared_ptr<const CountedSource>(source)};
  EXPECT_THROW(value.get(), std::bad_alloc);
  EXPECT_EQ(*value, (Json{{"line_id", "hk"}}));
  EXPECT_EQ(source->builds.load(), 2);
}

TEST(CoreSharedJson, ASourceIsWrittenWithoutBeingBuilt) {
  const auto source = std::make_shared<const CountedSource>("香港 \"01\"");
  std::string written;
  JsonWriter w(written);
  SharedJson(source).write(w);
  EXPECT_EQ(source->builds.load(), 0);

  std::string fromTree;
  JsonWriter reference(fromTree);
  // Dereferencing forces the build, which gives the reference output for the direct write above.
  reference.value(*SharedJson(source));
  EXPECT_EQ(written, fromTree);
}

TEST(CoreSharedJson, ChangingASourcedValueGivesTheCopyATreeOfItsOwn) {
  const SharedJson first(std::make_shared<const CountedSource>("hk"));
  SharedJson second = first;
  second.edit()["candidate_id"] = "c1";
  EXPECT_EQ(*first, (Json{{"line_id", "hk"}}));
  EXPECT_EQ(*second, (Json{{"line_id", "hk"}, {"candidate_id", "c1"}}));

  std::string written;
  JsonWriter w(written);
  second.write(w);
  // Members come out in insertion order; sorted keys would put candidate_id first.
  EXPECT_EQ(written, R"({"line_id":"hk","candidate_id":"c1"})");
}

}  // namespace
}  // namespace platform
