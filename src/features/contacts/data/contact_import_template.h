#pragma once

#include <QString>

namespace brovan {

// The CSV template of the contact import: a header and one sample row of a customer
// (or of a supplier for the server type "vendor"), LF line ends, UTF-8 after a BOM.
QString contactTemplateCsv(const QString& serverType);
// Creates or replaces the file; throws std::runtime_error when it cannot be written.
void writeContactTemplateFile(const QString& path, const QString& serverType);

} // namespace brovan
