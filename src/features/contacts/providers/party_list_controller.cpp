/*
 * Turns the live contacts and their dues into the rows, counts and totals of the party list, and
 * runs the actions on one row or the whole list. New contacts, new dues and the setters for kind,
 * search, filter and sort lead to rebuild, which filters the index into positions, sorts them,
 * builds the rows inside the window and then emits stateChanged. The positions point into the
 * index's current list, so a new list needs a rebuild before they are read again. Print, PDF and
 * CSV run the filter themselves and so cover every match, not just the built rows.
 */
#include "features/contacts/providers/party_list_controller.h"
#include "platform/directories.h"
#include "platform/private_files.h"

#include "core/access/access_control_provider.h"
#include "core/database/database_provider.h"
#include "core/export/list_csv.h"
#include "core/export/list_export.h"
#include "core/ui/row_write.h"
#include "core/utils/assign.h"
#include "core/utils/click_to_chat.h"
#include "core/utils/enum_names.h"
#include "features/contacts/presentation/party_print.h"
#include "features/dashboard/domain/today_collection.h"
#include "features/sales/providers/cart_notifier.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"
#include "platform/url_launcher.h"
#include "core/utils/business_day.h"

#include <QFile>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString kManageContacts = u"accounting.contact.manage"_s;

QVariantMap partyRowMap(const Customer& c, double due, bool customerList)
{
    const QString phone = c.phone.value_or(QString()).trimmed();
    const QString area = c.areaZone.value_or(QString()).trimmed();
    // A stored day that is no code shows as stored, as on the profile: it is under no
    // day filter, so a day's label would misfile it.
    QString day;
    if (c.collectionDay)
        day = collectionDayLabel(*c.collectionDay).value_or(*c.collectionDay);
    // The warning sign flips with the list: a negative due warns for customers, a positive one for
    // suppliers. Amounts within 0.005 of zero do not warn, so on the customer list -0.004 stays
    // plain and -0.01 warns.
    const bool warn = customerList ? due < -0.005 : due > 0.005;
    return QVariantMap{{u"localId"_s, c.id}, {u"name"_s, c.name}, {u"phone"_s, phone}, {u"rawPhone"_s, c.phone.value_or(QString())},
        {u"area"_s, area}, {u"day"_s, day}, {u"due"_s, due}, {u"dueWarn"_s, warn}, {u"synced"_s, c.isSynced},
        {u"contactType"_s, c.contactType}};
}

} // namespace

PartyListController::PartyListController(QObject* parent)
    : FormController(parent), m_repo(ContactRepository::forCurrentDatabase())
{
    m_dues = std::make_unique<PartyDuesProvider>(databaseProvider(), this);
    // The dues are asked for first, so on opening they usually come before the contacts:
    // with no list yet a rebuild would give the empty list it already shows, and the one
    // rebuild is the contacts' own, with the dues in.
    connect(m_dues.get(), &PartyDuesProvider::changed, this, [this] {
        if (m_index.rows().empty()) {
            emit stateChanged();
            return;
        }
        // New dues can change the balance filter's matches and the order, so the rows are built
        // again, but the window stays as far as the user has scrolled.
        rebuild(true);
    });
    // The permission and feature getters ask the access provider on every read, so the signal
    // alone refreshes them.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &PartyListController::stateChanged);
    m_areas = m_repo.watchAreas(this);
    connect(m_areas, &LiveQueryBase::changed, this, [this] {
        // The area names only feed the filter box; no row depends on them, so there is no rebuild.
        m_areaOptions = partyFilterAreas(m_areas->value());
        emit stateChanged();
    });
    // The index keeps the delivered list itself, shared with the watched query, not a copy.
    m_contacts = new LiveContacts(m_repo, [this](const std::vector<Customer>&) {
        // This reads m_contacts, which is set only once the LiveContacts constructor has returned,
        // so the first list has to arrive after that.
        m_index.reset(m_contacts->sharedRows());
        rebuild(true);
    }, this);
    // Loading and error can change without a new list, and then this signal is the only notice of
    // it.
    connect(m_contacts, &LiveContacts::changed, this, &PartyListController::stateChanged);
}

PartyListController::~PartyListController() = default;

void PartyListController::retry()
{
    m_contacts->retry();
}

const DueMap& PartyListController::dues() const
{
    return m_type == u"customer"_s ? m_dues->customerDuesResolved() : m_dues->supplierDuesResolved();
}

PartyFilter PartyListController::currentFilter() const
{
    // The dues pointer goes into a copy at the time of use. m_filter holds none, so after a change
    // from customer to supplier it cannot still point at the customers' map.
    PartyFilter f = m_filter;
    f.dues = &dues();
    return f;
}

// Goes over every party of the kind, whatever the search and filters, so the summary does not move
// while the user narrows the list.
void PartyListController::recountStats()
{
    m_partyCount = 0;
    m_withDue = 0;
    m_dueTotal = 0;
    const DueMap& d = dues();
    for (const Customer& c : m_index.rows()) {
        if (!isPartyOfType(c, m_type))
            continue;
        ++m_partyCount;
        const double due = dueFigure(c, &d);
        if (!isSettledFigure(due))
            ++m_withDue;
        // The sum is signed and takes in settled figures too: dues of 500 and -200 add up to 300.
        m_dueTotal += due;
    }
}

void PartyListController::rebuild(bool keepWindow)
{
    if (!keepWindow)
        m_window = kWindowStep;
    m_matches = m_index.filter(m_type, currentFilter());
    // The whole match list is sorted before the window cuts it, so the built rows are the first of
    // the full order and growing only adds rows below them.
    m_index.sort(m_matches, m_sortKey, m_ascending, &dues());
    m_rows.clear();
    const bool customers = m_type == u"customer"_s;
    const size_t built = std::min(m_matches.size(), size_t(m_window));
    for (size_t i = 0; i < built; ++i) {
        const Customer& c = m_index.rows()[size_t(m_matches[i])];
        m_rows.append(partyRowMap(c, dueFigure(c, &dues()), customers));
    }
    recountStats();
    // Emitted last and once, so the rows, match count and totals a listener reads belong together.
    emit stateChanged();
}

void PartyListController::setPartyType(const QString& type)
{
    // Any text but "supplier", the empty one included, means customer. The search, filters and
    // sort carry over to the other kind.
    const QString t = type == u"supplier"_s ? type : u"customer"_s;
    if (assignIfChanged(m_type, t))
        rebuild();
}

namespace party_list_controller {
const EnumNames<BalanceFilter> balanceNames
    = {{BalanceFilter::All, u"all"}, {BalanceFilter::Due, u"due"}, {BalanceFilter::Settled, u"settled"}};
} // namespace party_list_controller

QString PartyListController::balance() const
{
    return enumName(party_list_controller::balanceNames, m_filter.balance);
}

void PartyListController::setBalance(const QString& balance)
{
    // A name outside the table falls back to All.
    m_filter.balance = enumNamed(party_list_controller::balanceNames, balance, BalanceFilter::All);
    rebuild();
}

void PartyListController::setSearch(const QString& text)
{
    m_filter.query = text;
    rebuild();
}

QStringList PartyListController::narrowAreas(const QString& typed) const
{
    return narrowPartyAreas(m_areaOptions, typed);
}

void PartyListController::setArea(const QString& area)
{
    // Empty text becomes no value rather than an empty one, because filterOn counts a filter as
    // set when it has a value.
    m_filter.area = area.isEmpty() ? std::nullopt : std::optional<QString>(area);
    rebuild();
}

void PartyListController::setDayFilter(const QString& day)
{
    m_filter.collectionDay = day.isEmpty() ? std::nullopt : std::optional<QString>(day);
    rebuild();
}

void PartyListController::setTierFilter(const QString& tier)
{
    m_filter.tier = tier.isEmpty() ? std::nullopt : std::optional<QString>(tier);
    rebuild();
}

// The same key again flips the direction; a new key starts in its own. From the opening state,
// "balance" sorts descending, "balance" again ascending, and "name" ascending.
void PartyListController::setSort(const QString& key)
{
    if (key == m_sortKey)
        m_ascending = !m_ascending;
    else {
        m_sortKey = key;
        m_ascending = key != u"balance"_s; // the largest due first
    }
    rebuild();
}

void PartyListController::resetFilters()
{
    // This clears the search text as well; the kind and the sort stay.
    m_filter = PartyFilter{};
    rebuild();
}

void PartyListController::grow()
{
    // With 120 matches the window goes from 50 to 100 to 150, and further calls then do nothing.
    if (size_t(m_window) >= m_matches.size())
        return;
    m_window += kWindowStep;
    rebuild(true);
}

bool PartyListController::filterOn() const
{
    // The search text is left out: a search alone does not count as a filter.
    return m_filter.balance != BalanceFilter::All || m_filter.area || m_filter.collectionDay || m_filter.tier;
}

bool PartyListController::collectionOn() const
{
    return m_type == u"customer"_s && AccessControlProvider::current().hasAddonFeature(u"wholesale.collectionSchedule"_s);
}

bool PartyListController::tierOn() const
{
    return AccessControlProvider::current().hasFlag(u"customerTier"_s, true);
}

// Worked out afresh on each read from the full list, so the search and filters do not change it.
double PartyListController::todayTotal() const
{
    if (!collectionOn())
        return 0;
    // The parties the collection schedule lists for today: customers and "both", never a
    // supplier, whose opening balance is money the shop owes.
    std::vector<Customer> customers;
    for (const Customer& c : m_index.rows())
        if (isPartyOfType(c, u"customer"_s))
            customers.push_back(c);
    return todayCollection(customers, m_dues->customerDuesResolved(), BusinessDay::dayOf(Platform::clock().now())).total;
}

QVariantList PartyListController::dayOptions() const
{
    QVariantList out;
    for (const auto& [code, label] : kCollectionDayBn())
        out.append(QVariantMap{{u"value"_s, code}, {u"label"_s, label}});
    return out;
}

QVariantList PartyListController::tierOptions() const
{
    QVariantList out;
    for (const auto& [code, label] : _kTierBn())
        out.append(QVariantMap{{u"value"_s, code}, {u"label"_s, label}});
    return out;
}

bool PartyListController::canManage() const
{
    return AccessControlProvider::current().canAny({kManageContacts});
}

QVariantMap PartyListController::contactMap(qint64 localId) const
{
    // Searches the full list, so a contact that is filtered out or beyond the window is still
    // found; an unknown id gives an empty map.
    for (const Customer& c : m_index.rows())
        if (c.id == localId)
            return c.toJson().toVariantMap();
    return {};
}

QCoro::Task<bool> PartyListController::deleteContactAsync(qint64 localId)
{
    // Checked here as well as offered to the screen, so a direct call meets the same refusal.
    if (!canManage()) {
        showError(t(u"auto.no_permission"_s));
        co_return false;
    }
    // The closure holds its own repository and id and reads nothing of the controller. No row is
    // removed here: the list changes when the contacts stream delivers again.
    co_return co_await writeFromRow(
        this, u"auto.delete_failed"_s,
        [repo = m_repo, localId]() -> QCoro::Task<> { co_await repo.deleteContact(localId); }, contactFailureText);
}

void PartyListController::pickForDelete(qint64 localId)
{
    m_deletePick.pick(localId);
}

void PartyListController::deleteContact(qint64 localId)
{
    // Confirmed after a switch or a reset: the id now names another company's contact, or none.
    if (m_deletePick.take(localId))
        deleteContactAsync(localId);
}

void PartyListController::openWhatsApp(qint64 localId)
{
    for (const Customer& c : m_index.rows())
        if (c.id == localId) {
            const QUrl url = ClickToChat::url(whatsAppDigits(c.phone));
            // A phone that gives no link opens nothing, and no error is shown.
            if (!url.isEmpty())
                Platform::urlLauncher().open(url);
            return;
        }
}

void PartyListController::newInvoiceFor(qint64 localId)
{
    for (const Customer& c : m_index.rows())
        if (c.id == localId) {
            cartProvider().setCustomer(c);
            return;
        }
}

QString PartyListController::whatsAppHost()
{
    return ClickToChat::host();
}

std::vector<Customer> PartyListController::filteredInNameOrder() const
{
    std::vector<Customer> out;
    // The positions are left unsorted on purpose: the screen's sort, say by balance, does not
    // reach the printed or exported list.
    for (int p : m_index.filter(m_type, currentFilter()))
        out.push_back(m_index.rows()[size_t(p)]);
    return out;
}

QString PartyListController::listTitle() const
{
    return t(m_type == u"customer"_s ? u"auto.customer_list"_s : u"auto.supplier_list"_s);
}

void PartyListController::print()
{
    printNow();
}

QCoro::Task<bool> PartyListController::printNow()
{
    PartyPrintJob job{listTitle(), m_type == u"customer"_s, filteredInNameOrder(), dues(), BusinessDay::dayOf(Platform::clock().now())};
    // The document is complete before the first suspension, so a list that changes during printing
    // cannot alter it.
    const QByteArray pdf = partyListPdf(job);
    const QString jobName = job.title + u".pdf"_s;
    // The controller may be destroyed while the print service is awaited, so the guard is checked
    // before the error is shown.
    QPointer guard{this};
    QString failure;
    try {
        co_return co_await Platform::printService().printPdf(pdf, jobName);
    } catch (const PrintFailure& e) {
        // A print failure carries a translation key; anything else gets its text from
        // contactFailureText. A cancelled job throws nothing and returns false without a message.
        failure = t(e.key);
    } catch (...) {
        failure = contactFailureText(std::current_exception());
    }
    if (guard)
        showError(t(u"auto.export_failed"_s, {{u"error"_s, failure}}));
    co_return false;
}

QCoro::Task<bool> PartyListController::savePdfTo(QString path)
{
    PartyPrintJob job{listTitle(), m_type == u"customer"_s, filteredInNameOrder(), dues(), BusinessDay::dayOf(Platform::clock().now())};
    const QByteArray bytes = partyListPdf(job);
    if (QString error; !PrivateFiles::write(path, bytes, &error)) {
        showError(t(u"auto.save_failed"_s, {{u"error"_s, error}}));
        co_return false;
    }
    co_return true;
}

void PartyListController::savePdf()
{
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would die with this temporary lambda at the first suspension.
    [](QPointer<PartyListController> self) -> QCoro::Task<void> {
        const QString title = self->listTitle();
        const auto path = co_await Platform::fileDialogs().saveFile(title, title + u".pdf"_s, {u"PDF (*.pdf)"_s});
        // No path means the dialog was cancelled; a null self means the list was closed while it
        // was open.
        if (!path || !self)
            co_return;
        co_await self->savePdfTo(*path);
    }(this);
}

// The call below names its full scope because this method hides the free function of the same
// name.
void PartyListController::exportCsv()
{
    const auto rows = filteredInNameOrder();
    const ListCsv::Table table = ListCsv::parties(QList<Customer>(rows.begin(), rows.end()));
    ::brovan::exportCsv(ListCsv::filename(m_type == u"customer"_s ? u"customers"_s : u"suppliers"_s), table.header, table.rows);
}

} // namespace brovan
