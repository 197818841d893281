#include "features/samity/providers/samity_searched_list.h"

#include "core/utils/assign.h"

namespace brovan {

void SamitySearchedList::setSearchText(const QString& text)
{
    if (assignIfChanged(m_search, text))
        refilter();
}

void SamitySearchedList::setSelectedId(qint64 id)
{
    if (assignIfChanged(m_selectedId, id))
        emit changed();
}

} // namespace brovan
