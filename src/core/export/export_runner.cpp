#include "core/export/export_runner.h"

#include "core/database/scope_ticket.h"
#include "core/export/export_exception.h"
#include "core/l10n/localization.h"
#include "core/ui/snack_bus.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QCoro::Task<> runExport(std::function<QCoro::Task<QString>()> job)
{
    auto& snacks = SnackBus::instance();
    auto& l10n = Localization::instance();
    const bool host = snacks.hasHost();
    if (host) {
        snacks.hide();
        snacks.show(l10n.t(u"export.preparing"_s), u"default"_s, 60000);
    }
    QString path;
    QString failure;
    bool cancelled = false;
    const SessionTicket session;
    try {
        path = co_await job();
    } catch (const ExportCancelled&) {
        cancelled = true;
    } catch (const ExportException& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = l10n.t(u"export.failed"_s, {{u"error"_s, QString::fromUtf8(e.what())}});
    } catch (...) {
        failure = l10n.t(u"export.failed"_s, {{u"error"_s, u"?"_s}});
    }
    // A failure of a session that has ended (a sign-out, another sign-in, a switch of
    // company on the way) is nobody's to read now: the next user is told nothing of it.
    if (!failure.isEmpty() && !session)
        cancelled = true;
    if (!host)
        co_return;
    snacks.hide();
    if (cancelled)
        co_return;
    if (!failure.isEmpty())
        snacks.show(failure, u"error"_s, 5000);
    else
        snacks.show(l10n.t(u"export.saved_to"_s, {{u"path"_s, path}}), u"success"_s, 5000);
}

} // namespace brovan
