/*
 * Declares the two controllers behind the LPG pages, one for cylinder stock and one for delivery
 * trips. Each keeps its last result as QVariant data beside a LoadSlot with the loading flag and
 * error text, and one signal announces all of these together. Reading starts in the constructor
 * and again on each reload; marking a trip delivered ends in a reload as well, so the list shows
 * the server's state.
 */
#pragma once

#include <QCoroTask>

#include "core/ui/form_controller.h"
#include "core/ui/load_slot.h"
#include "core/ui/status_filter_controller.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The LPG hub: the cylinder stock summary, read each time the hub opens.
class LpgHubController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stockChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stockChanged)
    Q_PROPERTY(QVariantMap totals READ totals NOTIFY stockChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY stockChanged)
public:
    explicit LpgHubController(QObject* parent = nullptr);
    bool loading() const { return m_stockLoad.loading; }
    QString loadError() const { return m_stockLoad.error; }
    QVariantMap totals() const { return m_totals; }
    QVariantList rows() const { return m_rows; }
    // Starts load() without waiting for it; C++ code that needs to know when the read has ended
    // awaits load() itself.
    Q_INVOKABLE void reload();
    QCoro::Task<> load();

signals:
    void stockChanged();

private:
    LoadSlot m_stockLoad;
    QVariantMap m_totals;
    QVariantList m_rows;
};

// The deliveries of one status (pending at start), and marking one delivered.
class LpgDeliveriesController : public StatusFilterController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool canMark READ canMark NOTIFY accessChanged)
public:
    explicit LpgDeliveriesController(QObject* parent = nullptr);
    bool loading() const { return m_rowsLoad.loading; }
    QString loadError() const { return m_rowsLoad.error; }
    QVariantList rows() const { return m_rows; }
    bool canMark() const;
    Q_INVOKABLE void reload();
    QCoro::Task<> load();
    Q_INVOKABLE void markDelivered(const QString& deliveryId);
    // Gives false without sending anything while another write is busy or when the user lacks the
    // permission that canMark reports.
    QCoro::Task<bool> markDeliveredAsync(QString deliveryId);

signals:
    void rowsChanged();

private:
    // Sends the base class's hook through the same reload as the page, so both read with the
    // current filter.
    void reloadForFilter() override { reload(); }

    LoadSlot m_rowsLoad;
    QVariantList m_rows;
};

} // namespace brovan
