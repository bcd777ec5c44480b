// RowPool: helpers wait for a job a few microseconds awake, then on one
// condition variable; a job is a row counter on the caller's stack, taken back
// before the caller returns, so that no helper touches it afterwards.
#include "raycast/row_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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
    std::atomic<int> helpersJoined{0};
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

// A moment of waiting without giving up the core.
inline void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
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
            stopping.store(true);
        }
        wake.notify_all();
        for (std::thread& helper : helpers) helper.join();
    }

    int threads() const { return static_cast<int>(helpers.size()) + 1; }

    // The job is offered through `current`; a helper counts itself in
    // `inside` before it looks, so once the caller has taken the job back and
    // seen `inside` at 0, no helper can still be on it (every access is
    // sequentially consistent: the count comes before the look in one order
    // seen by all).
    int run(Job& job)
    {
        std::unique_lock<std::mutex> busy(runLock, std::try_to_lock);
        const bool offered = busy.owns_lock() && job.helpersWanted > 0 && !helpers.empty();
        if (offered) {
            current.store(&job);
            {
                std::lock_guard<std::mutex> guard(lock);
                generation.fetch_add(1);
            }
            wake.notify_all();
        }
        takeRows(job);
        if (offered) {
            current.store(nullptr);
            // A helper counted in but off its core is waited for with the core given up.
            for (int spin = 0; inside.load() != 0; ++spin) spin < 256 ? pause() : std::this_thread::yield();
        }
        return job.rowsDone.load(std::memory_order_relaxed);
    }

private:
    void help()
    {
        unsigned long long seen = generation.load();
        for (;;) {
            // Maps often come one after another: wait a little while awake
            // before sleeping, so the next job finds the helper at once.
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(awakeMicroseconds);
            for (int spin = 0; generation.load(std::memory_order_relaxed) == seen && !stopping.load(); ++spin) {
                pause();
                if (spin % 64 == 63 && std::chrono::steady_clock::now() > until) break;
            }
            {
                std::unique_lock<std::mutex> guard(lock);
                wake.wait(guard, [&] { return stopping.load() || generation.load() != seen; });
                if (stopping.load()) return;
                seen = generation.load();
            }
            inside.fetch_add(1);
            Job* job = current.load();
            if (job && job->helpersJoined.fetch_add(1) < job->helpersWanted) takeRows(*job);
            inside.fetch_sub(1);
        }
    }

    static constexpr int awakeMicroseconds = 30;
    std::mutex runLock;  // held by the one call that has the helpers
    std::mutex lock;     // for sleeping on `wake`; generation and stopping change under it
    std::condition_variable wake;
    std::atomic<Job*> current{nullptr};             // the job on offer, or none
    std::atomic<int> inside{0};                     // helpers that may be looking at a job
    std::atomic<unsigned long long> generation{0};  // counts the jobs offered
    std::atomic<bool> stopping{false};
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
