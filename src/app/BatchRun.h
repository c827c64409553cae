#pragma once

#include "BatchFrame.h"
#include "BatchRequest.h"
#include "BatchReport.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace twinlace {

// What a running batch told since it was last asked: the window takes it on
// a timer, so thousands of items cost a table update now and then, not one
// per block.
struct TBatchNews {
    struct TItem {
        bool reported = false;  // an entry of the report; otherwise an item just found
        batch::TItemFacts facts;
    };
    std::vector<TItem> items;                                            // in the order told
    std::map<std::size_t, std::pair<std::int64_t, std::int64_t>> frames;  // by item: the latest frames done, of all
    std::optional<std::string> progress;                                 // "[3/20 pairs] 42%, 310 MB/s, 0:12 left"
    double share = 0;                                                    // of the whole work, 0 to 1
    std::optional<std::string> summary;                                  // once ended: "41 combined, 2 refused, ..."
    bool ended = false;
};

// One batch (a plan, a dry run, or the work itself) on a thread of its own,
// through the same scan, plan and run as the command line. Stop() ends it at
// its next block; the destructor stops it and waits. `ended` is called on the
// run's thread as it ends, so a window need not wait for its next look.
// `seams` let tests act at given moments.
class TBatchRun {
public:
    TBatchRun(batch::TSplitRequest request, bool split, std::function<void()> ended, batch::TBatchSeams seams = {});
    TBatchRun(const TBatchRun&) = delete;
    TBatchRun& operator=(const TBatchRun&) = delete;
    ~TBatchRun();

    void Stop() { stop_ = true; }
    bool Stopped() const { return stop_; }
    // What happened since the last call.
    TBatchNews Take();
    // The report as JSON Lines, one object per entry and the summary, once ended.
    std::vector<std::string> JsonLines() const;

private:
    class TReport;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;  // guards news_ and jsonLines_
    TBatchNews news_;
    std::vector<std::string> jsonLines_;
    std::thread thread_;
};

}  // namespace twinlace
