#include "BatchRun.h"

#include "CombineBatch.h"
#include "SplitBatch.h"

#include <utility>

namespace twinlace {

// Gathers what the batch tells, under the run's lock, for the window to take.
class TBatchRun::TReport final : public batch::TBatchReport {
public:
    explicit TReport(TBatchRun& run) : run_(run) {}

    void Found(const batch::TItemFacts& facts) override {
        std::lock_guard lock(run_.mutex_);
        run_.news_.items.push_back({false, facts});
    }
    void Progress(std::size_t item, std::int64_t framesDone, std::int64_t frames) override {
        std::lock_guard lock(run_.mutex_);
        run_.news_.frames[item] = {framesDone, frames};
    }
    void Waiting(const batch::TBatchProgress& progress) override {
        const double share = progress.Share();
        std::string text = progress.Text(share);
        std::lock_guard lock(run_.mutex_);
        run_.news_.progress = std::move(text);
        run_.news_.share = share;
    }
    void Entry(const batch::TReportEntry& entry) override {
        std::lock_guard lock(run_.mutex_);
        run_.news_.items.push_back({true, entry.facts});
        run_.jsonLines_.push_back(entry.object.Line());
    }
    void Summary(const std::string& text, const batch::TJsonObject& object) override {
        std::lock_guard lock(run_.mutex_);
        run_.news_.summary = text;
        run_.jsonLines_.push_back(object.Line());
    }

private:
    TBatchRun& run_;
};

// A window's stop is the user's, as Ctrl+C at a terminal: the report's exit status says so.
constexpr int StoppedStatus = 130;

TBatchRun::TBatchRun(batch::TSplitRequest request, bool split, std::function<void()> ended, batch::TBatchSeams seams) {
    request.json = true;  // every entry's summary is wanted, stopped or not
    thread_ = std::thread([this, request = std::move(request), split, ended = std::move(ended), seams = std::move(seams)] {
        TReport report(*this);
        const batch::TBatchStop stop{stop_, [] { return StoppedStatus; }};
        try {
            if (split) batch::RunSplits(request, report, stop, seams);
            else batch::RunBatch(request, report, stop, seams);
        } catch (const std::exception& failure) {
            // Nothing the batch itself reports: a failure of the machine (memory, threads).
            std::lock_guard lock(mutex_);
            news_.summary = failure.what();
        }
        {
            std::lock_guard lock(mutex_);
            news_.ended = true;
        }
        if (ended) ended();
    });
}

TBatchRun::~TBatchRun() {
    Stop();
    thread_.join();
}

TBatchNews TBatchRun::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(news_, {});
}

std::vector<std::string> TBatchRun::JsonLines() const {
    std::lock_guard lock(mutex_);
    return jsonLines_;
}

}  // namespace twinlace
