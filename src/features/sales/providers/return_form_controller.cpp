#include "features/sales/providers/return_form_controller.h"

#include "core/utils/assign.h"

namespace brovan {

ReturnFormController::ReturnFormController(QObject* parent) : FormController(parent)
{
    connect(this, &FormController::busyChanged, this, &ReturnFormController::changed);
}

void ReturnFormController::setNote(const QString& n)
{
    if (assignIfChanged(m_note, n))
        emit changed();
}

} // namespace brovan
