#pragma once
// Folders and programs a test needs, named by CTest in the test's environment rather
// than on compile lines, so that no compile line holds a clone's absolute path (the
// compiler cache then serves every clone alike).
#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace brovan::test {

// A path CTest gives the test; run by hand, the variable must be set the same way.
inline QString requiredTestPath(const char* variable)
{
    const QString path = qEnvironmentVariable(variable);
    if (path.isEmpty()) {
        std::fprintf(stderr, "%s is not set: run the test through ctest, or set it by hand\n", variable);
        std::abort();
    }
    return path;
}

// The test folder in the sources (expected files, golden files beside the tests).
inline QString testSourceDir()
{
    return requiredTestPath("BROVAN_TEST_SOURCE_DIR");
}

// Where tests write the files that a person may open afterwards (rendered pages,
// receipts): CTest names the folder; run by hand, the working directory's "out".
inline QString testOutputDir()
{
    const QString named = qEnvironmentVariable("BROVAN_TEST_OUTPUT_DIR");
    return named.isEmpty() ? QDir::currentPath() + QStringLiteral("/out") : named;
}

} // namespace brovan::test
