#pragma once

#include "features/ecommerce/providers/store_list_controller.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

// The customers' product reviews: the list by status with the approved ratings, and
// the approve or reject decision.
class ReviewsController : public StoreListController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY rowsChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY rowsChanged)
    Q_PROPERTY(double average READ average NOTIFY rowsChanged)
    Q_PROPERTY(int approvedCount READ approvedCount NOTIFY rowsChanged)
public:
    explicit ReviewsController(QObject* parent = nullptr);
    ~ReviewsController() override;
    QString filter() const;
    void setFilter(const QString& f);
    int count() const override;
    int totalCount() const;
    double average() const;
    int approvedCount() const;
    Q_INVOKABLE QVariantMap row(int index) const;
    Q_INVOKABLE QString statusLabel(const QString& code) const;
    Q_INVOKABLE void moderate(qint64 reviewId, const QString& status);
    // The reviews are watched anew.
    void retry() override;

private:
    void watch();
    QCoro::Task<void> moderateAsync(qint64 reviewId, QString status);
    struct Parts;
    std::unique_ptr<Parts> d;
};

} // namespace brovan
