#pragma once

namespace brovan {

// The sum of one amount over rows, in their order: the debit or the credit column of a
// journal's lines, the balances of a list of accounts.
template <class Lines, class Line>
double sumOf(const Lines& lines, double Line::*amount)
{
    double sum = 0;
    for (const Line& l : lines)
        sum += l.*amount;
    return sum;
}

} // namespace brovan
