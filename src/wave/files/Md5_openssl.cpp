/*
 * Computes MD5 through libcrypto: the constructor starts one context, Add feeds it bytes in order,
 * and Finish closes it, so an object serves for one digest. A failed step throws.
 */
#include "Md5.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace twinlace {

struct TMd5::TState {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~TState() { EVP_MD_CTX_free(context); }
};

TMd5::TMd5() : state_(std::make_unique<TState>()) {
    // On a throw here state_ is already built, so its destructor still frees the context.
    if (!state_->context || EVP_DigestInit_ex(state_->context, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available from libcrypto");
}

TMd5::~TMd5() = default;

void TMd5::Add(const unsigned char* bytes, std::size_t count) {
    if (EVP_DigestUpdate(state_->context, bytes, count) != 1) throw std::runtime_error("MD5 failed");
}

TMd5Digest TMd5::Finish() {
    TMd5Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 || length != digest.size())
        throw std::runtime_error("MD5 failed");
    return digest;
}

}  // namespace twinlace
