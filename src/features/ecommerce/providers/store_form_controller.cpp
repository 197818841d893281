/*
 * Ties the store's form screens to changes of permission and of the open database, and passes
 * their field filter on to the shared rules.
 */
#include "features/ecommerce/providers/store_form_controller.h"

#include "features/ecommerce/data/ecommerce_rules.h"
#include "features/ecommerce/providers/ecommerce_controller_support.h"
#include "core/database/db_epoch.h"

namespace brovan {

StoreFormController::StoreFormController(QObject* parent) : FormController(parent)
{
    ecommerce_controllers::followAccess(this);
    // Signal to signal: each advance is passed on directly, for as long as this object lives.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, &StoreFormController::databaseChanged);
}

bool StoreFormController::canManage() const
{
    return ecommerce_controllers::may(u"ecommerce.store.manage");
}

QString StoreFormController::filtered(const QString& text, const QString& kind) const
{
    return EcommerceRules::leadingMatch(text, kind);
}

} // namespace brovan
