#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/load_slot.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// A page over one record of the online store's server (payment gateways, store setup,
// store design): the record is read when the page opens, unless a caller started a load
// first; a save needs "settings.manage" and a load that succeeded, so an empty form is
// never posted over the stored record (`canSave`, to which a page adds its own waits).
// `stateChanged` follows the load, the busy flag and the signed-in user's keys.
class StorePageController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
public:
    bool loading() const { return m_load.loading; }
    bool loaded() const { return m_loaded; }
    QString loadError() const { return m_load.error; }
    bool canManage() const;
    virtual bool canSave() const { return m_loaded && !busy() && canManage(); }

    Q_INVOKABLE void reload() { load(); }
    Q_INVOKABLE void save() { saveAsync(); }
    QCoro::Task<void> load();
    virtual QCoro::Task<bool> saveAsync() = 0;

signals:
    void stateChanged();

protected:
    explicit StorePageController(QObject* parent);

    // Reads the record into the page, through m_load.
    virtual QCoro::Task<void> loadRecord() = 0;

    // True, with the reason shown, when the user lacks "settings.manage" or the record
    // has not loaded.
    bool refuseSave();
    // True, with the reason shown, when the user lacks "settings.manage": a write of the
    // page other than its save (an image sent up for it) is refused as the save is.
    bool refuseChange();

    LoadSlot m_load;
    bool m_loaded = false;
    bool m_loadStarted = false; // the opening load is queued; a caller may start one first
};

} // namespace brovan
