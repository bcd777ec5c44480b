// Rows of a picture shared out over threads: each thread takes a few rows at
// a time until none are left, so a thread that starts late simply takes fewer.
#pragma once

#include <functional>

// Calls castRow(row) once for every row in [0, rows), from `threads` threads
// (0: one per core; fewer when the system refuses more), this one among
// them; returns when every row is done.
void shareRows(int rows, int threads, const std::function<void(int row)>& castRow);
