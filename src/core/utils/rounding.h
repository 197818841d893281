#pragma once

namespace brovan::Rounding {

// Money arithmetic on doubles trips on binary error: 3300.30 / 3 * 100 is
// 110010.00000000001, whose ceiling is one paisa too many. Every rounding of the
// system goes through these helpers, which first snap a scaled value that lies within
// a hair (1e-7, or a few ulps for large values) of a whole number onto it.

// x snapped to the nearest whole number when it is that close to it.
double snap(double x);
// Half up (towards plus infinity on an exact half) to `decimals` places:
// floor(x * 10^d + 0.5) / 10^d.
double halfUp(double x, int decimals = 2);
// Half away from zero (an exact half of a negative value goes down).
double halfAway(double x, int decimals = 2);
// Up to `decimals` places: ceil(x * 10^d) / 10^d.
double ceilTo(double x, int decimals = 2);
// A quantity with the binary dust of its sums dropped: quantities are doubles, and ten
// sales of 0.1 kg from 1 kg leave 1.4e-16 (0.3 drawn as 0.1 + 0.2 leaves 5.5e-17). A rest
// within 1e-9 of 0 is nothing, never "in stock" nor "-0.0 kg".
double dropQuantityDust(double x);
// A non-finite value becomes 0.
double finiteOr0(double x);
// The whole part of x (its fraction dropped toward zero) held within the integer type: a
// value beyond the type gives its nearest end and NaN gives 0, where a plain cast of
// such a value (a count sent as 1e30) would be undefined.
long long truncated(double x);
int truncatedInt(double x);

} // namespace brovan::Rounding
