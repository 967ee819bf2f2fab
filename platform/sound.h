// Short sounds: generated beeps and in-memory WAV files, played through the
// SDL audio queue without waiting. Without an audio device everything is
// silent; nothing here blocks or fails the program.
#pragma once
#include <cstddef>
#include <optional>

namespace plat {

// The layout of a PCM WAV file held in memory.
struct WavInfo {
    int channels = 0;         // 1 or 2
    int rate = 0;             // samples per second
    int bits = 0;             // 8 (unsigned) or 16 (signed little-endian)
    size_t data_offset = 0;   // where the samples start
    size_t data_size = 0;     // bytes of samples (whole frames)
};

// Reads a RIFF/WAVE header; nothing when the bytes are not a PCM WAV this
// player can play.
std::optional<WavInfo> parse_wav(const unsigned char* data, size_t size);

// A short tone: kind 1 a warning, kind 2 a notice, any other the default beep.
void beep(unsigned kind);

// Plays an in-memory PCM WAV from its start, cutting off any sound still
// playing. True when it was queued on an audio device.
bool play_wav(const unsigned char* data, size_t size);

// Switches all sounds on or off (on at start); off also stops what plays.
void set_audio_enabled(bool on);

}
