#pragma once

#include <QString>

namespace brovan {

// The CSV template of the bulk product import: a header and one sample row, LF line
// ends, written as UTF-8 after a byte-order mark.
namespace ProductImportTemplate {

QString productTemplateCsv();
// Quotes a value holding a double quote, a line feed or a comma.
QString quote(const QString& value);
// Creates or replaces the file; throws std::runtime_error when it cannot be written.
void writeProductTemplateFile(const QString& path);
// Writes a byte-order mark and the UTF-8 text, replacing any file at the path; throws
// std::runtime_error when it cannot be written. Shared by every import template.
void writeBomFile(const QString& path, const QString& text);

} // namespace ProductImportTemplate

} // namespace brovan
