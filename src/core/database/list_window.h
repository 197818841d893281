#pragma once

#include <atomic>
#include <memory>

namespace brovan {

// How many rows of a paged list are read: a window from the first row that grows by a
// page when the view asks for a row near its end. The count is shared with the query
// that reads the window on the database worker.
class ListWindow {
public:
    explicit ListWindow(int pageRows) : m_page(pageRows), m_rows(std::make_shared<std::atomic<int>>(pageRows)) { }

    int pageRows() const { return m_page; }
    int rows() const { return m_rows->load(); }
    // For a query run on the worker: the window as it stands when the query runs.
    std::shared_ptr<std::atomic<int>> shared() const { return m_rows; }

    // A view asked for row `index` of `total`, of which `loaded` are read: true when the
    // window grew to a page past it (the caller reads again), once per page.
    bool reachFor(int index, int loaded, int total)
    {
        if (index + m_page / 2 < loaded || loaded >= total)
            return false;
        const int wanted = (index / m_page + 2) * m_page;
        if (wanted <= m_rows->load())
            return false;
        m_rows->store(wanted);
        return true;
    }
    // Back to the first page: a new filter or order starts at the top.
    void reset() { m_rows->store(m_page); }

private:
    int m_page;
    std::shared_ptr<std::atomic<int>> m_rows;
};

} // namespace brovan
