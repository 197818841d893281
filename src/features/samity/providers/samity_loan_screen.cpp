#include "features/samity/providers/samity_loan_screen.h"

#include "core/database/db_epoch.h"
#include "core/database/live_query.h"
#include "core/l10n/localization.h"
#include "features/samity/data/samity_repository.h"
#include "features/samity/providers/samity_providers.h"
#include "features/samity/providers/samity_watch.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

SamityLoanScreen::SamityLoanScreen(QObject* parent)
    : FormController(parent)
{
    // The member's name and every text follow the members and the page's language.
    samity_watch::followStreams(this, &SamityLoanScreen::rebuild, {SamityProviders::samityMembersStreamProvider()});
    connect(&Localization::instance(), &Localization::languageChanged, this, &SamityLoanScreen::rebuild);
    // The loan is a local id of the file it was read from. Once that file's rows are gone
    // (a reset, another company's file) the same id names another company's loan or none:
    // the screen lets it go, so nothing is collected on, nor decided for, that other loan.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        if (m_loanId == 0)
            return;
        m_loanId = 0;
        m_released = true;
        watch();
    });
}

void SamityLoanScreen::setLoanId(qint64 id)
{
    if (id == m_loanId)
        return;
    m_loanId = id;
    m_released = false;
    watch();
}

void SamityLoanScreen::watch()
{
    samity_watch::dropWatched(m_loan, m_schedule);
    if (m_loanId > 0) {
        const SamityLoanRepository repo = SamityProviders::samityLoanRepositoryProvider();
        m_loan = repo.watchLoan(m_loanId, this);
        m_schedule = repo.watchInstallments(m_loanId, this);
        samity_watch::rebuildOnChanges(this, &SamityLoanScreen::rebuild, {m_loan, m_schedule});
        watchMore(&repo);
    } else {
        watchMore(nullptr);
    }
    rebuild();
}

void SamityLoanScreen::watchMore(const SamityLoanRepository*) {}

QString SamityLoanScreen::state() const
{
    if (m_released)
        return u"gone"_s;
    if (samity_watch::watchLoading(m_loan))
        return u"loading"_s;
    if (!m_loan->isReady())
        return u"error"_s;
    if (m_loan->value().empty())
        return u"gone"_s;
    return loanState(m_loan->value().front());
}

QString SamityLoanScreen::loadError() const { return m_loan ? m_loan->error() : QString(); }

void SamityLoanScreen::retry()
{
    if (m_loan)
        m_loan->refresh();
    else
        watch();
}

} // namespace brovan
