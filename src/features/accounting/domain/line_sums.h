#pragma once

namespace brovan {

// The sum of one amount (the debit or the credit column) over a journal's lines.
template <class Lines, class Line>
double sumOf(const Lines& lines, double Line::*amount)
{
    double sum = 0;
    for (const Line& l : lines)
        sum += l.*amount;
    return sum;
}

} // namespace brovan
