#pragma once

#include <QCoroTask>

#include "core/database/generated/verticals.g.h"
#include "features/showroom/data/showroom_repository.h"
#include "core/database/live_query.h"
#include "core/ui/form_controller.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class LiveContacts;

// The showroom hub: every sale, newest first, with the three key figures.
class ShowroomHubController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(double totalDue READ totalDue NOTIFY rowsChanged)
    Q_PROPERTY(double totalCollected READ totalCollected NOTIFY rowsChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY accessChanged)
public:
    explicit ShowroomHubController(QObject* parent = nullptr);
    bool loading() const;
    QString loadError() const;
    int count() const { return m_list ? int(m_list->lines.size()) : 0; }
    double totalDue() const { return m_list ? m_list->totalDue : 0; }
    double totalCollected() const { return m_list ? m_list->totalCollected : 0; }
    bool canCreate() const;
    // id, bikeName, saleNumber, paymentType, months, totalPayable, totalDue, status.
    Q_INVOKABLE QVariantMap row(int index) const;
    // Drops the list and reads it afresh (the error view's retry).
    Q_INVOKABLE void reload();

signals:
    void rowsChanged();
    void accessChanged();

private:
    void refresh();
    LiveQuery<std::shared_ptr<const ShowroomHubList>>* m_live = nullptr;
    std::shared_ptr<const ShowroomHubList> m_list; // kept through a reload until the new list comes
};

// The new bike sale form: the customer list, the live plan preview and the save.
class CreateBikeSaleController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool customersLoading READ customersLoading NOTIFY customersChanged)
    Q_PROPERTY(QVariantList customers READ customers NOTIFY customersChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY accessChanged)
public:
    explicit CreateBikeSaleController(QObject* parent = nullptr);
    bool customersLoading() const;
    QVariantList customers() const { return m_customers; }
    bool canCreate() const;
    // The preview of an instalment sale as saving would store it: {principal,
    // totalInterest, totalPayable, monthlyInstalment}, or an empty map (no preview).
    Q_INVOKABLE QVariantMap plan(const QString& paymentType, const QString& price, const QString& downPayment,
        int months, const QString& rate) const;
    Q_INVOKABLE void submit(qint64 customerId, const QString& bikeName, const QString& engine, const QString& chassis,
        const QString& colour, const QString& price, const QString& paymentType, const QString& downPayment, int months,
        const QString& rate);
    QCoro::Task<bool> submitAsync(qint64 customerId, QString bikeName, QString engine, QString chassis, QString colour,
        QString price, QString paymentType, QString downPayment, int months, QString rate);

signals:
    void customersChanged();
    // The customers listed were of a file whose rows are gone (a reset, another company's
    // file): a customer picked from them names another company's customer now.
    void customersReleased();
    void accessChanged();

private:
    LiveContacts* m_contacts = nullptr;
    QVariantList m_customers;
};

// One sale with its schedule, read again after every change of the sales table, and
// the instalment payment.
class SaleDetailController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 saleId READ saleId WRITE setSaleId NOTIFY saleIdChanged)
    Q_PROPERTY(bool found READ found NOTIFY detailChanged)
    Q_PROPERTY(QVariantMap sale READ sale NOTIFY detailChanged)
    Q_PROPERTY(QVariantList schedule READ schedule NOTIFY detailChanged)
    Q_PROPERTY(bool scheduleLoading READ scheduleLoading NOTIFY detailChanged)
    Q_PROPERTY(bool canCollect READ canCollect NOTIFY accessChanged)
public:
    explicit SaleDetailController(QObject* parent = nullptr);
    qint64 saleId() const { return m_saleId; }
    void setSaleId(qint64 id);
    bool found() const { return m_found; }
    QVariantMap sale() const { return m_sale; }
    QVariantList schedule() const { return m_schedule; }
    bool scheduleLoading() const { return m_scheduleLoading; }
    bool canCollect() const;
    // Pays on one instalment; ends with `paid(applied, requested)` or a notice of the failure.
    Q_INVOKABLE void pay(qint64 instalmentId, const QString& amount);
    QCoro::Task<std::optional<double>> payAsync(qint64 instalmentId, QString amount);

signals:
    void saleIdChanged();
    void detailChanged();
    void accessChanged();
    void paid(double applied, double requested);
    void payFailed(const QString& message);

private:
    QCoro::Task<> read(int generation);
    LiveQuery<std::vector<ShowroomSale>>* m_live = nullptr;
    qint64 m_saleId = 0;
    int m_generation = 0;
    bool m_found = false;
    bool m_scheduleLoading = true;
    QVariantMap m_sale;
    QVariantList m_schedule;
};

} // namespace brovan
