#pragma once

#include <exception>
#include <functional>

namespace brovan {

class DbConnection;

// A piece of work for the database worker: run with the open connection, or told why
// the database could not be opened. Both run on the worker (or, for a database that
// already failed, on the submitting thread) and must not block.
struct DbJob {
    std::function<void(DbConnection&)> run;
    std::function<void(std::exception_ptr)> fail;
};

} // namespace brovan
