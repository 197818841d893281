#pragma once

#include <QString>

namespace brovan {

// The display label of a purchase-order or goods-received-note status: the eight known
// statuses in any case by their translation, any other text in capitals as it came.
QString purchaseStatusLabel(const QString& status);
// The translation key of a known status (lower-cased first), or empty.
QString purchaseStatusKey(const QString& status);

} // namespace brovan
