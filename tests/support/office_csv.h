#pragma once

#include <QString>
#include <optional>

namespace brovan::test {

// LibreOffice headless as a spreadsheet user's program: where it is installed (empty
// when it is not), and a CSV file taken through it — opened as UTF-8 CSV, saved as
// xlsx, and that workbook saved as CSV again — giving the text read back, or none
// when a conversion failed. The work happens in a temporary folder of its own, with a
// user profile of its own, so runs never share LibreOffice's state.
QString officeProgram();
std::optional<QString> officeCsvRoundTrip(const QString& program, const QString& csvPath);

} // namespace brovan::test
