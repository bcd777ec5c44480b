// RowPool: helpers wait on one condition variable for a job; a job is a row
// counter on the caller's stack, closed before the caller returns, so that no
// helper touches it afterwards.
#include "raycast/row_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct Job {
    const std::function<void(int)>* castRow = nullptr;
    const std::function<bool()>* stop = nullptr;
    int rows = 0;
    int helpersWanted = 0;
    std::atomic<int> nextRow{0};
    std::atomic<int> rowsDone{0};
    int helpersJoined = 0;  // under the pool's lock
    int helpersActive = 0;  // under the pool's lock
    bool closed = false;    // under the pool's lock: no helper may join any more
};

// Takes rows until none is left or the caller's stop says so.
void takeRows(Job& job)
{
    int done = 0;
    for (;;) {
        if (*job.stop && (*job.stop)()) break;
        const int row = job.nextRow.fetch_add(1, std::memory_order_relaxed);
        if (row >= job.rows) break;
        (*job.castRow)(row);
        ++done;
    }
    job.rowsDone.fetch_add(done, std::memory_order_relaxed);
}

class RowPool {
public:
    RowPool()
    {
        const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
        try {
            for (int i = 1; i < cores; ++i) helpers.emplace_back(&RowPool::help, this);
        } catch (const std::system_error&) {
            // Fewer helpers than cores: the rows are shared among those there are.
        }
    }
    ~RowPool()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& helper : helpers) helper.join();
    }

    int threads() const { return static_cast<int>(helpers.size()) + 1; }

    int run(Job& job)
    {
        std::unique_lock<std::mutex> busy(runLock, std::try_to_lock);
        if (busy.owns_lock() && job.helpersWanted > 0 && !helpers.empty()) {
            {
                std::lock_guard<std::mutex> guard(lock);
                current = &job;
                ++generation;
            }
            wake.notify_all();
        }
        takeRows(job);
        if (busy.owns_lock()) {
            std::unique_lock<std::mutex> guard(lock);
            job.closed = true;
            finished.wait(guard, [&] { return job.helpersActive == 0; });
            current = nullptr;
        }
        return job.rowsDone.load(std::memory_order_relaxed);
    }

private:
    void help()
    {
        std::unique_lock<std::mutex> guard(lock);
        unsigned long long seen = generation;
        for (;;) {
            wake.wait(guard, [&] { return stopping || generation != seen; });
            if (stopping) return;
            seen = generation;
            Job* job = current;
            if (!job || job->closed || job->helpersJoined >= job->helpersWanted) continue;
            ++job->helpersJoined;
            ++job->helpersActive;
            guard.unlock();
            takeRows(*job);
            guard.lock();
            if (--job->helpersActive == 0 && job->closed) finished.notify_all();
        }
    }

    std::mutex runLock;  // held by the one call that has the helpers
    std::mutex lock;
    std::condition_variable wake, finished;
    Job* current = nullptr;             // under lock
    unsigned long long generation = 0;  // under lock: counts the jobs offered
    bool stopping = false;              // under lock
    std::vector<std::thread> helpers;
};

RowPool& pool()
{
    static RowPool rowPool;
    return rowPool;
}

}  // namespace

int castRowsOnAllCores(int rows, int threads, const std::function<void(int row)>& castRow,
                       const std::function<bool()>& stop)
{
    if (rows <= 0) return 0;
    RowPool& helpers = pool();
    Job job;
    job.castRow = &castRow;
    job.stop = &stop;
    job.rows = rows;
    const int wanted = threads > 0 ? threads : helpers.threads();
    job.helpersWanted = std::clamp(wanted, 1, rows) - 1;
    return helpers.run(job);
}

int rowPoolThreads() { return pool().threads(); }
