#include "core/ui/row_write.h"

#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/ui/form_controller.h"

#include <QPointer>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QCoro::Task<bool> writeFromRow(FormController* page, QString failureKey, std::function<QCoro::Task<>()> write,
    std::function<QString(std::exception_ptr)> wordFailure)
{
    QPointer<FormController> guard(page);
    const quint64 session = ScopeTicket::currentSession();
    std::optional<QString> failure;
    try {
        co_await write();
    } catch (...) {
        failure = wordFailure ? wordFailure(std::current_exception()) : failureText(std::current_exception());
    }
    // A failure of a session that has ended since is not told to the one that followed.
    if (guard && failure && session == ScopeTicket::currentSession()) {
        const Localization& l10n = Localization::instance();
        // Without a key the failure's own words are the notice; a failure that came with
        // none still says that the write did not go through.
        const QString notice = !failureKey.isEmpty() ? l10n.t(failureKey, {{u"error"_s, *failure}})
            : !failure->isEmpty()                    ? *failure
                                                     : l10n.t(u"app.failed_without_reason"_s);
        emit page->notice(notice, u"error"_s);
    }
    co_return !failure;
}

} // namespace brovan
