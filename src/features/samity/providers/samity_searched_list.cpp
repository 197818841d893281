#include "features/samity/providers/samity_searched_list.h"

namespace brovan {

void SamitySearchedList::setSearchText(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    refilter();
}

void SamitySearchedList::setSelectedId(qint64 id)
{
    if (id == m_selectedId)
        return;
    m_selectedId = id;
    emit changed();
}

} // namespace brovan
