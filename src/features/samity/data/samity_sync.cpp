// The samity tables as column maps run by the generic applier (column_maps.h). Each
// table's own outbox type is its guard: a row created here whose answer was lost comes
// back under its CREATE's request id and is stored once; only members carry edits, and
// an unsent edit of a member wins over the server's row.

#include "features/samity/data/samity_sync.h"

#include "core/database/db_connection.h"
#include "core/l10n/localization.h"
#include "core/sync/apply/column_maps.h"
#include "core/sync/apply/mapper_context.h"
#include "core/sync/push/push_rules.h"
#include "core/sync/push/sync_helpers.h"
#include "features/samity/data/samity_catalog.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan::SamitySync {

namespace samity_sync {

using colmap::Read;

// An unsent entry (pending, syncing, failed and still to be tried) of `type` for a row
// of `childTable` whose `parentColumn` is the parent's local id. One the server refused
// for good will never count there: it holds nothing back, or the server's figures would
// be dropped for ever.
bool unsentChildOf(DbConnection& c, const QString& type, const QString& childTable, const QString& parentColumn,
    qint64 parentId)
{
    // The table and column names are joined into the text because SQL cannot bind identifiers, so
    // callers must pass fixed names from the code. The entry type and the parent id stay bound
    // values. The queue's local_id is matched with the child row's own id, and the child row then
    // leads to the parent. A failed entry counts while its retry_count is below refusedCount and
    // stops counting once it reaches it; a pending or syncing entry counts whatever its
    // retry_count is.
    return c.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues q JOIN "_s + childTable
                   + u" t ON t.id = q.local_id WHERE q.entity_type = ? AND q.is_synced = 0 "
                     u"AND q.status IN ('pending', 'syncing', 'failed') AND NOT (q.status = 'failed' AND q.retry_count >= "_s
                   + QString::number(PushRules::refusedCount) + u") AND t."_s + parentColumn + u" = ?)"_s,
               {type, parentId})
        .toBool();
}

// The same for the collections of a loan.
bool unsentCollectionOf(MapperContext& cx, qint64 loanId)
{
    // Both the loan's totals and its instalments ask through here, so they are held back and
    // released by the same condition.
    return unsentChildOf(cx.connection(), u"SamityLoanCollection"_s, u"samity_loan_collections"_s, u"loan_id"_s, loanId);
}

// While a deposit or withdrawal made here is unsent, the balance here already counts it
// and the server's does not: the server's older figure would let the next withdrawal
// pass a balance that is not there.
void keepLocalBalance(MapperContext& cx, std::optional<qint64> id, MappedValues& v)
{
    // The server's row brings only the scheme's id, so the name is looked up in the local schemes
    // table. A null id clears the name as well, or an account without a scheme would keep showing
    // the old one. This comes before the balance check and runs for new and stored accounts alike.
    if (const QVariant scheme = v.get(u"scheme_remote_id"_s); scheme.isNull())
        v.set(u"scheme_name"_s, QVariant());
    else
        v.set(u"scheme_name"_s, cx.columnByRemote(u"samity_savings_schemes"_s, u"name"_s, scheme.toString()));
    // No id means the account is not stored here yet, so no local entry can point at it and the
    // server's balance is taken. Otherwise only the balance is dropped from the values, and the
    // other columns of the server's row still apply.
    if (id
        && unsentChildOf(cx.connection(), u"SamitySavingsTransaction"_s, u"samity_savings_transactions"_s,
            u"account_id"_s, *id))
        v.remove(u"balance"_s);
}

// The same for a loan and the collections taken here.
void keepLocalLoanTotals(MapperContext& cx, std::optional<qint64> id, MappedValues& v)
{
    if (id && unsentCollectionOf(cx, *id)) {
        // The three go together, since they describe one state of the loan. With 1000 payable and
        // 200 collected here but unsent, this side holds 200 collected and 800 due, while the
        // server still says 0 and 1000. Taking just one of its figures would leave totals that do
        // not add up.
        v.remove(u"total_collected"_s);
        v.remove(u"total_due"_s);
        v.remove(u"status"_s);
    }
}

// The same for an instalment: a collection taken here has paid it here already (the
// schedule reads it paid at once); the server's row of before would read it due again.
void keepLocalInstallmentPay(MapperContext& cx, std::optional<qint64> id, MappedValues& v)
{
    // An instalment seen for the first time has no local payment to protect, so the server's
    // values stand.
    if (!id)
        return;
    // The loan is read from the stored instalment, because a collection names its loan and not an
    // instalment. One unsent collection therefore holds back the payment columns of every
    // instalment of that loan, whichever of them it paid.
    const QVariant loan = cx.connection().scalar(u"SELECT loan_id FROM samity_loan_installments WHERE id = ?"_s, {*id});
    if (!loan.isNull() && unsentCollectionOf(cx, loan.toLongLong())) {
        // Due date, amount and the two components are still taken from the server, so a changed
        // schedule comes through while the payment waits.
        v.remove(u"paid_amount"_s);
        v.remove(u"status"_s);
    }
}

// In each row of these maps stand the local column, the server's key, the way it is read and,
// where needed, a fallback. The closing list names the outbox types that guard the table.
const colmap::TableMap kBranches{u"samity_branches", u"samity_branches",
    {
        {u"code", {u"code"}},
        {u"name", {u"name"}, Read::TextOr, u"—"},
        {u"name_bn", {u"nameBn"}},
        {u"address", {u"address"}},
        {u"phone", {u"phone"}},
        {u"is_active", {u"isActive"}, Read::Flag, u"1"},
    },
    {u"SamityBranch"}};

// The branch and the field officer are kept as the server's ids and not as local parents, so a
// center can be stored whether or not its branch is here. The meeting day stays null when there is
// none, because 0 is a real day (Saturday).
const colmap::TableMap kCenters{u"samity_centers", u"samity_centers",
    {
        {u"code", {u"code"}},
        {u"branch_remote_id", {u"branchId"}},
        {u"name", {u"name"}, Read::TextOr, u"—"},
        {u"field_officer_remote_id", {u"fieldOfficerId"}},
        {u"meeting_day", {u"meetingDay"}, Read::WholeOrNull},
        {u"is_active", {u"isActive"}, Read::Flag, u"1"},
    },
    {u"SamityCenter"}};

// The code has no fallback text, so a member the server has not numbered yet keeps an empty code
// and memberCodeLabel can show the pending text.
const colmap::TableMap kMembers{u"samity_members", u"samity_members",
    {
        {u"member_code", {u"memberCode"}},
        {u"name", {u"name"}, Read::TextOr, u"—"},
        {u"photo_url", {u"photoUrl"}},
        {u"nid", {u"nid"}},
        {u"mobile", {u"mobile"}},
        {u"address", {u"address"}},
        {u"nominee_name", {u"nomineeName"}},
        {u"nominee_nid", {u"nomineeNid"}},
        {u"nominee_relation", {u"nomineeRelation"}},
        {u"member_type", {u"memberType"}, Read::TextOr, u"general"},
        {u"join_date", {u"joinDate"}, Read::DateOrNow},
        {u"status", {u"status"}, Read::TextOr, u"active"},
        {u"share_amount", {u"shareAmount"}, Read::Money},
        {u"branch_remote_id", {u"branchId"}},
        {u"center_remote_id", {u"centerId"}},
    },
    {u"SamityMember"}};

// The scheme type is accepted under either of two keys. The term may be null, which keeps a scheme
// without a fixed term apart from one of zero months.
const colmap::TableMap kSavingsSchemes{u"samity_savings_schemes", u"samity_savings_schemes",
    {
        {u"name", {u"name"}, Read::TextOr, u"—"},
        {u"scheme_type", {u"type", u"schemeType"}, Read::TextOr, u"regular"},
        {u"interest_rate", {u"interestRate"}, Read::Number},
        {u"interest_interval", {u"interestInterval"}, Read::TextOr, u"yearly"},
        {u"min_balance", {u"minBalance"}, Read::Money},
        {u"term_months", {u"termMonths"}, Read::WholeOrNull},
        {u"is_active", {u"isActive"}, Read::Flag, u"1"},
    },
    {u"SamitySavingsScheme"}};

// The method, rate, term, type, grace and service charge stored here are the terms the loan form
// offers when a scheme is picked, so these fallbacks reach the form too.
const colmap::TableMap kLoanSchemes{u"samity_loan_schemes", u"samity_loan_schemes",
    {
        {u"name", {u"name"}, Read::TextOr, u"—"},
        {u"interest_method", {u"interestMethod"}, Read::TextOr, u"flat"},
        {u"interest_rate", {u"interestRate"}, Read::Number},
        {u"service_charge_pct", {u"serviceChargePct"}, Read::Number},
        {u"default_term", {u"defaultTerm"}, Read::WholeOr, u"12"},
        {u"installment_type", {u"installmentType"}, Read::TextOr, u"monthly"},
        {u"grace_periods", {u"gracePeriods"}, Read::WholeOr, u"0"},
        {u"is_active", {u"isActive"}, Read::Flag, u"1"},
    },
    {u"SamityLoanScheme"}};

// The member is a required parent: the server's id becomes the local id in samity_members. There
// is no row for scheme_name, which keepLocalBalance fills from the scheme's id.
const colmap::TableMap kSavingsAccounts{u"samity_savings_accounts", u"samity_savings_accounts",
    {
        {u"member_id", {u"memberId"}, Read::Parent, u"samity_members", u"parent member"},
        {u"account_no", {u"accountNo"}},
        {u"scheme_remote_id", {u"schemeId"}},
        {u"balance", {u"balance"}, Read::Money},
        {u"status", {u"status"}, Read::TextOr, u"active"},
        {u"opened_date", {u"openedDate"}, Read::DateOrNow},
        {u"maturity_date", {u"maturityDate"}, Read::Date},
    },
    {u"SamitySavingsAccount"}, nullptr, keepLocalBalance};

// The account is a required parent, but the member is optional, so an entry whose member cannot be
// matched is not held up by it.
const colmap::TableMap kSavingsTransactions{u"samity_savings_transactions", u"samity_savings_transactions",
    {
        {u"account_id", {u"accountId"}, Read::Parent, u"samity_savings_accounts", u"parent savings account"},
        {u"member_id", {u"memberId"}, Read::OptionalParent, u"samity_members"},
        {u"txn_type", {u"type", u"txnType"}, Read::TextOr, u"deposit"},
        {u"amount", {u"amount"}, Read::Money},
        {u"balance_after", {u"balanceAfter"}, Read::Money},
        {u"txn_date", {u"txnDate"}, Read::DateOrNow},
        {u"center_remote_id", {u"centerId"}},
        {u"notes", {u"notes"}},
    },
    {u"SamitySavingsTransaction"}};

// The outbox type is SamityLoanApplication and not a name formed from the table; kParentLinks uses
// the same text, and the two must stay equal.
const colmap::TableMap kLoans{u"samity_loans", u"samity_loans",
    {
        {u"member_id", {u"memberId"}, Read::Parent, u"samity_members", u"parent member"},
        {u"loan_no", {u"loanNo"}},
        {u"scheme_remote_id", {u"schemeId"}},
        {u"center_remote_id", {u"centerId"}},
        {u"principal", {u"principal"}, Read::Money},
        {u"interest_method", {u"interestMethod"}, Read::TextOr, u"flat"},
        {u"interest_rate", {u"interestRate"}, Read::Number},
        {u"service_charge", {u"serviceCharge"}, Read::Money},
        {u"term", {u"term"}, Read::WholeOr, u"12"},
        {u"installment_type", {u"installmentType"}, Read::TextOr, u"monthly"},
        {u"grace_periods", {u"gracePeriods"}, Read::WholeOr, u"0"},
        {u"status", {u"status"}, Read::TextOr, u"pending"},
        {u"application_date", {u"applicationDate"}, Read::DateOrNow},
        {u"approved_date", {u"approvedDate"}, Read::Date},
        {u"disbursed_date", {u"disbursedDate"}, Read::Date},
        {u"total_interest", {u"totalInterest"}, Read::Money},
        {u"total_payable", {u"totalPayable"}, Read::Money},
        {u"total_collected", {u"totalCollected"}, Read::Money},
        {u"total_due", {u"totalDue"}, Read::Money},
        {u"guarantor_name", {u"guarantorName"}},
        {u"guarantor_mobile", {u"guarantorMobile"}},
        {u"notes", {u"notes"}},
    },
    {u"SamityLoanApplication"}, nullptr, keepLocalLoanTotals};

// The outbox list is empty, so no queued entry guards these rows directly; keepLocalInstallmentPay
// does it through the loan's collections. The components may be null, which keeps an unknown split
// apart from a split of zero.
const colmap::TableMap kInstallments{u"samity_loan_installments", u"samity_loan_installments",
    {
        {u"loan_id", {u"loanId"}, Read::Parent, u"samity_loans", u"parent loan"},
        {u"installment_no", {u"installmentNo"}, Read::WholeOr, u"0"},
        {u"due_date", {u"dueDate"}, Read::DateOrNow},
        {u"amount", {u"amount"}, Read::Money},
        {u"principal_component", {u"principalComponent"}, Read::NumberOrNull},
        {u"interest_component", {u"interestComponent"}, Read::NumberOrNull},
        {u"paid_amount", {u"paidAmount"}, Read::Money},
        {u"status", {u"status"}, Read::TextOr, u"pending"},
        {u"is_grace_period", {u"isGracePeriod"}, Read::Flag, u"0"},
    },
    {}, nullptr, keepLocalInstallmentPay};

// A collection holds its loan but no instalment, which is why an unsent one affects the whole
// schedule.
const colmap::TableMap kCollections{u"samity_loan_collections", u"samity_loan_collections",
    {
        {u"loan_id", {u"loanId"}, Read::Parent, u"samity_loans", u"parent loan"},
        {u"member_id", {u"memberId"}, Read::OptionalParent, u"samity_members"},
        {u"amount", {u"amount"}, Read::Money},
        {u"penalty", {u"penalty"}, Read::Money},
        {u"txn_date", {u"txnDate"}, Read::DateOrNow},
        {u"center_remote_id", {u"centerId"}},
        {u"notes", {u"notes"}},
    },
    {u"SamityLoanCollection"}};

// The applier registry and tableMap both read this list, so a new table must be added here to be
// known to either.
const std::vector<const colmap::TableMap*>& allMaps()
{
    // Parents stand before their children: members before accounts and loans, accounts before
    // their transactions, loans before instalments and collections. Keep that order when adding a
    // table. The pointers stay valid because the maps live as long as the program.
    static const std::vector<const colmap::TableMap*> maps{&kBranches, &kCenters, &kMembers, &kSavingsSchemes,
        &kSavingsAccounts, &kSavingsTransactions, &kLoanSchemes, &kLoans, &kInstallments, &kCollections};
    return maps;
}

// Ties one pushed entry type to the parent whose server id its payload must carry.
struct SamityParentLink {
    const char16_t* type;
    const char16_t* table;
    // Holds the parent's local id in the entry's own table.
    const char16_t* column;
    // The payload key that receives the parent's server id.
    const char16_t* key;
    // The parent's outbox type, by which a waiting push names what it waits for.
    const char16_t* parentType;
    const char16_t* parentTable;
    // A translation key for the parent's name, not the text itself.
    const char16_t* labelKey;
};

// The resolver stops at the first link of a type, so a second link for the same type would not be
// reached.
const SamityParentLink kParentLinks[] = {
    {u"SamitySavingsAccount", u"samity_savings_accounts", u"member_id", u"memberId", u"SamityMember",
        u"samity_members", u"ui_samity.common.member"},
    {u"SamityLoanApplication", u"samity_loans", u"member_id", u"memberId", u"SamityMember",
        u"samity_members", u"ui_samity.common.member"},
    {u"SamitySavingsTransaction", u"samity_savings_transactions", u"account_id", u"accountId",
        u"SamitySavingsAccount", u"samity_savings_accounts", u"ui_samity.common.savings_account"},
    {u"SamityLoanCollection", u"samity_loan_collections", u"loan_id", u"loanId", u"SamityLoanApplication",
        u"samity_loans", u"ui_samity.common.loan"},
};

} // namespace samity_sync

using namespace samity_sync;

SyncFeatureWiring::ApplierMap samityApplierRegistry()
{
    return colmap::appliers(allMaps());
}

const colmap::TableMap* tableMap(const QString& table)
{
    // The comparison is exact and case-sensitive, on the local table's name.
    for (const colmap::TableMap* m : allMaps())
        if (table == QStringView(m->localTable))
            return m;
    return nullptr;
}

std::optional<SyncFeatureWiring::FkWait> refreshSamityFks(
    DbConnection& c, const QString& entityType, std::optional<qint64> localId, QJsonObject& payload)
{
    // Without a local row there is no parent to look up, and the payload goes as it stands.
    if (!localId)
        return std::nullopt;
    for (const SamityParentLink& link : kParentLinks) {
        if (entityType != QStringView(link.type))
            continue;
        const QString table = QString::fromUtf16(link.table);
        const QString key = QString::fromUtf16(link.key);
        // The parent is read from the row at push time, not from the queued payload: when the
        // entry was queued, the parent may not have had a server id.
        const QVariant parent = c.scalar(
            u"SELECT "_s + QString::fromUtf16(link.column) + u" FROM "_s + table + u" WHERE id = ?"_s, {*localId});
        std::optional<qint64> parentId;
        // A missing row and a null column end alike, with no local parent known.
        if (parent.isValid() && !parent.isNull())
            parentId = parent.toLongLong();
        std::optional<QString> remote;
        if (parentId)
            remote = SyncHelpers::remoteIdIn(c, QString::fromUtf16(link.parentTable), parentId);
        // The server id found now replaces whatever the payload held, so the local link wins over
        // an older value.
        if (remote && !remote->isEmpty()) {
            payload.insert(key, *remote);
            return std::nullopt;
        }
        // With no server id found locally, an id already in the payload is good enough and the
        // push goes on.
        if (!SyncHelpers::isBlank(payload.value(key)))
            return std::nullopt;
        // The wait carries the parent's readable name, and its type and local id only if a local
        // parent is known. Without one there is no particular entry to await.
        SyncFeatureWiring::FkWait wait{Localization::instance().t(QString::fromUtf16(link.labelKey)), std::nullopt};
        if (parentId)
            wait.awaited = DeferredOpException::Awaited{QString::fromUtf16(link.parentType), *parentId};
        return wait;
    }
    // Types without a link, such as the member itself, are not held up here.
    return std::nullopt;
}

std::optional<SyncFeatureWiring::ReadBack> heldBackSamityFigures(
    DbConnection& c, const QString& entityType, std::optional<qint64> localId)
{
    const bool collection = entityType == u"SamityLoanCollection"_s;
    // Only these two types have figures held back on their behalf, so nothing is read again for
    // others.
    if (!localId || (!collection && entityType != u"SamitySavingsTransaction"_s))
        return std::nullopt;
    // The inner joins give no row when the entry or its parent is gone, which reads as an empty
    // text, just as a parent without a server id does.
    const QString parent = c.scalar(collection
                                        ? u"SELECT l.remote_id FROM samity_loan_collections t "
                                          u"JOIN samity_loans l ON l.id = t.loan_id WHERE t.id = ?"_s
                                        : u"SELECT a.remote_id FROM samity_savings_transactions t "
                                          u"JOIN samity_savings_accounts a ON a.id = t.account_id WHERE t.id = ?"_s,
                               {*localId})
                               .toString();
    // A parent the server does not know cannot be asked for.
    if (parent.isEmpty())
        return std::nullopt;
    // The id becomes part of the path, so characters such as a slash are encoded first ("a/b"
    // turns into "a%2Fb"). The encoded form is plain ASCII, so the Latin-1 conversion loses
    // nothing.
    if (collection)
        return SyncFeatureWiring::ReadBack{u"/samity/loans/"_s + QString::fromLatin1(QUrl::toPercentEncoding(parent)),
            [](DbConnection& t, const QJsonValue& body) { SamityCatalogApi::applyLoan(t, body); }};
    // The server gives an account only in its list: this one is taken from it.
    return SyncFeatureWiring::ReadBack{u"/samity/savings/accounts"_s, [parent](DbConnection& t, const QJsonValue& body) {
        // Ids are compared as text, so a numeric 12 in the answer matches a stored "12". Only the
        // matching account is applied; the rest of the list is left alone.
        QJsonArray own;
        for (const QJsonValue& row : SamityCatalogApi::rowsOf(body))
            if (row.toObject().value(u"id"_s).toVariant().toString() == parent)
                own.append(row);
        SamityCatalogApi::applyRows(t, u"samity_savings_accounts"_s, own);
    }};
}

void addSamitySyncHooks(SyncFeatureWiring& wiring)
{
    wiring.addFkResolver(refreshSamityFks);
    wiring.addReadBackFinder(heldBackSamityFigures);
    // The present contributor is copied before it is replaced, as the new one calls it; reading
    // the field inside the lambda would make it call itself. Each call wraps the one before, so a
    // second call on the same wiring would list the samity registry twice.
    auto earlier = wiring.applierContributors;
    wiring.applierContributors = [earlier] {
        auto list = earlier();
        // The samity registry goes in front of those contributed earlier.
        list.insert(list.begin(), [](AppDatabase&, SyncFeatureWiring::PendingUpload) { return samityApplierRegistry(); });
        return list;
    };
}

void installSamitySyncWiring()
{
    SyncFeatureWiring::addToCurrent(addSamitySyncHooks);
}

} // namespace brovan::SamitySync
