#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/load_slot.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QVariantList>
#include <functional>
#include <memory>

namespace brovan {

struct DistOrder;

// What one hub screen shares: a read in flight, its failure and a refresh. The hub's
// screens tell each other after a write (a payment or a delivery) through
// DistributionNews, so the dashboard beneath a list is read again at once.
class DistributionReadController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
public:
    using FormController::FormController;
    bool loading() const { return m_load.loading; }
    QString loadError() const { return m_load.error; }
    Q_INVOKABLE void refresh() { load(); }

signals:
    void stateChanged();
    void accessChanged();

protected:
    virtual QCoro::Task<void> load() = 0;
    // One read of the screen: `keep` takes its answer once it came back (an older read
    // that ends late is ignored, a failure keeps what was shown).
    QCoro::Task<void> read(std::function<QCoro::Task<>()> fetch, std::function<void()> keep);
    // Loading from the start: every screen reads as it opens.
    LoadSlot m_load{.loading = true};
};

class DistributionNews : public QObject {
    Q_OBJECT
public:
    static DistributionNews& instance();
signals:
    void dashboardStale();
    void receivablesStale();
    void ordersStale();
};

// The hub's key figures and top dealers.
class DistributionHubController : public DistributionReadController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int activeDistributors READ activeDistributors NOTIFY stateChanged)
    Q_PROPERTY(int pendingOrders READ pendingOrders NOTIFY stateChanged)
    Q_PROPERTY(double totalReceivable READ totalReceivable NOTIFY stateChanged)
    Q_PROPERTY(double monthSales READ monthSales NOTIFY stateChanged)
    // {name, area, sales, balance}
    Q_PROPERTY(QVariantList topDealers READ topDealers NOTIFY stateChanged)
public:
    explicit DistributionHubController(QObject* parent = nullptr);
    int activeDistributors() const { return m_active; }
    int pendingOrders() const { return m_pending; }
    double totalReceivable() const { return m_receivable; }
    double monthSales() const { return m_monthSales; }
    QVariantList topDealers() const { return m_top; }

protected:
    QCoro::Task<void> load() override;

private:
    int m_active = 0;
    int m_pending = 0;
    double m_receivable = 0;
    double m_monthSales = 0;
    QVariantList m_top;
};

// The dealers' dues and the collection of a payment, which needs
// "accounting.payment.create" (here and in the view).
class DistReceivablesController : public DistributionReadController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double totalReceivable READ totalReceivable NOTIFY stateChanged)
    Q_PROPERTY(int overLimitCount READ overLimitCount NOTIFY stateChanged)
    // {id, name, subtitle, balance, phone, overLimit}
    Q_PROPERTY(QVariantList dealers READ dealers NOTIFY stateChanged)
    Q_PROPERTY(bool canCollect READ canCollect NOTIFY accessChanged)
    Q_PROPERTY(QString amountError READ amountError NOTIFY amountErrorChanged)
public:
    explicit DistReceivablesController(QObject* parent = nullptr);
    double totalReceivable() const { return m_total; }
    int overLimitCount() const { return m_over; }
    QVariantList dealers() const { return m_dealers; }
    bool canCollect() const;
    QString amountError() const { return m_amountError; }
    // The dealer's balance as it stands, to the paisa ("1234.56", "300").
    Q_INVOKABLE QString amountTextFor(double balance) const;
    Q_INVOKABLE QVariantList methods() const;
    Q_INVOKABLE void collect(const QString& dealerId, const QString& amountText, const QString& method)
    {
        collectAsync(dealerId, amountText, method);
    }
    QCoro::Task<bool> collectAsync(QString dealerId, QString amountText, QString method);
    Q_INVOKABLE void call(const QString& phone) const;
    Q_INVOKABLE void clearAmountError();

signals:
    void collected();
    void amountErrorChanged();

protected:
    QCoro::Task<void> load() override;

private:
    double m_total = 0;
    int m_over = 0;
    QVariantList m_dealers;
    QString m_amountError;
};

// Dealer orders by status; marking a pending order delivered needs
// "sales.delivery.manage" and sends once while it runs (per order).
class DistOrdersController : public DistributionReadController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged) // "": every order
    // {id, dealer, subtitle, status, pending, amount, delivering}
    Q_PROPERTY(QVariantList orders READ orders NOTIFY stateChanged)
    Q_PROPERTY(bool canDeliver READ canDeliver NOTIFY accessChanged)
public:
    explicit DistOrdersController(QObject* parent = nullptr);
    ~DistOrdersController() override;
    QString filter() const { return m_filter; }
    void setFilter(const QString& f);
    QVariantList orders() const;
    bool canDeliver() const;
    // {value, label} of "" (all) and the three statuses.
    Q_INVOKABLE QVariantList filters() const;
    Q_INVOKABLE void deliver(const QString& orderId) { deliverAsync(orderId); }
    QCoro::Task<bool> deliverAsync(QString orderId);
    static QString statusLabel(const QString& status);

signals:
    void filterChanged();

protected:
    QCoro::Task<void> load() override;

private:
    QString m_filter = QStringLiteral("pending");
    // The lists fetched while this screen is open, per filter (a filter met again shows
    // its list until it is refreshed).
    QHash<QString, std::shared_ptr<QList<DistOrder>>> m_cache;
    QSet<QString> m_delivering;
};

} // namespace brovan
