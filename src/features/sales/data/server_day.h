#pragma once

#include <QString>

namespace brovan {

// The day of a date the trade servers send, as they wrote it: the text up to the first
// "T", so a time stamp keeps only its day (with no time-zone shift) and a bare day
// stays as it is.
inline QString serverDay(const QString& written)
{
    const qsizetype t = written.indexOf(u'T');
    return t < 0 ? written : written.left(t);
}

} // namespace brovan
