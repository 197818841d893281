#include "core/ui/row_write.h"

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
    std::optional<QString> failure;
    try {
        co_await write();
    } catch (...) {
        failure = wordFailure ? wordFailure(std::current_exception()) : failureText(std::current_exception());
    }
    if (guard && failure)
        emit page->notice(Localization::instance().t(failureKey, {{u"error"_s, *failure}}), u"error"_s);
    co_return !failure;
}

} // namespace brovan
