/*
 * Ties the shared product query to this object: a new list raises both signals, while a restart
 * and the query's other state changes raise only stateChanged.
 */
#include "features/inventory/providers/active_products_watch.h"

namespace brovan {

ActiveProductsWatch::ActiveProductsWatch(QObject* parent) : QObject(parent), m_repo(ProductRepository::forCurrentDatabase())
{
    restart();
}

void ActiveProductsWatch::restart()
{
    m_products.follow(
        this, true, [this] { return m_repo.watchProductsShared(this); },
        [this] {
            emit changed();
            emit stateChanged();
        },
        [this] { emit stateChanged(); });
    emit stateChanged();
}

} // namespace brovan
