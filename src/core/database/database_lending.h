#pragma once

namespace brovan {

class AppDatabase;

// Tests whose fixture owns its database object: the provider gives that one (without
// owning it) until the next setDatabaseForTests or resetDatabaseForTests, so that no
// second object opens the same file beside it (its reads would lock the file against
// the fixture's commits).
void lendDatabaseForTests(AppDatabase* db);

} // namespace brovan
