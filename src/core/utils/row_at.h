#pragma once

#include <cstddef>

namespace brovan {

// The row a view names by its index (an int, as QML counts), or null when the index is
// outside the list: a view may ask for a row the list no longer holds while it redraws.
template <class Rows>
const typename Rows::value_type* rowAt(const Rows& rows, int index)
{
    return index < 0 || std::size_t(index) >= rows.size() ? nullptr : &rows[std::size_t(index)];
}

} // namespace brovan
