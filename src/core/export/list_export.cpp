#include "core/export/list_export.h"

#include "core/export/export_runner.h"
#include "core/export/report_exporter.h"

namespace brovan {

QCoro::Task<> exportCsv(QString fileName, QStringList header, QList<CsvBuilder::Row> rows)
{
    // The job is a named local: g++ 12 mishandles temporaries inside a co_await.
    std::function<QCoro::Task<QString>()> job = [fileName, header, rows]() {
        return ReportExporter::instance().shareBytes(CsvBuilder::encode(header, rows), fileName);
    };
    co_await runExport(std::move(job));
}

} // namespace brovan
