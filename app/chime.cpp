// Synthesis of the chime: 880 Hz for 1984 samples, then 1318.5 Hz for 3528
// samples, each with a 6 ms linear rise and an exponential decay, behind a
// standard 44-byte PCM WAV header.
#include "app/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put16(std::string& s, uint16_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

void note(std::string& s, int n, double angular)
{
    for (int i = 0; i < n; ++i) {
        double t = i / 22050.0;
        double env = std::min(i / 132.3, 1.0) * std::exp(-4.0 * i / n) * 9000.0;
        auto sample = static_cast<int16_t>(env * std::sin(angular * t));
        put16(s, static_cast<uint16_t>(sample));
    }
}

std::string build()
{
    constexpr uint32_t kSamples = 1984 + 3528;
    constexpr uint32_t kData = kSamples * 2;
    std::string s;
    s.reserve(44 + kData);
    s += "RIFF";
    put32(s, 36 + kData);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);     // PCM
    put16(s, 1);     // mono
    put32(s, 22050); // samples per second
    put32(s, 44100); // bytes per second
    put16(s, 2);     // bytes per frame
    put16(s, 16);    // bits per sample
    s += "data";
    put32(s, kData);
    note(s, 1984, 5529.203070318031);  // 2 pi x 880
    note(s, 3528, 8284.379827516277);  // 2 pi x 1318.5
    return s;
}

}

const std::string& chime_wav()
{
    static const std::string wav = build();
    return wav;
}
