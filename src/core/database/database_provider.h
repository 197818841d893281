#pragma once

#include <memory>

namespace brovan {

class AppDatabase;

// The process-wide database: created at the first call (no I/O; the file opens with
// the first statement) and kept for the life of the process. Repositories receive it
// from here and keep only a reference.
AppDatabase& databaseProvider();

// Tests install their own database (or none, so the next call makes a fresh one).
void setDatabaseForTests(std::unique_ptr<AppDatabase> db);
void resetDatabaseForTests();

} // namespace brovan
