#include "MappedFile.h"

namespace twinlace {

// Channel files are read, never mapped, on this platform.
std::unique_ptr<TMappedFile> TMappedFile::Open(const std::filesystem::path&, std::int64_t, std::int64_t) {
    return nullptr;
}

TMappedFile::~TMappedFile() = default;

const unsigned char* TMappedFile::At(std::int64_t, std::size_t) {
    return nullptr;
}

}  // namespace twinlace
