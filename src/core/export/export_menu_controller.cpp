/*
 * Turns a chosen format into one running export, and QML query maps into catalogue specs. choose()
 * reads target and file name from the current spec, sets m_busy and starts a coroutine it does not
 * wait for. When runExport() returns, that coroutine clears the flag and emits finished().
 */
#include "core/export/export_menu_controller.h"

#include "core/export/export_runner.h"
#include "core/export/report_exporter.h"

#include <QCoroTask>
#include <QPointer>

namespace brovan {

namespace {
ReportExports::Query queryOf(const QVariantMap& map)
{
    ReportExports::Query q;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        q.insert(it.key(), it.value().toString());
    return q;
}
} // namespace

void ExportMenuController::setSpec(const QVariant& spec)
{
    m_spec = spec;
    // A variant of another type leaves m_value empty, so no format is offered, while spec() still
    // returns what was set.
    m_value = spec.canConvert<ReportExportSpec>() && spec.isValid() ? std::optional(spec.value<ReportExportSpec>()) : std::nullopt;
    emit specChanged();
}

void ExportMenuController::choose(int format)
{
    if (m_busy || !m_value)
        return;
    // Any number other than Excel's 0 selects PDF.
    const ExportFormat f = format == Excel ? ExportFormat::Excel : ExportFormat::Pdf;
    const std::optional<ExportTarget> target = m_value->target(f);
    if (!target)
        return;
    m_busy = true;
    emit busyChanged();
    const QString name = m_value->filename(f);
    // The lambda captures nothing: parameters are copied into the coroutine's frame, while
    // captures would die with the lambda when choose() returns.
    auto run = [](QPointer<ExportMenuController> self, ExportTarget target, QString name, ExportFormat f) -> QCoro::Task<> {
        // A named local: g++ 12 mishandles temporaries inside a co_await.
        std::function<QCoro::Task<QString>()> job = [target, name, f]() {
            return ReportExporter::instance().download(target, name, f);
        };
        co_await runExport(std::move(job));
        // The controller may have been destroyed during the export; the QPointer is then null and
        // nothing is left to update.
        if (!self)
            co_return;
        self->m_busy = false;
        emit self->busyChanged();
        emit self->finished();
    };
    run(QPointer(this), *target, name, f);
}

QVariant ReportExportsQml::accounting(const QString& kind, const QVariantMap& query) const
{
    return wrap(ReportExports::accounting(kind, queryOf(query)));
}

QVariant ReportExportsQml::forAccountingPath(const QString& path, const QVariantMap& query) const
{
    return wrap(ReportExports::forAccountingPath(path, queryOf(query)));
}

} // namespace brovan
