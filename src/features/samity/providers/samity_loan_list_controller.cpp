/*
 * Keeps an index of loans, each with its lower-cased search text and a ready-made display row, and
 * derives the visible list and its outstanding total from it. A change of the loans, the members
 * or the language runs the full rebuild, which ends in the filter pass; a new status filter runs
 * the filter pass alone. The index points into the loans stream's own rows, so it has to be
 * rebuilt when those rows change, before anything reads it again. The selected loan is looked up
 * in the index rather than in the filtered rows.
 */
#include "features/samity/providers/samity_loan_list_controller.h"

#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "features/samity/providers/samity_providers.h"
#include "features/samity/providers/samity_watch.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

struct SamityLoanListController::State {
    QString status;
    // Per loan, its member's name and code once, lower-cased for the search.
    struct Entry {
        // Not owned: points into the loans stream's value, so an entry must not outlive the rows
        // it was built from.
        const SamityLoan* loan;
        QString memberName; // empty when the member is not here
        QString memberCode;
        bool memberFound = false;
        QString hay; // loan number, name, code in lower case, joined by '\n'
        QVariantMap row; // what the list shows, made once per change of the lists
    };
    std::vector<Entry> entries;
    // The sum over the rows that pass the current filter, not over all entries.
    double total = 0;
};

SamityLoanListController::SamityLoanListController(QObject* parent)
    : SamitySearchedList(parent)
    , d(std::make_unique<State>())
{
    auto* members = SamityProviders::samityMembersStreamProvider();
    auto* loans = SamityProviders::samityLoansStreamProvider();
    samity_watch::followStreams(this, &SamityLoanListController::rebuildIndex, {members, loans});
    // An error leaves the index as it is; only the properties need to be read again, so this goes
    // straight to the signal.
    if (loans)
        connect(loans, &LiveQueryBase::errorChanged, this, &SamityLoanListController::changed);
    // The rows' texts are made once per change: a language switch makes them again.
    connect(&Localization::instance(), &Localization::languageChanged, this, &SamityLoanListController::rebuildIndex);
    // Fills the list at once when the streams already hold their rows, without waiting for the
    // next change.
    rebuildIndex();
}

SamityLoanListController::~SamityLoanListController() = default;

// Statuses not named here, such as a pending or approved loan, fall through to "warning".
QString SamityLoanListController::toneOf(const QString& status)
{
    if (status == u"disbursed"_s)
        return u"primary"_s;
    if (status == u"closed"_s)
        return u"success"_s;
    if (status == u"rejected"_s)
        return u"destructive"_s;
    return u"warning"_s;
}

// While the loans are not ready the index stays empty, and the filter pass still runs, so the list
// shows no rows and a total of 0. A loan whose member is not found keeps its row under the
// "unknown" text until a later rebuild finds the member.
void SamityLoanListController::rebuildIndex()
{
    d->entries.clear();
    auto* l = SamityProviders::samityLoansStreamProvider();
    auto* m = SamityProviders::samityMembersStreamProvider();
    if (l && l->isReady()) {
        const QString unknown = Localization::instance().t(u"ui_samity.common.member_unknown"_s);
        const QString pending = Localization::instance().t(u"ui_samity.common.number_pending"_s);
        const QHash<qint64, const SamityMember*> members = SamityProviders::membersById(SamityProviders::rowsOrNone(m));
        d->entries.reserve(l->value().size());
        for (const SamityLoan& loan : l->value()) {
            State::Entry e{&loan, {}, {}, false, {}, {}};
            const SamityMember* who = loan.memberId ? members.value(*loan.memberId) : nullptr;
            if (who) {
                e.memberFound = true;
                e.memberName = who->name;
                e.memberCode = who->memberCode.value_or(QString());
            }
            // A loan without a number adds an empty part, so the "pending" text in its subtitle is
            // not searchable. With number "LN-1", name "Rahim" and code "M7" the text becomes
            // "ln-1", "rahim" and "m7" on three lines, and typing "RAH" finds it.
            e.hay = loan.loanNo.value_or(QString()).toLower();
            if (who)
                e.hay += u'\n' + e.memberName.toLower() + u'\n' + e.memberCode.toLower();
            const bool disbursed = loan.status == u"disbursed"_s;
            e.row = QVariantMap{{u"id"_s, loan.id}, {u"title"_s, e.memberFound ? e.memberName : unknown},
                {u"subtitle"_s, loan.loanNo.value_or(pending) + u" · "_s + Fmt::money(loan.principal)},
                {u"dueText"_s, disbursed ? Fmt::money(loan.totalDue) : QString()}, {u"status"_s, loan.status},
                {u"statusLabel"_s, samity::samityLabel(u"loan_status"_s, loan.status)}, {u"tone"_s, toneOf(loan.status)}};
            d->entries.push_back(std::move(e));
        }
    }
    refilter();
}

// Both tests must pass: the status has to match exactly and the query may sit anywhere in the
// search text. Rows keep the order of the loans stream, and a blank query matches every entry.
void SamityLoanListController::refilter()
{
    const QString query = searchText().trimmed().toLower();
    m_rows.clear();
    m_rows.reserve(qsizetype(d->entries.size()));
    double due = 0;
    for (const State::Entry& e : d->entries) {
        const SamityLoan& loan = *e.loan;
        if (!d->status.isEmpty() && loan.status != d->status)
            continue;
        // The parts are joined by a line break, which a one-line search cannot hold.
        if (!query.isEmpty() && !e.hay.contains(query))
            continue;
        // Added after both filters, so the total belongs to the rows shown: a filter on "closed"
        // gives 0.
        if (loan.status == u"disbursed"_s)
            due += loan.totalDue;
        // Shared, not copied: the map was made when the lists last changed.
        m_rows.append(e.row);
    }
    // Rounded once after the sum, which removes binary residue: 0.1 + 0.2 adds up to slightly more
    // than 0.3 and comes out as 0.3.
    d->total = Rounding::halfUp(due, 2);
    emit changed();
}

QString SamityLoanListController::statusFilter() const { return d->status; }

void SamityLoanListController::setStatusFilter(const QString& status)
{
    // Setting the same filter again emits nothing, so a two-way binding settles.
    if (status == d->status)
        return;
    d->status = status;
    refilter();
}

QString SamityLoanListController::totalText() const { return Fmt::money(d->total); }
double SamityLoanListController::total() const { return d->total; }

bool SamityLoanListController::loading() const
{
    return samity_watch::watchLoading(SamityProviders::samityLoansStreamProvider());
}

QString SamityLoanListController::loadError() const
{
    return samity_watch::watchError(SamityProviders::samityLoansStreamProvider());
}

// Goes through all entries, so a loan hidden by the filter is still found. The map is made afresh
// on each read, and is empty when the id matches no entry, as while the loans are not ready.
QVariantMap SamityLoanListController::selected() const
{
    for (const State::Entry& e : d->entries) {
        const SamityLoan& loan = *e.loan;
        if (loan.id != selectedId())
            continue;
        const QString pending = Localization::instance().t(u"ui_samity.common.number_pending"_s);
        return QVariantMap{{u"id"_s, loan.id}, {u"loanNo"_s, loan.loanNo.value_or(pending)},
            {u"member"_s, e.memberFound ? e.memberName : Localization::instance().t(u"ui_samity.common.member_unknown"_s)},
            {u"memberCode"_s, e.memberCode}, {u"status"_s, loan.status},
            {u"statusLabel"_s, samity::samityLabel(u"loan_status"_s, loan.status)}, {u"tone"_s, toneOf(loan.status)},
            {u"principal"_s, Fmt::money(loan.principal)}, {u"totalPayable"_s, Fmt::money(loan.totalPayable)},
            {u"totalCollected"_s, Fmt::money(loan.totalCollected)}, {u"totalDue"_s, Fmt::money(loan.totalDue)},
            {u"term"_s, Fmt::count(double(loan.term))},
            {u"installmentType"_s, samity::samityLabel(u"installment_type"_s, loan.installmentType)},
            {u"applicationDate"_s, Fmt::date(loan.applicationDate)}};
    }
    return {};
}

} // namespace brovan
