#pragma once

#include <QString>

namespace brovan {

// Numbers for documents made offline, before the server has seen them: prefix, the
// two-character code of this installation and an eight-digit serial ("INV-K7-12345678").
// Two installations of one company thus do not collide, and one installation never
// hands a number out twice: the serial counts on from the last one, kept in the
// preferences beside the device code, across restarts and whatever the clock does. The
// first serial of an installation is the millisecond time without its first five
// digits, so numbers read as they always did; the count wraps after 99999999.
class DocNumber {
public:
    static constexpr auto preferenceKey = "device_code";
    static constexpr auto serialKey = "doc_number_serial";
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
