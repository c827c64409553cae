/*
 * Computes MD5 through BCrypt: the constructor opens a provider and a hash on it, Add feeds the
 * hash in order, and Finish takes the digest, once per object. A failed step throws.
 */
#include "Md5.h"

#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>

namespace twinlace {

struct TMd5::TState {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~TState() {
        // The hash goes before the provider it was made from; null handles are those a failed
        // constructor never got.
        if (hash) BCryptDestroyHash(hash);
        if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

namespace {
// Negative statuses are warnings and errors.
bool Succeeded(NTSTATUS status) { return status >= 0; }
}  // namespace

TMd5::TMd5() : state_(std::make_unique<TState>()) {
    if (!Succeeded(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0)) ||
        !Succeeded(BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0)))
        throw std::runtime_error("MD5 is not available from BCrypt");
}

TMd5::~TMd5() = default;

void TMd5::Add(const unsigned char* bytes, std::size_t count) {
    // BCrypt takes at most 4 GiB - 1 in one call.
    while (count > 0) {
        // Pieces of at most 1 GiB fit a ULONG: 2.5 GiB goes as 1, 1 and 0.5.
        const ULONG piece = count > 0x40000000 ? 0x40000000 : static_cast<ULONG>(count);
        if (!Succeeded(BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes), piece, 0)))
            throw std::runtime_error("MD5 failed");
        bytes += piece;
        count -= piece;
    }
}

TMd5Digest TMd5::Finish() {
    TMd5Digest digest{};
    if (!Succeeded(BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0)))
        throw std::runtime_error("MD5 failed");
    return digest;
}

}  // namespace twinlace
