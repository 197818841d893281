/*
 * Rounds doubles to decimal places by scaling, snapping and then taking the floor or ceiling, and
 * narrows doubles to integer types within their limits. The rounding functions hand non-finite
 * input back unchanged, while the narrowing ones turn it into an integer.
 */
#include "core/utils/rounding.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>

namespace brovan::Rounding {

namespace {
double scale(int decimals)
{
    static const double powers[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};
    if (decimals >= 0 && decimals < int(std::size(powers)))
        return powers[decimals];
    return std::pow(10.0, decimals);
}
} // namespace

double snap(double x)
{
    if (!std::isfinite(x))
        return x;
    const double r = std::nearbyint(x);
    // The relative part exceeds 1e-7 once x passes about 5.6e7 in magnitude, where a double's own
    // spacing starts to matter.
    const double tolerance = std::max(1e-7, std::abs(x) * 8 * DBL_EPSILON);
    return std::abs(x - r) <= tolerance ? r : x;
}

double dropQuantityDust(double x)
{
    return std::abs(x) < 1e-9 ? 0.0 : x;
}

double halfUp(double x, int decimals)
{
    if (!std::isfinite(x))
        return x;
    const double s = scale(decimals);
    // The half is snapped as well: 12.49875 * 10000 may come out as 124987.49999999.
    return std::floor(snap(snap(x * s) + 0.5)) / s;
}

double halfAway(double x, int decimals)
{
    if (!std::isfinite(x))
        return x;
    // Mirroring the sign sends negative halves away from zero: -0.125 to 2 places gives -0.13,
    // where halfUp gives -0.12.
    return x < 0 ? -halfUp(-x, decimals) : halfUp(x, decimals);
}

double ceilTo(double x, int decimals)
{
    if (!std::isfinite(x))
        return x;
    const double s = scale(decimals);
    return std::ceil(snap(x * s)) / s;
}

double finiteOr0(double x)
{
    return std::isfinite(x) ? x : 0.0;
}

long long truncated(double x)
{
    using Limits = std::numeric_limits<long long>;
    if (std::isnan(x))
        return 0;
    // 2^63 is exact as a double; the largest value below it that a double holds fits.
    constexpr double bound = 9223372036854775808.0;
    if (x >= bound)
        return Limits::max();
    if (x <= -bound)
        return Limits::min();
    return static_cast<long long>(std::trunc(x));
}

int truncatedInt(double x)
{
    using Limits = std::numeric_limits<int>;
    if (std::isnan(x))
        return 0;
    const double whole = std::trunc(x);
    // Each int limit is exact as a double, so it can be compared directly, unlike the largest
    // 64-bit value.
    if (whole >= double(Limits::max()))
        return Limits::max();
    if (whole <= double(Limits::min()))
        return Limits::min();
    return static_cast<int>(whole);
}

} // namespace brovan::Rounding
