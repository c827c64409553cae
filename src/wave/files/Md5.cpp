/*
 * Spells a digest as lowercase hex, two digits a byte in order: byte 10 gives "0a".
 */
#include "Md5.h"

#include <cstdio>

namespace twinlace {

std::string HexDigits(const TMd5Digest& digest) {
    std::string hex;
    for (const unsigned char byte : digest) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    return hex;
}

}  // namespace twinlace
