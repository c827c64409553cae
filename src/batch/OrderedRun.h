#pragma once

#include <twinlace/HeldFolder.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace twinlace::batch {

// What a batch does with each of its items, in the items' order.
template <typename TItem>
struct TOrderedWork {
    std::function<bool(TItem&)> next;             // fills in the next item; false when there is none (calling thread)
    std::function<bool(const TItem&)> needsWork;  // false: known already, only to report
    std::function<void(TItem&)> work;             // on a worker thread
    std::function<void(TItem&)> report;           // on the calling thread, in order
    std::function<void()> waiting;                // on the calling thread while an item is worked on
};

// Takes items from `next` a few ahead of the workers, works those that need
// it on `threads` threads, and reports every item in order as soon as it and
// all before it are done, then lets it go: memory holds only the items in
// flight. After `stop`, items not started are reported as they stand and no
// more are taken. Reports and `waiting` run under the lock that guards the
// workers' ends, so they read what a worker wrote without a race.
// The calling thread is woken when the workers run short of items or none
// are coming, and reports every item done by then; else it looks every
// 250 ms. Waking it for each item would cost two calls to the system per
// item, more than the work of a short file.
template <typename TItem>
void RunInOrder(unsigned threads, const std::atomic<bool>& stop, const TOrderedWork<TItem>& steps) {
    struct TSlot {
        TItem item{};
        bool done = true;
    };
    const std::size_t ahead = 4 * static_cast<std::size_t>(threads) + 16;
    std::deque<std::unique_ptr<TSlot>> window;  // taken, not reported yet
    std::deque<TSlot*> queue;                    // waiting for a worker
    std::mutex mutex;                            // guards the window's slots, `queue` and `closed`
    std::condition_variable itemQueued, itemNeeded;
    bool closed = false;  // no more items come
    const auto callerHasWork = [&] { return window.front()->done && (queue.size() <= threads || closed); };

    // The workers reach files through the folders of the caller's run.
    const auto scope = TFolderScope::Current();
    const auto worker = [&] {
        const TFolderScope joined(scope);
        for (;;) {
            TSlot* slot = nullptr;
            {
                std::unique_lock lock(mutex);
                itemQueued.wait(lock, [&] { return !queue.empty() || closed; });
                if (queue.empty()) return;
                slot = queue.front();
                queue.pop_front();
            }
            steps.work(slot->item);
            std::lock_guard lock(mutex);
            slot->done = true;
            if (callerHasWork()) itemNeeded.notify_one();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i) workers.emplace_back(worker);

    bool more = true;
    for (;;) {
        while (more && !stop && window.size() < ahead) {
            auto slot = std::make_unique<TSlot>();
            more = steps.next(slot->item);  // outside the lock: it may scan a folder
            if (!more) break;
            std::lock_guard lock(mutex);
            slot->done = !steps.needsWork(slot->item);
            if (!slot->done) {
                queue.push_back(slot.get());
                itemQueued.notify_one();
            }
            window.push_back(std::move(slot));
        }
        std::unique_lock lock(mutex);
        if (stop) {
            // Items no worker has started stay as they stand.
            for (TSlot* slot : queue) slot->done = true;
            queue.clear();
        }
        if ((stop || !more) && !closed) {
            closed = true;
            itemQueued.notify_all();
        }
        if (window.empty()) break;
        if (!window.front()->done) {
            if (steps.waiting) steps.waiting();
            itemNeeded.wait_for(lock, std::chrono::milliseconds(250), callerHasWork);
            continue;
        }
        steps.report(window.front()->item);
        window.pop_front();
    }
    for (auto& thread : workers) thread.join();
}

}  // namespace twinlace::batch
