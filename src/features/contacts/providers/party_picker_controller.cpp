/*
 * Offers the contacts of one kind that match the typed text, each with a subtitle and its due. A
 * new list, new dues, another kind or another search text each run rebuild, which refills
 * m_matches and m_rows in the same order. rowAt depends on that shared order to turn a row's index
 * back into its contact.
 */
#include "features/contacts/providers/party_picker_controller.h"

#include "core/database/database_provider.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

PartyPickerController::PartyPickerController(QObject* parent)
    : FormController(parent), m_repo(ContactRepository::forCurrentDatabase())
{
    m_contacts = new LiveContacts(m_repo, [this](const std::vector<Customer>&) {
        m_index.reset(m_contacts->sharedRows()); // kept shared with the watched query, not copied
        rebuild();
    }, this);
    connect(m_contacts, &LiveContacts::changed, this, &PartyPickerController::stateChanged);
    // rebuild reads the dues, so they must exist before the first list is delivered.
    m_dues = std::make_unique<PartyDuesProvider>(databaseProvider(), this);
    connect(m_dues.get(), &PartyDuesProvider::changed, this, &PartyPickerController::rebuild);
}

PartyPickerController::~PartyPickerController() = default;

void PartyPickerController::retry()
{
    m_contacts->retry();
}

void PartyPickerController::setPartyType(const QString& type)
{
    m_type = type == u"supplier"_s ? type : u"customer"_s;
    rebuild();
}

void PartyPickerController::search(const QString& text)
{
    m_query = text;
    rebuild();
}

QString PartyPickerController::subtitleOf(const Customer& c)
{
    QStringList parts;
    const QString phone = c.phone.value_or(QString()).trimmed();
    const QString area = c.areaZone.value_or(QString()).trimmed();
    if (!phone.isEmpty())
        parts << phone;
    if (!area.isEmpty())
        parts << area;
    return parts.join(u" \u00B7 "_s);
}

void PartyPickerController::rebuild()
{
    PartyFilter f;
    f.query = m_query;
    // The positions are not sorted afterwards, so the rows keep the order the index gives them.
    m_matches = m_index.filter(m_type, f);
    m_rows.clear();
    const PartyDueMap& dues = m_type == u"supplier"_s ? m_dues->supplierDuesResolved() : m_dues->customerDuesResolved();
    for (int p : m_matches) {
        const Customer& c = m_index.rows()[size_t(p)];
        // The party's due, not its opening balance: the same figure as the party list and
        // the form the party is chosen for.
        const double due = dueFigure(c, &dues);
        // A due of 0.004 shows no badge; one of -20 shows it with "negative" set, and "balance"
        // keeps its sign.
        const bool badge = std::abs(due) > 0.005;
        m_rows.append(QVariantMap{{u"localId"_s, c.id}, {u"name"_s, c.name}, {u"subtitle"_s, subtitleOf(c)},
            {u"badge"_s, badge}, {u"balance"_s, due}, {u"negative"_s, due < 0}});
    }
    emit stateChanged();
}

QVariantMap PartyPickerController::rowAt(int index) const
{
    // The matches may have shrunk since the row was shown, so an index outside them gives an empty
    // map.
    if (index < 0 || size_t(index) >= m_matches.size())
        return {};
    return m_index.rows()[size_t(m_matches[size_t(index)])].toJson().toVariantMap();
}

} // namespace brovan
