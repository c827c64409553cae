#pragma once

#include <filesystem>

namespace twinlace {

// Marks a file as being worked on by this process while the object lives, so
// that a second run over the same files (a command started twice, a task
// resubmitted while the first still runs) leaves it to the run that has it,
// instead of finishing or undoing a set that run is still naming. Only such
// marks heed one another: other programs still read and write the file, and
// a process that ends, however, lets go of its marks.
class TWorkLock {
public:
    explicit TWorkLock(const std::filesystem::path& file);
    TWorkLock(const TWorkLock&) = delete;
    TWorkLock& operator=(const TWorkLock&) = delete;
    ~TWorkLock();

    // Whether another process has the file: then this one has not. A file
    // that cannot be opened is marked by nobody, and its work says why.
    bool HeldElsewhere() const { return heldElsewhere_; }

private:
    int descriptor_ = -1;
    bool heldElsewhere_ = false;
};

}  // namespace twinlace
