/*
 * Shows one maturity bucket of the savings accounts at a time, with a display row per account and
 * the sum of their balances. Changes of the members, the accounts, the language or the bucket all
 * lead to one rebuild, which sorts the accounts against today's business day, joins each to its
 * member and then signals the change. The rows and total are kept between rebuilds, so the getters
 * only hand them out. A failed read changes no rows and signals only that the properties should be
 * read again.
 */
#include "features/samity/providers/samity_maturity_controller.h"

#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/samity/providers/samity_providers.h"
#include "features/samity/providers/samity_watch.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QHash>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

struct SamityMaturityController::State {
    // Stays within 0 to 2, since the setter refuses other values.
    int bucket = 0;
    QVariantList rows;
    double total = 0;
};

SamityMaturityController::SamityMaturityController(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<State>())
{
    samity_watch::followStreams(this, &SamityMaturityController::rebuild,
        {SamityProviders::samityMembersStreamProvider(), SamityProviders::samitySavingsAccountsStreamProvider()});
    // A failed read comes only as an error: without it the screen would wait for ever.
    if (auto* accounts = SamityProviders::samitySavingsAccountsStreamProvider())
        connect(accounts, &LiveQueryBase::errorChanged, this, &SamityMaturityController::changed);
    connect(&Localization::instance(), &Localization::languageChanged, this, &SamityMaturityController::rebuild);
    rebuild();
}

SamityMaturityController::~SamityMaturityController() = default;

// Starts from empty rows and a zero total, and signals even when the accounts are not ready, so
// nothing of the former bucket stays on screen.
void SamityMaturityController::rebuild()
{
    d->rows.clear();
    d->total = 0;
    auto* a = SamityProviders::samitySavingsAccountsStreamProvider();
    auto* m = SamityProviders::samityMembersStreamProvider();
    if (a && a->isReady()) {
        const QHash<qint64, const SamityMember*> members = SamityProviders::membersById(SamityProviders::rowsOrNone(m));
        // Both maps point into the streams' rows and live only for this call; the display rows
        // take their own values, so no pointer is kept.
        QHash<qint64, const SamitySavingsAccount*> byId;
        for (const SamitySavingsAccount& x : a->value())
            byId.insert(x.id, &x);
        const auto bucket = d->bucket == 0 ? samity::MaturityBucket::matured
            : d->bucket == 1              ? samity::MaturityBucket::dueSoon
                                          : samity::MaturityBucket::settled;
        // The list carries account ids and day counts, not the accounts themselves, hence the
        // look-up by id below.
        const auto list = samity::maturityList(a->value(), bucket, BusinessDay::dayOf(Platform::clock().now()));
        auto& l10n = Localization::instance();
        for (const samity::MaturityEntry& e : list) {
            // An entry without its account is skipped before the sum, so the total and the row
            // count cover the same accounts.
            const SamitySavingsAccount* acc = byId.value(e.accountId);
            if (!acc)
                continue;
            // The same sum as maturityTotal, through the map: one pass, not one scan per row.
            d->total += acc->balance;
            const SamityMember* who = acc->memberId ? members.value(*acc->memberId) : nullptr;
            // The "last" column depends on the bucket: settled accounts show their status, the
            // other two show the text for their day count. A scheme name that is missing or empty
            // becomes a dash.
            d->rows.append(QVariantMap{{u"id"_s, acc->id},
                {u"member"_s, who ? who->name : l10n.t(u"ui_samity.common.member_unknown"_s)},
                {u"accountNo"_s, acc->accountNo.value_or(l10n.t(u"ui_samity.common.number_pending"_s))},
                {u"scheme"_s, acc->schemeName && !acc->schemeName->isEmpty() ? *acc->schemeName : u"—"_s},
                {u"balance"_s, Fmt::money(acc->balance)},
                {u"last"_s, bucket == samity::MaturityBucket::settled ? samity::samityLabel(u"savings_account_status"_s, acc->status)
                                                                       : samity::maturityLabel(e.days)}});
        }
    }
    emit changed();
}

int SamityMaturityController::bucket() const { return d->bucket; }

void SamityMaturityController::setBucket(int b)
{
    // A value such as 3 is ignored without a signal, and the current bucket stays.
    if (b < 0 || b > 2 || b == d->bucket)
        return;
    d->bucket = b;
    // The stored rows hold just one bucket, so a switch has to build them again from the accounts.
    rebuild();
}

bool SamityMaturityController::loading() const
{
    return samity_watch::watchLoading(SamityProviders::samitySavingsAccountsStreamProvider());
}

QString SamityMaturityController::loadError() const
{
    return samity_watch::watchError(SamityProviders::samitySavingsAccountsStreamProvider());
}

void SamityMaturityController::retry()
{
    // Only asks for a new read; its outcome arrives through the connections made in the
    // constructor.
    if (auto* a = SamityProviders::samitySavingsAccountsStreamProvider())
        a->refresh();
}

QVariantList SamityMaturityController::rows() const { return d->rows; }
int SamityMaturityController::count() const { return int(d->rows.size()); }
QString SamityMaturityController::totalText() const { return Fmt::money(d->total); }
double SamityMaturityController::total() const { return d->total; }

} // namespace brovan
