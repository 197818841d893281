#pragma once

#include <QString>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace brovan {

// The named amounts a statement lists, the same for the server's figures and the local
// ledger's: an amount within 0.001 of zero is dropped; with `largestFirst` the rest go
// largest first, equal ones in the order given.
inline void keepListedAmounts(std::vector<std::pair<QString, double>>& rows, bool largestFirst)
{
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& r) { return std::abs(r.second) <= 0.001; }),
        rows.end());
    if (largestFirst)
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
}

} // namespace brovan
