// The program's sounds: beeps by kind and the two-note chime that ends a
// finished batch, synthesised once in memory as a complete WAV file.
#pragma once
#include <string>

enum SoundKind : int {
    kSoundDefault = 0,
    kSoundExclamation = 1, // errors
    kSoundAsterisk = 2,    // questions about deleting
    kSoundChime = 3,
};

// The chime: 44 header bytes and 5512 16-bit mono samples at 22050 Hz
// (11068 bytes), built on first use and kept for the life of the process.
const std::string& chime_wav();
