#include "features/inventory/providers/active_products_watch.h"

namespace brovan {

ActiveProductsWatch::ActiveProductsWatch(QObject* parent) : QObject(parent), m_repo(ProductRepository::forCurrentDatabase())
{
    restart();
}

const std::vector<Product>& ActiveProductsWatch::products() const
{
    static const std::vector<Product> none;
    return m_live && m_live->value() ? *m_live->value() : none;
}

std::shared_ptr<const std::vector<Product>> ActiveProductsWatch::sharedProducts() const
{
    return m_live ? m_live->value() : nullptr;
}

void ActiveProductsWatch::restart()
{
    delete m_live;
    m_loading = true;
    m_error.clear();
    m_live = m_repo.watchProductsShared(this);
    connect(m_live, &LiveQueryBase::changed, this, [this] {
        m_loading = false;
        m_error.clear();
        emit changed();
        emit stateChanged();
    });
    connect(m_live, &LiveQueryBase::errorChanged, this, [this] {
        m_loading = false;
        m_error = m_live->error();
        emit stateChanged();
    });
    emit stateChanged();
}

} // namespace brovan
