#pragma once

#include "features/ecommerce/providers/store_list_controller.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

// Coupons: the list with usability, the form with its live preview, toggle and delete.
class CouponsController : public StoreListController {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit CouponsController(QObject* parent = nullptr);
    ~CouponsController() override;
    int count() const override;
    Q_INVOKABLE QVariantMap row(int index) const;
    // The discount on an order of 1000 for the form as typed (texts that are no number count as 0).
    Q_INVOKABLE double preview(const QString& type, const QString& value, const QString& maxDiscount) const;
    // couponId 0: a new coupon; expiry "yyyy-MM-dd" or empty.
    Q_INVOKABLE void save(qint64 couponId, const QString& code, const QString& type, const QString& value,
        const QString& minOrder, const QString& maxDiscount, const QString& usageLimit, const QString& expiry);
    Q_INVOKABLE void toggle(qint64 couponId);
    Q_INVOKABLE void remove(qint64 couponId);

private:
    QCoro::Task<void> saveAsync(qint64 couponId, QVariantMap form);
    struct Parts;
    std::unique_ptr<Parts> d;
};

// The affiliate summary, the withdrawal decisions and the programme's terms.
class AffiliateController : public StoreFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasStore READ hasStore NOTIFY changed)
    Q_PROPERTY(bool programEnabled READ programEnabled NOTIFY changed)
    Q_PROPERTY(double rate READ rate NOTIFY changed)
    Q_PROPERTY(double minWithdrawal READ minWithdrawal NOTIFY changed)
    Q_PROPERTY(double totalEarned READ totalEarned NOTIFY changed)
    Q_PROPERTY(double totalPending READ totalPending NOTIFY changed)
    Q_PROPERTY(QVariantList affiliates READ affiliates NOTIFY changed)
    Q_PROPERTY(QVariantList commissions READ commissions NOTIFY changed)
    Q_PROPERTY(QVariantList requests READ requests NOTIFY changed)
public:
    explicit AffiliateController(QObject* parent = nullptr);
    ~AffiliateController() override;
    bool hasStore() const;
    bool programEnabled() const;
    double rate() const;
    double minWithdrawal() const;
    double totalEarned() const;
    double totalPending() const;
    QVariantList affiliates() const;
    QVariantList commissions() const; // the 20 newest
    QVariantList requests() const; // pending withdrawals, newest first
    Q_INVOKABLE void decide(qint64 withdrawalId, const QString& decision, const QString& note);
    // The programme's terms; the texts are typed numbers (empty is 0).
    Q_INVOKABLE void saveSettings(bool enabled, const QString& rate, const QString& minWithdrawal);
    // 5.0 as "5", 7.5 as "7.5".
    Q_INVOKABLE QString numberText(double v) const;
signals:
    void changed();

private:
    QCoro::Task<void> decideAsync(qint64 withdrawalId, QString decision, QString note);
    QCoro::Task<void> saveSettingsAsync(bool enabled, QString rate, QString minWithdrawal);
    struct Parts;
    std::unique_ptr<Parts> d;
};

} // namespace brovan
