/*
 * Feeds two pages from the samity live queries: the searchable member register and one member's
 * profile. The register turns the shared member list into ready-made entries in rebuildIndex, and
 * refilter then picks from those whenever the search or the status filter changes. The profile
 * opens four queries for its member in watch, drops the old ones first, and turns their rows into
 * display maps in rebuild. Both paths fill their data before emitting changed, because the page
 * reads the properties again on that signal. Loading and error states are read straight from the
 * queries and are not stored.
 */
#include "features/samity/providers/samity_member_list_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/database/live_query.h"
#include "core/export/export_runner.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/samity/data/samity_reports.h"
#include "features/samity/providers/samity_loan_list_controller.h"
#include "features/samity/providers/samity_providers.h"
#include "features/samity/providers/samity_watch.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace samity_member_list_controller {

QString tr(const QString& key) { return Localization::instance().t(key); }

// Centre server id to name, none while the centres are not read yet.
QHash<QString, QString> centreNamesNow()
{
    auto* c = SamityProviders::samityCentersProvider();
    // With no names to look up, memberSubtitle leaves the centre part out, so rows can be shown
    // before the centres are read.
    return c && c->isReady() ? SamityProviders::samityCenterNames(c->value()) : QHash<QString, QString>();
}

// Only a missing value becomes the dash; a text that is present but empty stays empty.
QString orDash(const std::optional<QString>& s) { return s ? *s : u"—"_s; }

} // namespace samity_member_list_controller

namespace sml = samity_member_list_controller;

// --- the list ---------------------------------------------------------------------

struct SamityMemberListController::State {
    // Holds one of the three words "all", "active" and "inactive", since setStatusFilter turns
    // anything else into "all".
    QString filter = u"all"_s;
    struct Entry {
        bool active = false;
        QString hay; // name, code, mobile, NID in lower case, joined by '\n'
        // The finished map for the page. Its texts are already translated and formatted, so a
        // language change needs new entries and not just a new filter pass.
        QVariantMap row;
    };
    // Unfiltered and in the order of the member stream; refilter only reads them, so clearing a
    // search brings the rows back in the same order.
    std::vector<Entry> entries;
};

SamityMemberListController::SamityMemberListController(QObject* parent)
    : SamitySearchedList(parent)
    , d(std::make_unique<State>())
{
    auto* members = SamityProviders::samityMembersStreamProvider();
    samity_watch::followStreams(
        this, &SamityMemberListController::rebuildIndex, {members, SamityProviders::samityCentersProvider()});
    // error() asks the query itself, so a new error needs only the signal and no new rows.
    if (members)
        connect(members, &LiveQueryBase::errorChanged, this, &SamityMemberListController::changed);
    connect(&Localization::instance(), &Localization::languageChanged, this, &SamityMemberListController::rebuildIndex);
    // The stream is shared and may hold rows already, so the first fill is made here and does not
    // wait for a change.
    rebuildIndex();
}

SamityMemberListController::~SamityMemberListController() = default;

void SamityMemberListController::rebuildIndex()
{
    // Cleared before the stream is looked at, so a stream that is absent or not ready leaves an
    // empty register and no old rows.
    d->entries.clear();
    auto* m = SamityProviders::samityMembersStreamProvider();
    if (m && m->isReady()) {
        // Looked up once for the whole pass, since the map is the same for every member.
        const QHash<QString, QString> centres = sml::centreNamesNow();
        d->entries.reserve(m->value().size());
        for (const SamityMember& x : m->value()) {
            State::Entry e;
            // Any status other than exactly "active" counts as inactive, both for the filter and
            // for the warning tone below.
            e.active = x.status == u"active"_s;
            // The same texts as the shared member filter reads, in the same case.
            e.hay = x.name.toLower() + u'\n' + x.memberCode.value_or(QString()).toLower() + u'\n'
                + x.mobile.value_or(QString()).toLower() + u'\n' + x.nid.value_or(QString()).toLower();
            e.row = QVariantMap{{u"id"_s, x.id}, {u"name"_s, x.name},
                {u"subtitle"_s, SamityProviders::memberSubtitle(x, centres)}, {u"joinDate"_s, Fmt::date(x.joinDate)},
                {u"tone"_s, e.active ? u"primary"_s : u"warning"_s}};
            d->entries.push_back(std::move(e));
        }
    }
    // Runs also when nothing was read, so that m_rows is emptied and the page is told.
    refilter();
}

void SamityMemberListController::refilter()
{
    // Lower-cased like the entries' texts, or capitals would not match. A search of spaces alone
    // trims to nothing and hides nobody.
    const QString query = searchText().trimmed().toLower();
    m_rows.clear();
    m_rows.reserve(qsizetype(d->entries.size()));
    for (const State::Entry& e : d->entries) {
        // Under "all" neither status test applies and only the search decides.
        if (d->filter == u"active"_s && !e.active)
            continue;
        if (d->filter == u"inactive"_s && e.active)
            continue;
        // The parts are joined by a line break, which a one-line search cannot hold.
        if (!query.isEmpty() && !e.hay.contains(query))
            continue;
        m_rows.append(e.row);
    }
    emit changed();
}

QString SamityMemberListController::statusFilter() const { return d->filter; }

void SamityMemberListController::setStatusFilter(const QString& filter)
{
    // An unknown word such as "closed" becomes "all" before the comparison, so sending it while
    // "all" is set changes nothing and emits nothing.
    const QString f = filter == u"active"_s || filter == u"inactive"_s ? filter : u"all"_s;
    if (f == d->filter)
        return;
    d->filter = f;
    refilter();
}

bool SamityMemberListController::loading() const
{
    return samity_watch::watchLoading(SamityProviders::samityMembersStreamProvider());
}

QString SamityMemberListController::error() const
{
    auto* m = SamityProviders::samityMembersStreamProvider();
    // The error is given only while the query is not ready; with rows to show, the text stays
    // empty.
    return m && !m->isReady() ? m->error() : QString();
}

// --- the profile ------------------------------------------------------------------

struct SamityMemberDetailController::State {
    // A local database id. Zero means no member, and watch opens queries only for a positive id.
    qint64 memberId = 0;
    // These four are made by watch with the controller as parent and replaced together. They are
    // tested for null wherever they are read, so no pointer to a dropped query may stay here.
    LiveQuery<std::vector<SamityMember>>* member = nullptr;
    LiveQuery<std::vector<SamitySavingsAccount>>* accounts = nullptr;
    LiveQuery<std::vector<SamityLoan>>* loans = nullptr;
    LiveQuery<std::vector<SamitySavingsTransaction>>* ledger = nullptr;
    QVariantMap memberMap;
    QVariantList info, accountRows, loanRows, recent;
    // True from the start of runShare until its export ends; sharePassbook refuses a second run
    // meanwhile.
    bool sharing = false;
    // The member was let go with the file it was read from.
    bool released = false;
};

SamityMemberDetailController::SamityMemberDetailController(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<State>())
{
    // Only the centres are followed here, for the subtitle; the queries of the member itself are
    // joined in watch, as they change with the id.
    samity_watch::followStreams(
        this, &SamityMemberDetailController::rebuild, {SamityProviders::samityCentersProvider()});
    connect(&Localization::instance(), &Localization::languageChanged, this, &SamityMemberDetailController::rebuild);
    // canEdit() asks the access control at each read, so the signal is enough and nothing is
    // rebuilt.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &SamityMemberDetailController::changed);
    // The member is a local id of the file it was read from: once its rows are gone (a
    // reset, another company's file) the page shows no other company's member under it.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        if (d->memberId == 0)
            return;
        // Both fields are set before watch, which ends in changed: the page then reads id 0 and
        // gone() as true in one step. With id 0, watch opens no new queries.
        d->memberId = 0;
        d->released = true;
        watch();
    });
}

SamityMemberDetailController::~SamityMemberDetailController() = default;

qint64 SamityMemberDetailController::memberId() const { return d->memberId; }

void SamityMemberDetailController::setMemberId(qint64 id)
{
    // After a release the id is 0, so the former id can be set again and opens fresh queries,
    // while setting 0 returns here and leaves gone() true.
    if (id == d->memberId)
        return;
    d->memberId = id;
    // Reset before watch, whose closing signal makes the page read gone().
    d->released = false;
    watch();
}

void SamityMemberDetailController::watch()
{
    // The old queries go first, so their later changes cannot rebuild the page for a member who is
    // no longer shown.
    samity_watch::dropWatched(d->member, d->accounts, d->loans, d->ledger);
    if (d->memberId > 0) {
        d->member = SamityProviders::samityMemberRepositoryProvider().watchMember(d->memberId, this);
        d->accounts = SamityProviders::samitySavingsRepositoryProvider().watchAccounts(d->memberId, this);
        d->loans = SamityProviders::samityLoanRepositoryProvider().watchLoans(d->memberId, this);
        d->ledger = SamityProviders::samitySavingsRepositoryProvider().watchMemberLedger(d->memberId, this);
        samity_watch::rebuildOnChanges(
            this, &SamityMemberDetailController::rebuild, {d->member, d->accounts, d->loans, d->ledger});
    }
    // Runs at once, before the new queries need have any rows, so the previous member's texts are
    // cleared during loading.
    rebuild();
}

void SamityMemberDetailController::rebuild()
{
    d->memberMap.clear();
    d->info.clear();
    d->accountRows.clear();
    d->loanRows.clear();
    d->recent.clear();
    // Null while the query loads, after a failure without rows, and when the member has no row. It
    // points into the query's own rows, so it is for use within this call only.
    const SamityMember* m = d->member && d->member->isReady() && !d->member->value().empty() ? &d->member->value().front() : nullptr;
    if (m) {
        // Lists that load or fail count as empty: the summary counts what is there.
        const auto& accounts = SamityProviders::rowsOrNone(d->accounts);
        const auto& loans = SamityProviders::rowsOrNone(d->loans);
        // memberSummary does not check whose rows it gets; these lists come from queries opened
        // for this member alone.
        const SamityProviders::MemberSummary sum = SamityProviders::memberSummary(accounts, loans);
        const QHash<QString, QString> centres = sml::centreNamesNow();
        const bool hasRemote = m->remoteId && !m->remoteId->isEmpty();
        // The counts and the sums differ in scope: accountCount and loanCount take every row,
        // while savings adds active accounts and loanDue adds disbursed loans. One active and one
        // closed account show a count of 2 with one balance.
        d->memberMap = QVariantMap{{u"name"_s, m->name},
            {u"summaryLine"_s,
                SamityProviders::memberSubtitle(*m, centres, samity::samityLabel(u"member_type"_s, m->memberType))},
            {u"savings"_s, Fmt::money(sum.savings)}, {u"loanDue"_s, Fmt::money(sum.loanDue)},
            {u"hasRemote"_s, hasRemote}, {u"remoteId"_s, m->remoteId.value_or(QString())},
            {u"memberCode"_s, m->memberCode.value_or(QString())}, {u"accountCount"_s, qsizetype(accounts.size())},
            {u"loanCount"_s, qsizetype(loans.size())}};

        auto info = [this](const QString& key, const QString& value) {
            d->info.append(QVariantMap{{u"label"_s, sml::tr(key)}, {u"value"_s, value}});
        };
        info(u"ui_samity.common.mobile"_s, sml::orDash(m->mobile));
        info(u"ui_samity.common.nid"_s, sml::orDash(m->nid));
        info(u"ui_samity.add_member.address"_s, sml::orDash(m->address));
        info(u"auto.join_date"_s, Fmt::date(m->joinDate));
        info(u"ui_samity.common.status"_s, samity::samityLabel(u"member_status"_s, m->status));
        // Share and nominee get a row only when there is something to show, unlike the rows above,
        // which fall back to a dash.
        if (m->shareAmount > 0)
            info(u"ui_samity.member_detail.share"_s, Fmt::money(m->shareAmount));
        if (m->nomineeName && !m->nomineeName->isEmpty())
            info(u"ui_samity.add_member.nominee"_s,
                *m->nomineeName
                    + (m->nomineeRelation && !m->nomineeRelation->isEmpty() ? u" · "_s + *m->nomineeRelation : QString()));

        const QString pending = sml::tr(u"ui_samity.common.number_pending"_s);
        // Only a missing account number reads as pending, and only a missing scheme name gets the
        // general title.
        for (const SamitySavingsAccount& a : accounts)
            d->accountRows.append(QVariantMap{{u"id"_s, a.id},
                {u"title"_s, a.schemeName.value_or(sml::tr(u"ui_samity.common.savings_account"_s))},
                {u"subtitle"_s, a.accountNo.value_or(pending)}, {u"balance"_s, Fmt::money(a.balance)}});
        // The due text stays empty unless the loan is disbursed, so a pending or closed loan shows
        // no amount as owed.
        for (const SamityLoan& l : loans)
            d->loanRows.append(QVariantMap{{u"id"_s, l.id}, {u"title"_s, l.loanNo.value_or(pending)},
                {u"subtitle"_s,
                    Localization::instance().t(u"auto.principal_and_installments"_s,
                        {{u"amount"_s, Fmt::money(l.principal)}, {u"term"_s, Fmt::count(double(l.term))}})},
                {u"dueText"_s, l.status == u"disbursed"_s ? Fmt::money(l.totalDue) : QString()},
                {u"statusLabel"_s, samity::samityLabel(u"loan_status"_s, l.status)},
                {u"tone"_s, SamityLoanListController::toneOf(l.status)}});
        if (d->ledger && d->ledger->isReady()) {
            const auto& txns = d->ledger->value();
            // Takes the first ten rows as the query orders them, with no sorting here: 25 rows
            // give indexes 0 to 9, and 3 rows give all three.
            for (size_t i = 0; i < txns.size() && i < 10; ++i) {
                const SamitySavingsTransaction& t = txns[i];
                // Only "deposit" gets the plus; every other type is shown with the minus sign.
                const bool deposit = t.txnType == u"deposit"_s;
                // U+2212, the minus sign, before a withdrawal's amount.
                d->recent.append(QVariantMap{{u"id"_s, t.id}, {u"deposit"_s, deposit},
                    {u"label"_s, samity::samityLabel(u"savings_txn_type"_s, t.txnType)},
                    {u"date"_s, Fmt::date(t.txnDate)},
                    {u"amount"_s, (deposit ? u"+"_s : QString(QChar(0x2212))) + Fmt::money(t.amount)}});
            }
        }
    }
    emit changed();
}

bool SamityMemberDetailController::loading() const
{
    // An error ends the loading state even though no rows came, so the page can show the error in
    // its place.
    return d->member && !d->member->isReady() && d->member->error().isEmpty();
}

QString SamityMemberDetailController::error() const
{
    return d->member && !d->member->isReady() ? d->member->error() : QString();
}

bool SamityMemberDetailController::gone() const
{
    // Two ways to be gone: the database moved on under the page, or the query was read and found
    // no row. While the query is still loading this is false.
    return d->released || (d->memberId > 0 && d->member && d->member->isReady() && d->member->value().empty());
}

QVariantMap SamityMemberDetailController::member() const { return d->memberMap; }
QVariantList SamityMemberDetailController::infoRows() const { return d->info; }
QVariantList SamityMemberDetailController::accounts() const { return d->accountRows; }
QVariantList SamityMemberDetailController::loans() const { return d->loanRows; }
QVariantList SamityMemberDetailController::recent() const { return d->recent; }
bool SamityMemberDetailController::sharing() const { return d->sharing; }

bool SamityMemberDetailController::canEdit() const
{
    return AccessControlProvider::instance().can(u"samity.member.manage"_s);
}

void SamityMemberDetailController::retry()
{
    // Without a member query there is nothing to refresh, so watch starts over; for id 0 that only
    // clears and signals.
    if (d->member)
        d->member->refresh();
    else
        watch();
}

void SamityMemberDetailController::sharePassbook()
{
    // Repeats the conditions under which rebuild fills the member map, since this can be called at
    // any time from the page.
    if (d->sharing || !d->member || !d->member->isReady() || d->member->value().empty())
        return;
    const SamityMember& m = d->member->value().front();
    if (!m.remoteId || m.remoteId->isEmpty())
        return;
    runShare(m.memberCode, *m.remoteId);
}

// Takes copies and not references: the member row belongs to a live query and may be replaced
// while the export is awaited.
QCoro::Task<void> SamityMemberDetailController::runShare(std::optional<QString> code, QString remoteId)
{
    // The page may close and destroy this controller during the wait, and d would go with it; the
    // guard is tested before either is touched again.
    QPointer guard{this};
    // Set before the wait begins, so a second tap finds it and returns.
    d->sharing = true;
    emit changed();
    // The runner shows progress and the outcome (the saved path, or the ready message
    // of the samity failure); it never raises.
    co_await runExport([code, remoteId]() { return samityPdfApi().sharePassbook(code, remoteId); });
    if (!guard)
        co_return;
    d->sharing = false;
    emit changed();
}

} // namespace brovan
