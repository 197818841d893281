/*
 * Turns a text into a square grid of booleans: libqrencode builds the symbol and its modules are
 * copied out row by row.
 */
#include "features/accounting/domain/qr_code.h"

#include <qrencode.h>

namespace brovan {

std::vector<std::vector<bool>> qrModules(const QString& text)
{
    std::vector<std::vector<bool>> out;
    if (text.isEmpty())
        return out;
    const QByteArray bytes = text.toUtf8();
    QRcode* code = QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return out;
    const int n = code->width;
    out.assign(size_t(n), std::vector<bool>(size_t(n), false));
    // Only the lowest bit of a module's byte says dark; the others describe its role.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            out[size_t(y)][size_t(x)] = (code->data[y * n + x] & 1) != 0;
    QRcode_free(code);
    return out;
}

} // namespace brovan
