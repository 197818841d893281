#pragma once
// Where tests write the files that a person may open afterwards (rendered pages,
// receipts): CTest names the folder; run by hand, the working directory's "out".
#include <QDir>
#include <QString>

namespace brovan::test {

inline QString testOutputDir()
{
    const QString named = qEnvironmentVariable("BROVAN_TEST_OUTPUT_DIR");
    return named.isEmpty() ? QDir::currentPath() + QStringLiteral("/out") : named;
}

} // namespace brovan::test
