/*
 * Keeps the highlighted row of a list while its text and count change, and turns key presses into
 * a move, a choice or a clear. New text puts the highlight back to 0 and clears m_moved; until an
 * arrow key sets it again, Return prefers the exact match.
 */
#include "core/ui/type_ahead_controller.h"

#include "core/utils/assign.h"

#include <algorithm>

namespace brovan {

void TypeAheadController::setCount(int n)
{
    n = std::max(0, n);
    if (!assignIfChanged(m_count, n))
        return;
    emit countChanged();
    // When the count drops from 5 to 2, a highlight of 4 becomes 1; an empty list gives 0.
    setHighlight(std::clamp(m_highlight, 0, std::max(m_count - 1, 0)));
}

void TypeAheadController::setExactIndex(int i)
{
    if (!assignIfChanged(m_exact, i))
        return;
    emit exactIndexChanged();
}

void TypeAheadController::setText(const QString& text)
{
    if (text != m_text) {
        m_text = text;
        emit textChanged();
    }
    m_moved = false;
    setHighlight(0);
}

void TypeAheadController::resetHighlight()
{
    m_moved = false;
    setHighlight(0);
}

void TypeAheadController::setHighlight(int h)
{
    if (!assignIfChanged(m_highlight, h))
        return;
    emit highlightChanged();
}

bool TypeAheadController::handleKey(int key, int modifiers, bool autoRepeat)
{
    Q_UNUSED(modifiers);
    const int last = std::max(m_count - 1, 0);
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!autoRepeat && m_count > 0) {
            m_moved = true;
            setHighlight(std::clamp(m_highlight + (key == Qt::Key_Down ? 1 : -1), 0, last));
        }
        return true;
    case Qt::Key_Return:
        if (autoRepeat || m_text.trimmed().isEmpty())
            return true;
        // With m_exact at 3 of 5 rows, Return chooses 3; after one Down from row 0 it chooses row
        // 1.
        if (!m_moved && m_exact >= 0 && m_exact < m_count)
            emit chosen(m_exact);
        else if (m_count > 0)
            emit chosen(std::clamp(m_highlight, 0, last));
        return true;
    case Qt::Key_Escape:
        if (!autoRepeat) {
            setText(QString());
            emit escaped();
        }
        return true;
    default:
        return false; // Tab and the keypad's Enter included
    }
}

} // namespace brovan
