#pragma once

#include "core/export/csv.h"

#include <QCoroTask>

namespace brovan {

// A list screen's CSV export: encoded with CsvBuilder and offered through the save-as
// flow, with the export runner's messages.
QCoro::Task<> exportCsv(QString fileName, QStringList header, QList<CsvBuilder::Row> rows);

} // namespace brovan
