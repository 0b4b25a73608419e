#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// A hash of a line of a list, eight bytes at a time: most lines are shorter than 16 bytes, where
// the library's general hash spends more on its set-up than on the bytes. Every bit of the text
// reaches every bit of the result, so its low bits can pick a slot and its high bits tell texts
// apart.
inline std::uint64_t textHash(std::string_view text)
{
    constexpr std::uint64_t odd = 0x9E3779B97F4A7C15u;
    const char *bytes = text.data();
    const std::size_t size = text.size();
    const auto load = [&](std::size_t at, auto word) {
        std::memcpy(&word, bytes + at, sizeof word);
        return std::uint64_t(word);
    };
    std::uint64_t hash = size * odd;
    const auto mix = [&](std::uint64_t word) {
        hash = (hash ^ word) * odd;
        hash ^= hash >> 29;
    };
    // The last bytes are read as whole words that overlap the ones before: a word put together
    // byte by byte would wait on its own stores.
    if (size >= 8) {
        for (std::size_t at = 0; at + 8 < size; at += 8)
            mix(load(at, std::uint64_t()));
        mix(load(size - 8, std::uint64_t()));
    } else if (size >= 4) {
        mix(load(0, std::uint32_t()) << 32 | load(size - 4, std::uint32_t()));
    } else if (size > 0) {
        mix(load(0, std::uint8_t()) << 16 | load(size / 2, std::uint8_t()) << 8 |
            load(size - 1, std::uint8_t()));
    }
    // The finish of MurmurHash3's 64-bit mix.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53u;
    return hash ^ (hash >> 33);
}
