#pragma once

#include "core/database/generated/catalogue.g.h"

#include <QString>
#include <vector>

namespace brovan {

// One written form of an area name and how many customers use exactly that form.
struct AreaVariant {
    int count = 0;
    QString name;
    bool operator==(const AreaVariant&) const = default;
};

// Area names near enough to be one place: at least two variants, the most used first.
struct AreaCluster {
    int total = 0;
    std::vector<AreaVariant> variants;
    QString key() const { return variants.empty() ? QString() : variants.front().name; }
};

// One minus the optimal string alignment distance over the longer length, on UTF-16
// units (a Bengali vowel sign is a unit of its own).
double similarity(const QString& a, const QString& b);

// Groups of the customers' area names that fold to the same text or reach a similarity
// of 0.82, joined transitively; largest total first. Names holding different numbers
// ("Mirpur 1", "Mirpur 10") never link.
std::vector<AreaCluster> areaClusters(const std::vector<Customer>& contacts);

constexpr double kAreaSimilarityLimit = 0.82;

} // namespace brovan
