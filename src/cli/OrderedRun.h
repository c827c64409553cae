#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace twinlace::cli {

// What a batch does with each of its items, in the items' order.
struct TOrderedWork {
    std::function<bool(std::size_t)> needsWork;  // false: known already, only to report
    std::function<void(std::size_t)> work;       // on a worker thread
    std::function<void(std::size_t)> report;     // on the calling thread, in order
    std::function<void()> waiting;               // on the calling thread while an item is worked on
};

// Works the items that need it on up to `threads` threads, in order, until
// `stop`; reports every item in order as soon as it and all before it are
// done (items never started after a stop are reported too, as they stand).
// Reports and `waiting` run under the lock that guards the workers' ends, so
// they read what a worker wrote without a race.
void RunInOrder(std::size_t count, unsigned threads, const std::atomic<bool>& stop, const TOrderedWork& steps);

}  // namespace twinlace::cli
