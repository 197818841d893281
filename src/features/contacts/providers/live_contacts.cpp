#include "features/contacts/providers/live_contacts.h"

namespace brovan {

LiveContacts::LiveContacts(ContactRepository repo, std::function<void(const std::vector<Customer>&)> delivered, QObject* parent)
    : QObject(parent), m_repo(repo), m_delivered(std::move(delivered))
{
    retry();
}

const std::vector<Customer>& LiveContacts::rows() const
{
    static const std::vector<Customer> none;
    return m_live && m_live->value() ? *m_live->value() : none;
}

std::shared_ptr<const std::vector<Customer>> LiveContacts::sharedRows() const
{
    return m_live ? m_live->value() : nullptr;
}

void LiveContacts::retry()
{
    const bool had = m_live && m_live->isReady();
    delete m_live;
    m_loading = !had;
    m_error.clear();
    m_live = m_repo.watchContactsShared(this);
    connect(m_live, &LiveQueryBase::changed, this, [this] {
        m_loading = false;
        m_error.clear();
        m_delivered(rows());
        emit changed();
    });
    connect(m_live, &LiveQueryBase::errorChanged, this, [this] {
        m_loading = false;
        m_error = m_live->error();
        emit changed();
    });
    emit changed();
}

} // namespace brovan
