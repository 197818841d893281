/*
 * Keeps the note and the stepped quantities tied to the document they were chosen for, clearing
 * all three together when the database moves on or a return is settled.
 */
#include "features/sales/providers/return_form_controller.h"

#include "core/database/db_epoch.h"
#include "core/utils/assign.h"

namespace brovan {

ReturnFormController::ReturnFormController(QObject* parent) : FormController(parent)
{
    connect(this, &FormController::busyChanged, this, &ReturnFormController::changed);
    // A post under way is passed over here because it still needs the document; settleAnswer drops
    // it afterwards through `fileChanged`.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        if (!busy() && hasDocument())
            dropDocument();
    });
}

void ReturnFormController::dropDocument()
{
    forgetDocument();
    m_steps.clear();
    m_note.clear();
    emit changed();
}

bool ReturnFormController::settleAnswer(bool booked, bool ended, const SessionTicket& session, bool fileChanged, const QString& failure)
{
    setBusy(false);
    if (fileChanged)
        dropDocument();
    // Asked after the form was told it is idle: a session that ended meanwhile hears nothing.
    if (ended || !session) {
        // With `fileChanged` the document has gone already, and a second drop would only emit
        // `changed` again.
        if (booked && !fileChanged)
            dropDocument();
        return false;
    }
    if (!booked) {
        showError(failure);
        return false;
    }
    return true;
}

void ReturnFormController::setNote(const QString& n)
{
    if (assignIfChanged(m_note, n))
        emit changed();
}

void ReturnFormController::increase(int position)
{
    // The range is tested first since returnableAt indexes the lines unchecked: of 3 lines,
    // positions 0 to 2 pass.
    if (position >= 0 && position < lineCount() && m_steps.increase(position, returnableAt(position)))
        emit changed();
}

void ReturnFormController::decrease(int position)
{
    if (position >= 0 && position < lineCount() && m_steps.decrease(position))
        emit changed();
}

} // namespace brovan
