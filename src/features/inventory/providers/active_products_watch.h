#pragma once

#include "core/database/shared_live_rows.h"
#include "features/inventory/data/product_repository.h"

#include <QObject>
#include <QString>
#include <vector>

namespace brovan {

// The active local products as a screen follows them: loading until the first list
// arrives, the error of a failed run (the last list stays), and `changed` after every
// new list. `restart` drops the query and runs it afresh (a retry).
class ActiveProductsWatch : public QObject {
    Q_OBJECT
public:
    explicit ActiveProductsWatch(QObject* parent = nullptr);

    bool loading() const { return m_products.loading(); }
    QString error() const { return m_products.error(); }
    bool hasList() const { return m_products.isReady() && m_products.error().isEmpty(); }
    const std::vector<Product>& products() const { return m_products.rows(); }
    // The same list, shared with whoever keeps it (none before the first list).
    std::shared_ptr<const std::vector<Product>> sharedProducts() const { return m_products.sharedRows(); }
    void restart();

signals:
    void changed();
    void stateChanged();

private:
    ProductRepository m_repo;
    SharedLiveRows<Product> m_products;
};

} // namespace brovan
