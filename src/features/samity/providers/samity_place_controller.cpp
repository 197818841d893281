/*
 * Adds up savings and loans by member and by centre, and builds the detail pages of a branch and
 * of a centre on those sums. A page gets its record through setRecord, which calls the virtual
 * rebuild; a change in a followed list calls it too. rebuild picks the place's own rows from the
 * shared lists, makes the total and the table, stores both and then emits changed. Titles and
 * codes come from the record as handed over, while figures come from the live lists. Without a
 * server id the rollup is zero and the table empty.
 */
#include "features/samity/providers/samity_place_controller.h"

#include "core/l10n/localization.h"
#include "core/utils/fmt.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace SamityProviders {

// The result has an entry for each id asked for, with zeros where no row matches. Active balances
// of 100 and 250 and a closed one of 50 give that member savings of 350.
QHash<qint64, MemberSummary> memberSummaries(const QSet<qint64>& memberIds,
    const std::vector<SamitySavingsAccount>& accounts, const std::vector<SamityLoan>& loans)
{
    // Unrounded sums first, in list order, then half up once: as memberSummary does.
    struct Sums {
        int liveLoans = 0;
        double due = 0, savings = 0;
    };
    QHash<qint64, Sums> sums;
    sums.reserve(memberIds.size());
    // Seeding the ids first makes the map the filter as well: rows of members outside the set find
    // no entry below and are passed over.
    for (qint64 id : memberIds)
        sums.insert(id, {});
    // An account without a member id cannot be placed and is skipped, as is one that is not
    // active.
    for (const SamitySavingsAccount& a : accounts)
        if (a.status == u"active"_s && a.memberId)
            if (auto it = sums.find(*a.memberId); it != sums.end())
                it->savings += a.balance;
    // Only disbursed loans count, both in the number of live loans and in the due.
    for (const SamityLoan& l : loans)
        if (l.status == u"disbursed"_s && l.memberId)
            if (auto it = sums.find(*l.memberId); it != sums.end()) {
                ++it->liveLoans;
                it->due += l.totalDue;
            }
    QHash<qint64, MemberSummary> out;
    out.reserve(sums.size());
    // Rounding waits until here; rounding each row first could make a total differ from the one
    // memberSummary gives for the same rows.
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        out.insert(it.key(), MemberSummary{it->liveLoans, samity::money(it->due), samity::money(it->savings)});
    return out;
}

QHash<QString, samity::SamityRollup> centerRollups(const QSet<QString>& centerIds, const std::vector<SamityMember>& members,
    const std::vector<SamitySavingsAccount>& accounts, const std::vector<SamityLoan>& loans)
{
    struct Sums {
        // Carries the head counts while rows are read; its two money fields are filled only at the
        // end, from the unrounded sums beside it.
        samity::SamityRollup r;
        double savings = 0, due = 0;
    };
    QHash<QString, Sums> sums;
    // Every centre is inserted before any pointer is taken. byMember points into this hash, and a
    // later insert could move the entries and leave those pointers dangling.
    for (const QString& id : centerIds)
        sums.insert(id, {});
    // Accounts and loans name a member but no centre, so this leads from a member's local id to
    // the sums of the member's centre.
    QHash<qint64, Sums*> byMember;
    for (const SamityMember& m : members) {
        if (!m.centerRemoteId)
            continue;
        auto it = sums.find(*m.centerRemoteId);
        if (it == sums.end())
            continue;
        ++it->r.members;
        if (m.status == u"active"_s)
            ++it->r.activeMembers;
        // Done for inactive members too: their active savings and disbursed loans still belong to
        // the centre, though activeMembers leaves them out.
        byMember.insert(m.id, &*it);
    }
    for (const SamitySavingsAccount& a : accounts)
        if (a.status == u"active"_s && a.memberId)
            if (Sums* s = byMember.value(*a.memberId))
                s->savings += a.balance;
    for (const SamityLoan& l : loans)
        if (l.status == u"disbursed"_s && l.memberId)
            if (Sums* s = byMember.value(*l.memberId))
                s->due += l.totalDue;
    QHash<QString, samity::SamityRollup> out;
    // A mutable walk, because the rounded sums are written into the rollup before it is copied
    // out.
    for (auto it = sums.begin(); it != sums.end(); ++it) {
        it->r.savingsBalance = samity::money(it->savings);
        it->r.loanDue = samity::money(it->due);
        out.insert(it.key(), it->r);
    }
    return out;
}

} // namespace SamityProviders

namespace samity_place_controller {

QString placeText(const QString& key) { return Localization::instance().t(key); }

// A missing key, a null value and an empty text all turn into an empty string here, so the three
// read as pending alike.
QString codeOrPending(const QVariant& code)
{
    const QString c = code.toString();
    return c.isEmpty() ? placeText(u"ui_samity.common.code_pending"_s) : c;
}

QVariantMap rollupTexts(const samity::SamityRollup& r)
{
    return {{u"members"_s, Fmt::count(r.members)}, {u"active"_s, Fmt::count(r.activeMembers)},
        {u"savings"_s, Fmt::money(r.savingsBalance)}, {u"loanDue"_s, Fmt::money(r.loanDue)}};
}

// The lists of the three shared streams, empty while one is still loading.
struct Lists {
    // References and not copies, so a Lists is for use within one rebuild and must not be kept:
    // the streams may replace their rows later.
    const std::vector<SamityMember>& members;
    const std::vector<SamitySavingsAccount>& accounts;
    const std::vector<SamityLoan>& loans;
};
Lists currentLists()
{
    auto* m = SamityProviders::samityMembersStreamProvider();
    auto* a = SamityProviders::samitySavingsAccountsStreamProvider();
    auto* l = SamityProviders::samityLoansStreamProvider();
    return {SamityProviders::rowsOrNone(m), SamityProviders::rowsOrNone(a), SamityProviders::rowsOrNone(l)};
}

} // namespace samity_place_controller

namespace spc = samity_place_controller;

// ---- either place ----

SamityPlaceDetail::SamityPlaceDetail(QObject* parent)
    : QObject(parent)
    , m_rollup(spc::rollupTexts({}))
{
    // Connects only and does not call rebuild, which is still pure virtual while this base part is
    // being constructed. The rollup starts with zero texts, so the card has its four values until
    // a record arrives.
    follow(SamityProviders::samityMembersStreamProvider());
    follow(SamityProviders::samitySavingsAccountsStreamProvider());
    follow(SamityProviders::samityLoansStreamProvider());
}

void SamityPlaceDetail::follow(LiveQueryBase* list)
{
    // A stream may be absent; the place then goes without its changes.
    if (list)
        connect(list, &LiveQueryBase::changed, this, &SamityPlaceDetail::rebuild);
}

void SamityPlaceDetail::setRecord(const QVariantMap& record)
{
    m_record = record;
    // Stored before rebuild, which selects rows by this id. There is no test for an equal record,
    // so setting the same one again also rebuilds.
    m_remoteId = record.value(u"remoteId"_s).toString();
    rebuild();
}

// ---- branch ----

struct SamityBranchDetailController::State {
    QVariantList centers;
};

SamityBranchDetailController::SamityBranchDetailController(QObject* parent)
    : SamityPlaceDetail(parent), d(std::make_unique<State>())
{
    // The table is made from the centre list, which the base class does not follow.
    follow(SamityProviders::samityCentersProvider());
}

SamityBranchDetailController::~SamityBranchDetailController() = default;

QString SamityBranchDetailController::title() const
{
    const QVariant bn = m_record.value(u"nameBn"_s);
    // Only a missing or null nameBn falls back to name; a text that is present but empty is used
    // as it stands.
    return bn.isValid() && !bn.isNull() ? bn.toString() : m_record.value(u"name"_s).toString();
}

QString SamityBranchDetailController::subtitle() const
{
    QStringList parts{spc::codeOrPending(m_record.value(u"code"_s))};
    // A record without the isActive key counts as active. An inactive branch with code "B-02" and
    // no phone reads as the code, a dot and the word for inactive.
    if (!m_record.value(u"isActive"_s, true).toBool())
        parts << spc::placeText(u"ui_samity.common.inactive"_s);
    const QString phone = m_record.value(u"phone"_s).toString();
    if (!phone.isEmpty())
        parts << phone;
    return parts.join(u" · "_s);
}

QString SamityBranchDetailController::address() const { return m_record.value(u"address"_s).toString().trimmed(); }
QVariantList SamityBranchDetailController::centers() const { return d->centers; }

void SamityBranchDetailController::rebuild()
{
    QVariantList rows;
    samity::SamityRollup total;
    if (!m_remoteId.isEmpty()) {
        const spc::Lists lists = spc::currentLists();
        const std::vector<SamityCenter>& all = SamityProviders::rowsOrNone(SamityProviders::samityCentersProvider());
        // Pointers into the shared centre list, valid for this call; they keep that list's order
        // for the table.
        std::vector<const SamityCenter*> mine;
        QSet<QString> ids;
        for (const SamityCenter& c : all)
            if (c.branchRemoteId && *c.branchRemoteId == m_remoteId) {
                mine.push_back(&c);
                // A centre without a server id still gets a table row, but members refer to
                // centres by that id, so it is kept out of the sums.
                if (c.remoteId && !c.remoteId->isEmpty())
                    ids.insert(*c.remoteId);
            }
        // The branch total has its own function and is not added up from the rounded centre
        // figures.
        total = samity::branchRollup(m_remoteId, ids, lists.members, lists.accounts, lists.loans);
        const auto perCenter = SamityProviders::centerRollups(ids, lists.members, lists.accounts, lists.loans);
        for (const SamityCenter* c : mine) {
            QStringList details{c->code && !c->code->isEmpty() ? *c->code : spc::placeText(u"ui_samity.common.code_pending"_s)};
            if (c->meetingDay)
                details << samity::meetingDayLabel(c->meetingDay);
            if (!c->isActive)
                details << spc::placeText(u"ui_samity.common.inactive"_s);
            // A centre that is not in perCenter, for want of a server id, gets an empty rollup and
            // so zeros in its row.
            const samity::SamityRollup r = c->remoteId ? perCenter.value(*c->remoteId) : samity::SamityRollup{};
            // Has the keys that the centre page expects in its record, so a row can be handed to
            // setCenter unchanged. An unset meeting day stays an invalid value, which the subtitle
            // there tests for.
            const QVariantMap record{{u"id"_s, c->id}, {u"remoteId"_s, c->remoteId.value_or(QString())},
                {u"code"_s, c->code.value_or(QString())}, {u"branchRemoteId"_s, c->branchRemoteId.value_or(QString())},
                {u"name"_s, c->name}, {u"meetingDay"_s, c->meetingDay ? QVariant(*c->meetingDay) : QVariant()},
                {u"isActive"_s, c->isActive}};
            rows << QVariantMap{{u"id"_s, c->id}, {u"name"_s, c->name}, {u"details"_s, details.join(u" · "_s)},
                {u"members"_s, Fmt::count(r.members)}, {u"savings"_s, Fmt::money(r.savingsBalance)}, {u"record"_s, record}};
        }
    }
    // Stored together with the rows before the signal, so the page does not see a new total beside
    // an old table.
    m_rollup = spc::rollupTexts(total);
    d->centers = rows;
    emit changed();
}

// ---- centre ----

struct SamityCenterDetailController::State {
    QString branchName;
    QVariantList members;
};

SamityCenterDetailController::SamityCenterDetailController(QObject* parent)
    : SamityPlaceDetail(parent), d(std::make_unique<State>())
{
    // The record holds only the branch's id; its name comes from this list and may arrive after
    // the record.
    follow(SamityProviders::samityBranchesProvider());
}

SamityCenterDetailController::~SamityCenterDetailController() = default;

QString SamityCenterDetailController::title() const { return m_record.value(u"name"_s).toString(); }

QString SamityCenterDetailController::subtitle() const
{
    QStringList parts{spc::codeOrPending(m_record.value(u"code"_s))};
    if (!d->branchName.isEmpty())
        parts << d->branchName;
    // The day is added only when the record holds one, so a centre without a meeting day simply
    // has a shorter subtitle.
    const QVariant day = m_record.value(u"meetingDay"_s);
    if (day.isValid() && !day.isNull())
        parts << samity::meetingDayLabel(day.toLongLong());
    if (!m_record.value(u"isActive"_s, true).toBool())
        parts << spc::placeText(u"ui_samity.common.inactive"_s);
    return parts.join(u" · "_s);
}

QVariantList SamityCenterDetailController::members() const { return d->members; }

void SamityCenterDetailController::rebuild()
{
    // Emptied first, so a branch that is unknown or not read yet leaves the subtitle without a
    // name and not with an old one.
    d->branchName.clear();
    const QString branchId = m_record.value(u"branchRemoteId"_s).toString();
    if (auto* branches = SamityProviders::samityBranchesProvider(); branches && branches->isReady() && !branchId.isEmpty())
        d->branchName = SamityProviders::samityBranchNames(branches->value()).value(branchId);
    QVariantList rows;
    samity::SamityRollup total;
    if (!m_remoteId.isEmpty()) {
        const spc::Lists lists = spc::currentLists();
        std::vector<const SamityMember*> mine;
        QSet<qint64> ids;
        for (const SamityMember& m : lists.members)
            if (m.centerRemoteId && *m.centerRemoteId == m_remoteId) {
                mine.push_back(&m);
                // Members are matched to the centre by its server id, but accounts and loans refer
                // to them by local id, so the local ids are collected.
                ids.insert(m.id);
            }
        total = samity::centerRollup(m_remoteId, lists.members, lists.accounts, lists.loans);
        // Made once for the whole table, then looked up by row.
        const auto summaries = SamityProviders::memberSummaries(ids, lists.accounts, lists.loans);
        for (const SamityMember* m : mine) {
            const SamityProviders::MemberSummary s = summaries.value(m->id);
            const bool active = m->status == u"active"_s;
            // A loan due of zero becomes an empty text, which the table takes as none, while
            // savings of zero are written out.
            rows << QVariantMap{{u"id"_s, m->id}, {u"name"_s, m->name + u" · "_s + samity::memberCodeLabel(*m)},
                {u"active"_s, active}, {u"status"_s, active ? spc::placeText(u"auto.active"_s) : samity::samityLabel(u"member_status"_s, m->status)},
                {u"savings"_s, Fmt::money(s.savings)}, {u"loanDue"_s, s.loanDue > 0 ? Fmt::money(s.loanDue) : QString()}};
        }
    }
    m_rollup = spc::rollupTexts(total);
    d->members = rows;
    emit changed();
}

} // namespace brovan
