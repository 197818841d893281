#pragma once

#include "core/database/live_query.h"
#include "core/database/picked_row.h"
#include "core/ui/form_controller.h"
#include "core/utils/row_at.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace brovan {

// A list screen over one live query of local rows: how many there are, each row as its
// delegate shows it, whether the first answer is still awaited, and the query's error.
// `rowsChanged` is told when the query's rows or error change, `accessChanged` when the
// signed-in user's keys do; the screen's own actions (create, delete...) follow them.
class LiveListController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
public:
    using FormController::FormController;

    int count() const { return m_count(); }
    bool loading() const;
    QString loadError() const;
    // The row at `index` as the screen shows it (each list says its keys where it follows
    // its query); empty for an index the list no longer holds.
    Q_INVOKABLE QVariantMap row(int index) const { return m_rowAt(index); }
    // The delete dialog opens on a row: its id with the file it was listed from (see
    // takeDeletePick).
    Q_INVOKABLE void pickForDelete(qint64 id) { m_deletePick.pick(id); }

signals:
    void rowsChanged();
    void accessChanged();

protected:
    // Shows `live` (a query of a list of rows), each row as `show` (a `QVariantMap(const
    // Row&)`) gives it to row(int); called once, from the constructor.
    template <class Row, class Show>
    void follow(LiveQuery<std::vector<Row>>* live, Show show)
    {
        followRows(
            live, [live] { return int(live->value().size()); },
            [live, show = std::move(show)](int index) {
                const Row* r = rowAt(live->value(), index);
                return r ? QVariantMap(show(*r)) : QVariantMap();
            });
    }
    // Whether a confirmed delete is of the row the dialog opened on (pickForDelete) while
    // the file it was listed from is still open: after a switch or a reset the id names
    // another company's row, or none. The pick is used up.
    bool takeDeletePick(qint64 id) { return m_deletePick.take(id); }

private:
    void followRows(LiveQueryBase* live, std::function<int()> count, std::function<QVariantMap(int)> showRow);

    LiveQueryBase* m_rows = nullptr;
    std::function<int()> m_count;
    std::function<QVariantMap(int)> m_rowAt;
    PickedRow m_deletePick;
};

} // namespace brovan
