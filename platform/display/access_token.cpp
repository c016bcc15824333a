/*
 * Spells 16 random bytes as lower-case hex digits, and compares two texts without stopping at the
 * first mismatch.
 */
#include "display/access_token.h"

#include <sys/random.h>

#include <cstdint>
#include <random>

namespace display {

std::string make_access_token() {
    uint8_t bytes[16];
    // A short count is treated like an error: the whole array is filled again below.
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device; // the kernel's generator through another door
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(device());
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (uint8_t byte : bytes) {
        // High half first: 0x3A gives '3', then 'a'.
        token.push_back(kHex[byte >> 4]);
        token.push_back(kHex[byte & 0xF]);
    }
    return token;
}

bool same_token(std::string_view given, std::string_view expected) {
    // Only the length may leak; it is no secret.
    if (given.size() != expected.size())
        return false;
    // Collects the differing bits of all pairs, so one mismatch anywhere leaves it nonzero.
    unsigned char difference = 0;
    for (size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}

} // namespace display
