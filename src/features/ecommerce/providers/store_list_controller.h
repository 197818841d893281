#pragma once

#include "features/ecommerce/providers/store_form_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace brovan {

class LiveQueryBase;

// What the store's list screens share: how many rows they show, whether the first read
// of their list still runs (a failed one has ended too: its failure shows instead), its
// error, and a retry. `rowsChanged` follows the list's answers and its failed reads.
class StoreListController : public StoreFormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
public:
    using StoreFormController::StoreFormController;

    // The rows the screen shows (after its own filter).
    virtual int count() const = 0;
    bool loading() const;
    QString loadError() const;
    // After a failed read: the list is read again.
    Q_INVOKABLE virtual void retry();

signals:
    void rowsChanged();

protected:
    // Shows `list`'s state, and tells `rowsChanged` on its answers after `refresh` (when
    // given) has rebuilt what the screen derives from them.
    void showList(LiveQueryBase* list, std::function<void()> refresh = {});

private:
    LiveQueryBase* m_list = nullptr;
};

} // namespace brovan
