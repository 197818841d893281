#pragma once

#include "core/database/generated/catalogue.g.h"
#include "features/contacts/presentation/party_filter.h"

#include <QDate>
#include <QString>
#include <vector>

namespace brovan {

// Today's collection round (todayCollectionProvider): the contacts whose stored collection
// day is exactly today's code, how many of them owe more than 0.01 and how much.
struct TodayCollection {
    int count = 0;
    QString dayLabel;
    double total = 0;
};

// Today's weekday as a collection-day code ("saturday" … "friday").
QString collectionDayCodeOf(const QDate& day);
TodayCollection todayCollection(const std::vector<Customer>& contacts, const DueMap& customerDues, const QDate& today);

} // namespace brovan
