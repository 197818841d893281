#pragma once

#include <QString>
#include <vector>

namespace brovan {

// The modules of a QR code of a text (rows of dark = true), byte mode with medium error
// correction; empty when the text cannot be encoded.
std::vector<std::vector<bool>> qrModules(const QString& text);

} // namespace brovan
