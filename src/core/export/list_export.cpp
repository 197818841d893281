#include "core/export/list_export.h"

#include "core/export/export_runner.h"
#include "core/export/report_exporter.h"

namespace brovan {

QCoro::Task<> exportCsv(QString fileName, QStringList header, QList<CsvBuilder::Row> rows)
{
    co_await runExport([fileName, header, rows]() -> QCoro::Task<QString> {
        co_return co_await ReportExporter::instance().shareBytes(CsvBuilder::encode(header, rows), fileName);
    });
}

} // namespace brovan
