#pragma once

#include <QObject>
#include <QString>

namespace brovan {

class RemoteValue;

// The electronics and EMI providers: each list or figure the screens watch, fetched
// when first watched and held per key and database scope. Serial lists stay per
// (query, status) until a change or a refresh; the others go with their last watcher.
namespace ElectronicsProviders {
// kinds: "serials" (key "q|status"), "products", "service" (status), "warranty" (days),
// "sales" (status), "saleDetail" (sale id), "overdue", "eleDashboard", "emiDashboard",
// "emiContracts" (status), "emiOverdue".
RemoteValue* watch(const QString& kind, const QString& key, QObject* watcher);
void invalidate(const QString& kind, const QString& key);
void invalidateAll(const QString& kind);
} // namespace ElectronicsProviders

} // namespace brovan
