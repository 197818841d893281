#pragma once

#include "core/database/shared_live_rows.h"
#include "features/contacts/data/contact_repository.h"

#include <QObject>
#include <functional>
#include <memory>

namespace brovan {

// The contacts stream as the party screens hold it: the live list, whether it is still
// loading, the error of the last run, and a retry that starts it again. The rows of the
// last delivery stay while it reloads or fails. Each delivery is a new list, never
// changed once delivered, so a screen may keep it (`sharedRows`) in place of a copy.
class LiveContacts : public QObject {
    Q_OBJECT
public:
    // `delivered` runs with each new list, `changed` after every change of state.
    LiveContacts(ContactRepository repo, std::function<void(const std::vector<Customer>&)> delivered, QObject* parent);

    bool loading() const { return m_contacts.loading(); }
    QString error() const { return m_contacts.error(); }
    const std::vector<Customer>& rows() const { return m_contacts.rows(); }
    // The same list, shared with whoever keeps it (none before the first list).
    std::shared_ptr<const std::vector<Customer>> sharedRows() const { return m_contacts.sharedRows(); }
    void retry();

signals:
    void changed();

private:
    ContactRepository m_repo;
    std::function<void(const std::vector<Customer>&)> m_delivered;
    SharedLiveRows<Customer> m_contacts;
};

} // namespace brovan
