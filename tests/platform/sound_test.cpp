// WAV reading and playing without a real audio device.
#include "platform/clock.h"
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}
void put16(std::string& s, uint16_t v)
{
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}

// A PCM WAV with the given format and n sample frames of a tone.
std::string make_wav(int channels, int rate, int bits, int frames, uint16_t format = 1)
{
    int block = channels * bits / 8;
    std::string data;
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch) {
            double v = std::sin(i * 0.2);
            if (bits == 16)
                put16(data, uint16_t(int16_t(v * 8000)));
            else
                data.push_back(char(128 + int(v * 60)));
        }
    std::string w = "RIFF";
    put32(w, uint32_t(36 + data.size()));
    w += "WAVEfmt ";
    put32(w, 16);
    put16(w, format);
    put16(w, uint16_t(channels));
    put32(w, uint32_t(rate));
    put32(w, uint32_t(rate * block));
    put16(w, uint16_t(block));
    put16(w, uint16_t(bits));
    w += "data";
    put32(w, uint32_t(data.size()));
    return w + data;
}

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

TEST(Sound, ParsesThePcmWavLayout)
{
    std::string chime = make_wav(1, 22050, 16, 5512);
    ASSERT_EQ(chime.size(), 11068u);
    auto info = plat::parse_wav(bytes(chime), chime.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->rate, 22050);
    EXPECT_EQ(info->bits, 16);
    EXPECT_EQ(info->data_offset, 44u);
    EXPECT_EQ(info->data_size, 11024u);

    // A chunk before "data" (odd size, padded) is stepped over.
    std::string with_list = chime.substr(0, 36) + "LIST" + std::string("\x03\0\0\0abc\0", 8) + chime.substr(36);
    info = plat::parse_wav(bytes(with_list), with_list.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->data_offset, 56u);

    // A cut file plays the whole frames it holds.
    std::string cut = chime.substr(0, 44 + 101);
    info = plat::parse_wav(bytes(cut), cut.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->data_size, 100u);
}

TEST(Sound, RejectsJunk)
{
    std::string good = make_wav(2, 44100, 16, 100);
    std::string cases[] = {
        "",
        "RIFF",
        std::string(64, '\0'),
        "RIFX" + good.substr(4),
        good.substr(0, 8) + "AVI " + good.substr(12),
        good.substr(0, 40),                             // no data chunk
        make_wav(1, 22050, 16, 10, 3),                  // float samples
        make_wav(1, 22050, 24, 10),                     // 24-bit
        make_wav(6, 22050, 16, 10),                     // six channels
        make_wav(1, 0, 16, 10),                         // no rate
        make_wav(1, 22050, 16, 0),                      // no samples
        good.substr(0, 12) + good.substr(36),           // data before fmt
    };
    for (const std::string& c : cases)
        EXPECT_FALSE(plat::parse_wav(bytes(c), c.size())) << c.size();

    // A chunk length that runs past the end, and a huge one.
    std::string overrun = good;
    overrun[16] = char(0xFF), overrun[17] = char(0xFF), overrun[18] = char(0xFF), overrun[19] = char(0x7F);
    EXPECT_FALSE(plat::parse_wav(bytes(overrun), overrun.size()));
    std::string bad_block = good;
    bad_block[32] = 3;
    EXPECT_FALSE(plat::parse_wav(bytes(bad_block), bad_block.size()));
    EXPECT_FALSE(plat::parse_wav(nullptr, 100));
    EXPECT_FALSE(plat::play_wav(bytes(overrun), overrun.size()));
}

TEST(Sound, PlaysWithoutBlockingOnTheDummyDevice)
{
    // The dummy device plays in real time: waiting for these would take eight
    // seconds and more, so a generous bound still tells queueing from blocking.
    std::string chime = make_wav(1, 22050, 16, 5512);
    std::string long_stereo8 = make_wav(2, 8000, 8, 8000 * 8);
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    bool dummy = driver && std::string(driver) == "dummy";   // else the machine may have no device
    uint64_t start = plat::tick_ms();
    bool played = plat::play_wav(bytes(long_stereo8), long_stereo8.size());   // converted
    if (dummy) {
        EXPECT_TRUE(played);
    }
    plat::play_wav(bytes(chime), chime.size());                               // cuts the first off
    for (unsigned kind : {0u, 1u, 2u, 3u})
        plat::beep(kind);
    EXPECT_LT(plat::tick_ms() - start, 6000u);

    plat::set_audio_enabled(false);
    EXPECT_FALSE(plat::play_wav(bytes(chime), chime.size()));
    plat::beep(1);
    plat::set_audio_enabled(true);
    EXPECT_EQ(plat::play_wav(bytes(chime), chime.size()), played);
}

// The process's exit closes the device: SDL's audio thread is gone before the
// exit's last handlers run (the leak checker's among them). The child process
// exits with the number of its threads at that point.
TEST(SoundDeathTest, TheExitLeavesNoAudioThreadRunning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");   // a fresh process, its device not yet opened
    auto play_then_exit = [] {
        // Registered first, so it runs after everything registered later.
        std::atexit([] {
            int threads = 0;
            for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task"))
                ++threads;
            _exit(threads);
        });
        std::string chime = make_wav(1, 22050, 16, 22050);
        if (!plat::play_wav(bytes(chime), chime.size()))
            _exit(100);
        std::exit(0);
    };
    EXPECT_EXIT(play_then_exit(), testing::ExitedWithCode(1), "");
}

}
