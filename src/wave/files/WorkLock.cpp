/*
 * Marks a file in use for the object's lifetime, closing the descriptor at its end.
 */
#include "WorkLock.h"

#include "FileSystem.h"

#include <cerrno>

namespace twinlace {

TWorkLock::TWorkLock(const std::filesystem::path& file) : descriptor_(platform::MarkInUse(PlaceOf(file))) {
    // After any other failure this stays false, with no descriptor held.
    heldElsewhere_ = descriptor_ < 0 && errno == EWOULDBLOCK;
}

TWorkLock::~TWorkLock() {
    if (descriptor_ >= 0) platform::CloseFile(descriptor_);
}

}  // namespace twinlace
