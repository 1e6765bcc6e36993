// The region note of a dedicated order: blank gives no note, the code trimmed in capitals after
// "region:".

#include "models/dedicated_region_note.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace brisvale {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(DedicatedRegionNoteTest, Encode) {
  const std::pair<QString, QString> cases[] = {
      {u""_s, u""_s},                             // blank: no note
      {u"   \t"_s, u""_s},                        // blanks alone: no note
      {u"SG"_s, u"region:SG"_s},                  // the "region:" form
      {u"jp"_s, u"region:JP"_s},                  // lower case: capitals
      {u"  hk "_s, u"region:HK"_s},               // trimmed first
      {u"vultr-sg-1"_s, u"region:VULTR-SG-1"_s},  // a node code as it stands, in capitals
  };
  for (const auto& [code, note] : cases) EXPECT_EQ(DedicatedRegionNote::encode(code), note) << code.toStdString();
}

}  // namespace
}  // namespace brisvale
