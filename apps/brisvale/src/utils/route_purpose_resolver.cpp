/*
 * Classifies a connection by testing state first, then by where the node's line ends, then by the
 * client's region. The tests read both the parsed fields and the raw map, so a mark present in
 * either one is enough.
 */
#include "utils/route_purpose_resolver.h"

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {

namespace {

// The raw map's value under `key` in text form, trimmed; empty when missing or null.
QString rawText(const NodeInfo& node, std::string_view key) {
  const platform::Json* value = platform::field(*node.raw, key);
  return value ? platform::trimWs(platform::textForm(*value)) : QString();
}

}  // namespace

bool isTestingNodeItem(const NodePickerItem& item) { return item.attempt.isTestingTab(); }

bool isTestingCandidate(const NodePickerItem& item) {
  return isTestingNodeItem(item) || item.attempt.status == u"testing";
}

bool isChinaMainlandNode(const NodeInfo& node) {
  // Trimming and upper-casing let " cn " match; the raw map is read only when neither the parsed
  // country nor the domestic-only tag has decided.
  return platform::trimWs(node.country).toUpper() == u"CN" || node.isDomesticOnly() ||
         rawText(node, "country").toUpper() == u"CN";
}

RoutePurpose resolveRoutePurpose(const std::optional<NodePickerItem>& item, ClientNetworkRegion region,
                                 const NodeInfo& node) {
  // Testing outranks geography: a mainland node under test gives testing whatever the region.
  if (item && isTestingCandidate(*item)) return RoutePurpose::testing;
  if (rawText(node, "status").toLower() == u"testing") return RoutePurpose::testing;
  if (!isChinaMainlandNode(node)) return RoutePurpose::outbound;
  switch (region) {
    case ClientNetworkRegion::cn:
      return RoutePurpose::domesticCn;
    case ClientNetworkRegion::nonCn:
      return RoutePurpose::returnCn;
    case ClientNetworkRegion::unknown:
      break;
  }
  // Reached only for a mainland node with the region unknown; other nodes returned outbound above
  // without needing the region.
  return RoutePurpose::unknownCn;
}

}  // namespace brisvale
