/*
 * Hands the queued item indices to worker threads while the calling thread walks all items in
 * order, waiting on each one's `done` flag. Items that need no work start out done, so the walk
 * passes them without a wait of their own.
 */
#include "OrderedRun.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace twinlace::cli {

void RunInOrder(std::size_t count, unsigned threads, const std::atomic<bool>& stop, const TOrderedWork& steps) {
    std::vector<std::size_t> queue;
    std::vector<char> done(count, 1);
    for (std::size_t i = 0; i < count; ++i)
        if (steps.needsWork(i)) queue.push_back(i), done[i] = 0;

    std::mutex mutex;  // guards `next`, `running`, `done` and what the work of an item wrote
    std::condition_variable finished;
    std::size_t next = 0, running = std::min<std::size_t>(threads, queue.size());
    const auto worker = [&] {
        for (;;) {
            std::size_t item = 0;
            {
                std::lock_guard lock(mutex);
                // `stop` is looked at here only before an item is taken; one already taken still
                // goes through `work` and is marked done.
                if (next == queue.size() || stop) break;
                item = queue[next++];
            }
            steps.work(item);
            std::lock_guard lock(mutex);
            done[item] = 1;
            finished.notify_all();
        }
        std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    };
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < running; ++i) workers.emplace_back(worker);

    for (std::size_t i = 0; i < count; ++i) {
        std::unique_lock lock(mutex);
        // The wait also ends when no worker is left: after a stop, unstarted items never become
        // done. The 250 ms limit lets `waiting` run again though nothing has finished.
        while (!done[i] && running > 0) {
            if (steps.waiting) steps.waiting();
            finished.wait_for(lock, std::chrono::milliseconds(250));
        }
        steps.report(i);
    }
    for (auto& thread : workers) thread.join();
}

}  // namespace twinlace::cli
