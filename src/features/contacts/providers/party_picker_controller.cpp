#include "features/contacts/providers/party_picker_controller.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

PartyPickerController::PartyPickerController(QObject* parent)
    : FormController(parent), m_repo(ContactRepository::forCurrentDatabase())
{
    watch();
}

void PartyPickerController::watch()
{
    delete m_live;
    m_loading = true;
    m_error.clear();
    m_live = m_repo.watchContacts(this);
    connect(m_live, &LiveQueryBase::changed, this, [this] {
        m_index.reset(m_live->value());
        m_loading = false;
        m_error.clear();
        rebuild();
    });
    connect(m_live, &LiveQueryBase::errorChanged, this, [this] {
        m_loading = false;
        m_error = m_live->error();
        emit stateChanged();
    });
    emit stateChanged();
}

void PartyPickerController::retry()
{
    watch();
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
    m_matches = m_index.filter(m_type, f);
    m_rows.clear();
    for (int p : m_matches) {
        const Customer& c = m_index.rows()[size_t(p)];
        const bool badge = std::abs(c.openingBalance) > 0.005;
        m_rows.append(QVariantMap{{u"localId"_s, c.id}, {u"name"_s, c.name}, {u"subtitle"_s, subtitleOf(c)},
            {u"badge"_s, badge}, {u"balance"_s, c.openingBalance}, {u"negative"_s, c.openingBalance < 0}});
    }
    emit stateChanged();
}

QVariantMap PartyPickerController::rowAt(int index) const
{
    if (index < 0 || size_t(index) >= m_matches.size())
        return {};
    return m_index.rows()[size_t(m_matches[size_t(index)])].toJson().toVariantMap();
}

} // namespace brovan
