/*
 * Holds quantities in a small list searched from the front; both steps read the current quantity
 * and store the next through one setter, which never reorders lines.
 */
#include "core/ui/return_steps.h"
#include "core/utils/fmt.h"

#include <algorithm>
#include <cmath>

namespace brovan {

double ReturnSteps::quantity(int position) const
{
    for (const auto& [p, q] : m_entries)
        if (p == position)
            return q;
    return 0;
}

void ReturnSteps::set(int position, double q)
{
    for (auto& entry : m_entries)
        if (entry.first == position) {
            entry.second = q;
            return;
        }
    m_entries.append({position, q});
}

bool ReturnSteps::increase(int position, double cap)
{
    const double q = quantity(position);
    // Negated so that a NaN cap also refuses the step.
    if (!(q < cap))
        return false;
    set(position, std::min(q + 1, cap));
    return true;
}

// Rounding up before subtracting takes 2.5 to 3 - 1 = 2, and 0.5 to 0.
bool ReturnSteps::decrease(int position)
{
    const double q = quantity(position);
    if (q <= 0)
        return false;
    set(position, std::max(0.0, std::ceil(q) - 1));
    return true;
}

QString ReturnSteps::text(double q)
{
    if (!std::isfinite(q))
        q = 0;
    QString s = Fmt::fixed(q);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // Localised last, because the trimming above looks for a plain '0' and '.'.
    return Fmt::localiseDigits(s);
}

} // namespace brovan
