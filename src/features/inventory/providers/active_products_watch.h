#pragma once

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

    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    bool hasList() const { return m_live && m_live->isReady() && m_error.isEmpty(); }
    const std::vector<Product>& products() const;
    // The same list, shared with whoever keeps it (none before the first list).
    std::shared_ptr<const std::vector<Product>> sharedProducts() const;
    void restart();

signals:
    void changed();
    void stateChanged();

private:
    ProductRepository m_repo;
    LiveQuery<std::shared_ptr<const std::vector<Product>>>* m_live = nullptr;
    bool m_loading = true;
    QString m_error;
};

} // namespace brovan
