#pragma once

#include "core/database/live_query.h"
#include "core/ui/live_list_controller.h"

#include <QtGlobal>
#include <QtQml/qqmlregistration.h>
#include <utility>
#include <vector>

namespace brovan {

// A list screen over the process-wide stream of one kind of local row (shared by every
// screen that lists them): retry() has that stream read again, for a screen that shows
// its read's error.
class StreamListController : public LiveListController {
    Q_OBJECT
    QML_ANONYMOUS
public:
    Q_INVOKABLE void retry();

protected:
    // `refresh` has the shared stream read again (its providers' invalidate function).
    StreamListController(QObject* parent, void (*refresh)()) : LiveListController(parent), m_refresh(refresh) { }

private:
    void (*m_refresh)();
};

// The same over a stream of `Row`s (each with its local `id`), which the screen's own
// actions read: the listed row of an id.
template <class Row>
class StreamRowsController : public StreamListController {
protected:
    // Shows `live`, each row as `show` (a `QVariantMap(const Row&)`) gives it to row(int).
    template <class Show>
    StreamRowsController(QObject* parent, LiveQuery<std::vector<Row>>* live, Show show, void (*refresh)())
        : StreamListController(parent, refresh), m_live(live)
    {
        follow(m_live, std::move(show));
    }

    // The listed row of local id `id`, or null while the list holds none.
    const Row* findRow(qint64 id) const
    {
        for (const Row& r : m_live->value())
            if (r.id == id)
                return &r;
        return nullptr;
    }

private:
    LiveQuery<std::vector<Row>>* m_live;
};

} // namespace brovan
