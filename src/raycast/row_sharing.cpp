// shareRows: an atomic row counter read by std::threads, joined before returning.
#include "raycast/row_sharing.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

void shareRows(int rows, int threads, const std::function<void(int row)>& castRow)
{
    if (rows < 1) return;
    constexpr int rowsPerTake = 4;
    std::atomic<int> nextRow{0};
    auto castRows = [&]() {
        for (;;) {
            const int first = nextRow.fetch_add(rowsPerTake);
            if (first >= rows) return;
            for (int r = first; r < std::min(rows, first + rowsPerTake); ++r) castRow(r);
        }
    };
    int count = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    count = std::clamp(count, 1, rows);
    std::vector<std::thread> workers;
    try {
        for (int started = 1; started < count; ++started) workers.emplace_back(castRows);
    } catch (const std::system_error&) {
        // Fewer threads than asked: those started and this one share the rows.
    }
    castRows();
    for (std::thread& worker : workers) worker.join();
}
