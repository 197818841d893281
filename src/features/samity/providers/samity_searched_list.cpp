#include "features/samity/providers/samity_searched_list.h"

#include "core/database/db_epoch.h"
#include "core/utils/assign.h"

namespace brovan {

SamitySearchedList::SamitySearchedList(QObject* parent) : QObject(parent)
{
    // The selection is a local id of the file it was made in: once that file's rows are
    // gone (a reset, another company's file) it names another record, or none.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] { setSelectedId(0); });
}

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
