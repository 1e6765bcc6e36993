#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace brisvale {

// Readers of an entry point's endpoint label ("203.0.113.7:443", "hk edge 203.0.113.7"), which
// look only at the label's text.

// The first run of four groups of one to three ASCII digits joined by dots, as a regular
// expression (\d{1,3}(?:\.\d{1,3}){3}) finds it; the groups are not range-tested.
std::optional<QString> endpointLabelHost(QStringView label);

// The digits after the first ":" that is followed by two to five ASCII digits, as :(\d{2,5})
// finds them; not range-tested.
std::optional<int> endpointLabelPort(QStringView label);

}  // namespace brisvale
