#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>

namespace brovan {

// A list model whose rows a new list replaces by the smallest middle range that changed:
// the rows alike at both ends stay as they are, the common part of the middle is changed
// in place and the rest removed or inserted, so a view keeps its position and its other
// rows (and a field typed in keeps its focus) when one row is inserted, changed or
// removed.
class MiddleRangeListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
protected:
    using QAbstractListModel::QAbstractListModel;

    // Makes `current` (the model's rows) equal to `next`, telling the views what changed;
    // rows are taken out of `next` when it is passed as an rvalue, copied otherwise.
    // Gives whether the count changed.
    template <class Rows, class Next>
    bool replaceRows(Rows& current, Next&& next)
    {
        constexpr bool take = !std::is_lvalue_reference_v<Next>;
        // Compared through const views, so that neither list is detached by the look.
        const auto& was = std::as_const(current);
        const auto& now = std::as_const(next);
        const qsizetype oldN = qsizetype(was.size()), newN = qsizetype(now.size());
        qsizetype prefix = 0;
        while (prefix < oldN && prefix < newN && was[prefix] == now[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < oldN - prefix && suffix < newN - prefix && was[oldN - 1 - suffix] == now[newN - 1 - suffix])
            ++suffix;
        const int first = int(prefix);
        const int oldMid = int(oldN - prefix - suffix), newMid = int(newN - prefix - suffix);
        const int common = std::min(oldMid, newMid);
        for (int i = 0; i < common; ++i) {
            if constexpr (take)
                current[first + i] = std::move(next[first + i]);
            else
                current[first + i] = next[first + i];
        }
        if (common > 0)
            emit dataChanged(index(first), index(first + common - 1));
        if (oldMid > common) {
            beginRemoveRows({}, first + common, first + oldMid - 1);
            current.erase(current.begin() + first + common, current.begin() + first + oldMid);
            endRemoveRows();
        } else if (newMid > common) {
            beginInsertRows({}, first + common, first + newMid - 1);
            const auto from = next.begin() + first + common, to = next.begin() + first + newMid;
            if constexpr (requires { current.insert(current.begin(), from, to); }) {
                if constexpr (take)
                    current.insert(current.begin() + first + common, std::make_move_iterator(from), std::make_move_iterator(to));
                else
                    current.insert(current.begin() + first + common, from, to);
            } else {
                // A QList has no insert of a range: one row at a time.
                for (int i = common; i < newMid; ++i) {
                    if constexpr (take)
                        current.insert(first + i, std::move(next[first + i]));
                    else
                        current.insert(first + i, next[first + i]);
                }
            }
            endInsertRows();
        }
        return oldN != newN;
    }
};

} // namespace brovan
