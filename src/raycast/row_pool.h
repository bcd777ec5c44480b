// RowPool: the ray cast's threads, started once and kept waiting, so that a
// map of a fraction of a millisecond does not pay for starting a thread per
// core every time. Rows are handed out one at a time to whichever thread is
// free; the calling thread takes rows too.
#pragma once

#include <functional>

// Calls `castRow(row)` once for every row in [0, rows), on the calling thread
// and up to `threads - 1` waiting helpers (`threads` 0: one per core), and
// returns when every row is done. Rows must be independent; `castRow` is
// called from several threads at once. `stop`, when given, is asked before
// each row is taken: once it returns true no further row starts (the rows
// begun still finish). Returns the number of rows done. While another thread's
// call holds the helpers, the caller does all its rows itself.
int castRowsOnAllCores(int rows, int threads, const std::function<void(int row)>& castRow,
                       const std::function<bool()>& stop = {});

// Threads the pool can put on one call, the caller included.
int rowPoolThreads();
