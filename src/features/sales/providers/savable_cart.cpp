#include "features/sales/providers/savable_cart.h"

#include "core/database/db_epoch.h"
#include "core/utils/assign.h"

namespace brovan {

SavableCart::SavableCart(QObject* parent) : QObject(parent)
{
    // Local contact and product ids mean nothing in another company's file: they go
    // even while a save runs.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, &SavableCart::drop);
}

bool SavableCart::beginSave()
{
    if (!assignIfChanged(m_saving, true))
        return false;
    emit savingChanged();
    return true;
}

void SavableCart::endSave(bool stored)
{
    if (!m_saving)
        return;
    if (stored)
        drop();
    m_saving = false;
    emit savingChanged();
}

void SavableCart::clear()
{
    if (!m_saving)
        drop();
}

} // namespace brovan
