/*
 * Reads the active products and hands them as a CSV table to the exporter, in a coroutine run()
 * does not wait for.
 */
#include "features/inventory/providers/product_csv_export.h"

#include "core/export/list_csv.h"
#include "core/export/list_export.h"
#include "core/ui/form_controller.h"
#include "features/inventory/data/product_repository.h"

#include <QCoroTask>

using namespace Qt::Literals::StringLiterals;

namespace brovan::ProductCsvExport {

void run(QPointer<FormController> screen)
{
    // Passed as a parameter, not captured: the coroutine frame keeps its copy after the lambda
    // object is gone.
    [](QPointer<FormController> screen) -> QCoro::Task<> {
        const std::vector<Product> rows = co_await ProductRepository::forCurrentDatabase().activeProducts();
        // Null once the screen is destroyed during the read: nothing is exported.
        if (!screen)
            co_return;
        const ListCsv::Table table = ListCsv::products(QList<Product>(rows.begin(), rows.end()));
        co_await exportCsv(ListCsv::filename(u"products"_s), table.header, table.rows);
    }(screen);
}

} // namespace brovan::ProductCsvExport
