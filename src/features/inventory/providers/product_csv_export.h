#pragma once

#include <QPointer>

namespace brovan {

class FormController;

// The list screen's CSV export: every active local product, whatever the filters.
namespace ProductCsvExport {
void run(QPointer<FormController> screen);
}

} // namespace brovan
