#pragma once

namespace brovan {

class AppDatabase;

// Keeps the module access of AccessControlProvider equal to the settings row of the
// open database: the business type, feature flags and add-ons reach the menus and
// every check at once, after the settings pull and after each edit of the settings.
class ModuleAccessFeed {
public:
    // Follows the database from its opening on; it never opens the database itself, so
    // the file is still chosen by the session's first statement.
    static void follow(AppDatabase& db);
};

} // namespace brovan
