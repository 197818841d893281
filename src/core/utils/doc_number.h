#pragma once

#include <QString>

namespace brovan {

// Numbers for documents made offline, before the server has seen them: prefix, the
// two-character code of this installation and the current millisecond time without
// its first five digits ("INV-K7-12345678"). Two installations of one company thus
// do not collide, and within this process a number is never handed out twice: a call
// in the same millisecond as the previous one takes the next millisecond.
class DocNumber {
public:
    static constexpr auto preferenceKey = "device_code";
    static constexpr auto alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

    // Loads the device code from the preferences, or makes and stores one. A store
    // that fails leaves a fresh code in memory for this run only. Never fails.
    static void init();
    static QString next(const QString& prefix);
    static QString randomCode();
    static QString deviceCode(); // empty before init

    static void resetForTests();
};

} // namespace brovan
