#pragma once

#include "core/database/live_query.h"
#include "core/ui/form_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace brovan {

// A list screen over one live query of local rows: how many there are, whether the
// first answer is still awaited, and the query's error. `rowsChanged` is told when the
// query's rows or error change, `accessChanged` when the signed-in user's keys do; the
// screen's own actions (create, delete...) follow them.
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

signals:
    void rowsChanged();
    void accessChanged();

protected:
    // Shows `live` (a query of a list of rows); called once, from the constructor.
    template <class Rows>
    void follow(LiveQuery<Rows>* live)
    {
        followRows(live, [live] { return int(live->value().size()); });
    }

private:
    void followRows(LiveQueryBase* live, std::function<int()> count);

    LiveQueryBase* m_rows = nullptr;
    std::function<int()> m_count;
};

} // namespace brovan
