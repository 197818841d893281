/*
 * Starts the contacts stream on construction and again on each retry, passing new lists and
 * changes of state to the owner.
 */
#include "features/contacts/providers/live_contacts.h"

namespace brovan {

LiveContacts::LiveContacts(ContactRepository repo, std::function<void(const std::vector<Customer>&)> delivered, QObject* parent)
    : QObject(parent), m_repo(repo), m_delivered(std::move(delivered))
{
    retry();
}

void LiveContacts::retry()
{
    const bool had = m_contacts.isReady();
    m_contacts.follow(
        this, !had, [this] { return m_repo.watchContactsShared(this); },
        [this] {
            // The owner takes in the new rows before the signal, so listeners find them applied.
            m_delivered(rows());
            emit changed();
        },
        [this] { emit changed(); });
    emit changed();
}

} // namespace brovan
