#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace brovan {

// The quantities of a return screen, per line position, kept in the order the user first
// touched each line (that is the order the lines are sent in). Steps are whole units;
// the last step up stops at the line's cap (2.5 goes 0, 1, 2, 2.5) and the steps down
// go back onto whole units (2.5 goes 2, 1, 0).
class ReturnSteps {
public:
    double quantity(int position) const;
    // False when nothing changed (already at the cap, or at 0).
    bool increase(int position, double cap);
    bool decrease(int position);
    // position → quantity, in first-touched order; lines stepped back to 0 stay listed.
    const QList<QPair<int, double>>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

    // A quantity as a return screen shows it: up to two decimals, none when whole, in
    // the page's digits.
    static QString text(double q);

private:
    void set(int position, double q);
    QList<QPair<int, double>> m_entries;
};

} // namespace brovan
