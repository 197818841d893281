/*
 * Feeds the HR hub's two counts and two searchable employee lists, one for browsing and one for
 * picking. Each list listens to a live query: a delivery refills the search index, then rebuild()
 * makes the visible rows, keeps them in m_view and signals. A typed search goes straight to
 * rebuild() and reuses the index. Both rowsFor() functions take their rows from a cache the index
 * gives for the current language, so a row is worded once and serves later searches.
 */
#include "features/hr/providers/employee_list_controllers.h"

#include "features/hr/providers/employee_view.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/utils/fmt.h"
#include "features/hr/providers/hr_provider.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hpc = hr_people_controllers;

// ---- hub ----------------------------------------------------------------------------

HrHubController::HrHubController(QObject* parent) : QObject(parent)
{
    m_active = HrProviders::employeesStreamProvider(u"active"_s);
    m_pending = HrProviders::leaveRequestsStreamProvider(u"pending"_s);
    // The two queries deliver different row types, so they are cast to their common base to share
    // one loop. An error matters as much as new rows, as either can turn a count into a dash or
    // back.
    for (LiveQueryBase* q : {static_cast<LiveQueryBase*>(m_active), static_cast<LiveQueryBase*>(m_pending)}) {
        connect(q, &LiveQueryBase::changed, this, &HrHubController::changed);
        connect(q, &LiveQueryBase::errorChanged, this, &HrHubController::changed);
    }
    // The counts are written in the page's digits.
    connect(&Localization::instance(), &Localization::languageChanged, this, &HrHubController::changed);
}

QString HrHubController::activeStaff() const
{
    // A dash stands for a number that is not known, while loading or after an error, so that it is
    // not mistaken for a count of 0.
    if (!m_active->isReady() || !m_active->error().isEmpty())
        return u"—"_s;
    return Fmt::count(double(m_active->value().size()));
}

QString HrHubController::pendingLeave() const
{
    if (!m_pending->isReady() || !m_pending->error().isEmpty())
        return u"—"_s;
    return Fmt::count(double(m_pending->value().size()));
}

// ---- searched employees -------------------------------------------------------------

EmployeeSearchList::EmployeeSearchList(const std::optional<QString>& status, QObject* parent)
    : QObject(parent)
    , m_live(HrProviders::employeesStreamProvider(status))
{
    // Only errors are wired here. Each list below connects the delivery itself, because its index
    // must be refilled before rebuild() runs.
    connect(m_live, &LiveQueryBase::errorChanged, this, &EmployeeSearchList::rowsChanged);
}

bool EmployeeSearchList::loading() const
{
    // A failed query no longer counts as loading, so a page does not show itself waiting beside
    // the error.
    return !m_live->isReady() && m_live->error().isEmpty();
}

QString EmployeeSearchList::loadError() const
{
    return m_live->error();
}

void EmployeeSearchList::search(const QString& text)
{
    m_query = text;
    rebuild();
}

void EmployeeSearchList::retry()
{
    m_live->refresh();
}

void EmployeeSearchList::rebuild()
{
    // The rows are stored before the signal, so whoever reads them on rowsChanged gets the new
    // ones.
    m_view = shownRows();
    emit rowsChanged();
}

// ---- list ---------------------------------------------------------------------------

EmployeeListController::EmployeeListController(QObject* parent) : EmployeeSearchList(std::nullopt, parent)
{
    // The index must be reset first, since the rows and selected() are both made from it. The
    // selection is signalled as well: the chosen employee's data may have changed, or the employee
    // may be gone.
    const auto take = [this] {
        m_index.reset(m_live->value());
        rebuild();
        emit selectionChanged();
    };
    connect(m_live, &LiveQueryBase::changed, this, take);
    // The rows name each employee in the page's language.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        // The employees are the same, so the index is kept and only the rows are worded again.
        rebuild();
        emit selectionChanged();
    });
    // A query that was ready before this object connected may not signal again, so its rows are
    // taken now.
    if (m_live->isReady())
        take();
}

void EmployeeListController::select(qint64 id)
{
    if (id == m_selected)
        return;
    m_selected = id;
    // The selected flag is part of the rows, so moving the selection means making them again.
    rebuild();
    emit selectionChanged();
}

QVariantMap EmployeeListController::selected() const
{
    // Nothing is given while loading or after an error, even if the index still holds the chosen
    // employee.
    if (loading() || !loadError().isEmpty())
        return {};
    const auto e = hpc::findEmployee(m_index.rows(), m_selected);
    return e ? employeeViewMap(*e) : QVariantMap();
}

QVariantList EmployeeListController::rowsFor(const EmployeeSearchIndex& index, const QString& query, qint64 selected)
{
    QVariantList out;
    std::optional<QString> plain;
    QHash<QString, QString> labels;
    // Runs parallel to index.rows(): slot i holds the row of employee i, and an invalid QVariant
    // means it is not built yet. It is a reference, so what is filled in here stays in the cache.
    std::vector<QVariant>& made = index.listRowCache(Localization::instance().language());
    const std::vector<int> matches = index.listMatches(query);
    out.reserve(qsizetype(matches.size()));
    for (int i : matches) {
        const Employee& e = index.rows()[size_t(i)];
        QVariant& row = made[size_t(i)];
        if (!row.isValid()) {
            if (!plain)
                plain = hpc::tr(u"ui_hr.common.employee"_s);
            // One label is made per distinct status in a pass: 300 new rows with two statuses ask
            // for two labels, not 300.
            auto label = labels.constFind(e.status);
            if (label == labels.cend())
                label = labels.insert(e.status, employeeStatusLabel(e.status));
            const QString display = pageName(e.fullName, e.fullNameBn);
            row = QVariantMap{{u"id"_s, e.id}, {u"fullName"_s, e.fullName}, {u"displayName"_s, display},
                {u"initial"_s, employeeInitial(display)},
                {u"subtitle"_s, (e.designation && !e.designation->isEmpty() ? *e.designation : *plain) + u" · "_s + e.employeeNumber},
                {u"status"_s, e.status}, {u"statusLabel"_s, *label}, {u"selected"_s, false}};
        }
        // Cached rows carry selected = false. The chosen one is copied and only the copy is
        // flagged; setting it in the cache would leave the old choice marked after the selection
        // moves.
        if (e.id == selected) {
            QVariantMap chosen = row.toMap();
            chosen.insert(u"selected"_s, true);
            out.append(chosen);
        } else {
            out.append(row);
        }
    }
    return out;
}

// ---- picker -------------------------------------------------------------------------

EmployeePickerController::EmployeePickerController(QObject* parent) : EmployeeSearchList(u"active"_s, parent)
{
    const auto take = [this] {
        m_index.reset(m_live->value());
        rebuild();
    };
    connect(m_live, &LiveQueryBase::changed, this, take);
    connect(&Localization::instance(), &Localization::languageChanged, this, &EmployeePickerController::rebuild);
    if (m_live->isReady())
        take();
}

QVariantMap EmployeePickerController::employee(qint64 id) const
{
    const auto e = hpc::findEmployee(m_index.rows(), id);
    // An employee without a server id gives an empty map, the same as an unknown id.
    if (!e || !e->remoteId)
        return {};
    QVariantMap m = employeeViewMap(*e);
    // The chooser's own shown name: the one in the page's language.
    m.insert(u"name"_s, m.value(u"displayName"_s));
    stampChosenCompany(m);
    return m;
}

// Works as the list's rowsFor(), but from the picker's own matches and cache. These rows carry no
// selection, so the cached ones go out as they are.
QVariantList EmployeePickerController::rowsFor(const EmployeeSearchIndex& index, const QString& query)
{
    QVariantList out;
    std::vector<QVariant>& made = index.pickerRowCache(Localization::instance().language());
    const std::vector<int> matches = index.pickerMatches(query);
    out.reserve(qsizetype(matches.size()));
    for (int i : matches) {
        QVariant& row = made[size_t(i)];
        if (!row.isValid()) {
            const Employee& e = index.rows()[size_t(i)];
            // Only the parts that are present are joined: number "E-12" without a designation
            // gives "E-12" with no stray dot, and with "Cashier" it gives "E-12 · Cashier".
            QStringList sub;
            if (!e.employeeNumber.isEmpty())
                sub << e.employeeNumber;
            if (e.designation && !e.designation->isEmpty())
                sub << *e.designation;
            row = QVariantMap{{u"id"_s, e.id},
                {u"name"_s, pageName(e.fullName, e.fullNameBn)},
                {u"subtitle"_s, sub.join(u" · "_s)}};
        }
        out.append(row);
    }
    return out;
}

} // namespace brovan
