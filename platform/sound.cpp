// Sounds through one SDL audio device opened on first use (mono, 16-bit,
// 22050 samples per second); other WAV formats are converted to it. A failed
// open is remembered, so a machine without sound costs one attempt only. The
// process's exit closes the device, so SDL's audio thread does not run on into it.
#include "platform/sound.h"

#include "platform/sdl_lib.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace plat {
namespace {

constexpr int kRate = 22050;

struct Audio {
    std::mutex mutex;
    bool enabled = true;
    bool tried = false;
    SDL_AudioDeviceID device = 0;
    pid_t owner = 0;   // the process that opened the device
};

// SDL, loaded by the first opening of the device; a device open means it is there.
const SdlLib& sdl() { return *sdl_lib(); }

Audio& audio()
{
    static Audio a;
    return a;
}

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// At the exit: closes the device for good (a later sound stays silent). A forked
// child leaves its parent's device alone: the audio thread is not its own.
void close_at_exit()
{
    Audio& a = audio();
    std::lock_guard lock(a.mutex);
    if (a.owner != getpid())
        return;
    if (a.device) {
        sdl().CloseAudioDevice(a.device);
        sdl().QuitSubSystem(SDL_INIT_AUDIO);
        a.device = 0;
    }
}

// Opens the device once; the caller holds the mutex.
SDL_AudioDeviceID device_locked(Audio& a)
{
    if (a.tried)
        return a.device;
    a.tried = true;
    if (!sdl_lib())
        return 0;
    if (sdl().InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    a.device = sdl().OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (a.device == 0) {
        sdl().QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    sdl().PauseAudioDevice(a.device, 0);
    a.owner = getpid();
    std::atexit(close_at_exit);
    return a.device;
}

// Replaces whatever is queued with these samples (device format).
bool queue_samples(const int16_t* samples, size_t count)
{
    Audio& a = audio();
    std::lock_guard lock(a.mutex);
    if (!a.enabled)
        return false;
    SDL_AudioDeviceID dev = device_locked(a);
    if (!dev)
        return false;
    sdl().ClearQueuedAudio(dev);
    return sdl().QueueAudio(dev, samples, Uint32(count * sizeof(int16_t))) == 0;
}

void add_tone(std::vector<int16_t>& out, double hz, int ms, double volume)
{
    int n = kRate * ms / 1000;
    int ramp = kRate / 200;   // 5 ms in and out, so the tone does not click
    for (int i = 0; i < n; ++i) {
        double env = 1.0;
        if (i < ramp)
            env = double(i) / ramp;
        else if (n - i < ramp)
            env = double(n - i) / ramp;
        out.push_back(int16_t(volume * env * std::sin(2.0 * M_PI * hz * i / kRate)));
    }
}

}

std::optional<WavInfo> parse_wav(const unsigned char* data, size_t size)
{
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // The RIFF size may be wrong in files written by streaming tools; chunks
    // are read up to the real end of the bytes.
    WavInfo info;
    bool have_fmt = false;
    size_t pos = 12;
    while (size - pos >= 8) {
        const unsigned char* chunk = data + pos;
        uint32_t len = le32(chunk + 4);
        size_t body = pos + 8;
        size_t avail = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16 || len > avail)
                return std::nullopt;
            uint16_t format = le16(data + body);
            info.channels = le16(data + body + 2);
            info.rate = int(le32(data + body + 4));
            uint16_t block = le16(data + body + 12);
            info.bits = le16(data + body + 14);
            if (format != 1 || (info.channels != 1 && info.channels != 2) || (info.bits != 8 && info.bits != 16) ||
                info.rate < 1000 || info.rate > 384000 || block != info.channels * info.bits / 8)
                return std::nullopt;
            have_fmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_fmt)
                return std::nullopt;
            size_t bytes = len < avail ? len : avail;   // a cut file plays what it holds
            size_t frame = size_t(info.channels * info.bits / 8);
            info.data_offset = body;
            info.data_size = bytes - bytes % frame;
            if (info.data_size == 0)
                return std::nullopt;
            return info;
        }
        if (len > avail)
            return std::nullopt;
        pos = body + len + (len & 1);   // chunks are padded to even sizes
        if (pos > size)
            return std::nullopt;
    }
    return std::nullopt;
}

bool play_wav(const unsigned char* data, size_t size)
{
    std::optional<WavInfo> info = parse_wav(data, size);
    if (!info)
        return false;
    {
        Audio& a = audio();
        std::lock_guard lock(a.mutex);
        if (!a.enabled || !device_locked(a))
            return false;
    }
    const unsigned char* samples = data + info->data_offset;
    if (info->channels == 1 && info->bits == 16 && info->rate == kRate) {
        std::vector<int16_t> pcm(info->data_size / 2);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = int16_t(le16(samples + i * 2));
        return queue_samples(pcm.data(), pcm.size());
    }
    SDL_AudioFormat from = info->bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    SDL_AudioStream* stream = sdl().NewAudioStream(from, Uint8(info->channels), info->rate, AUDIO_S16SYS, 1, kRate);
    if (!stream)
        return false;
    std::vector<int16_t> pcm;
    if (sdl().AudioStreamPut(stream, samples, int(info->data_size)) == 0 && sdl().AudioStreamFlush(stream) == 0) {
        pcm.resize(size_t(sdl().AudioStreamAvailable(stream)) / 2);
        int got = sdl().AudioStreamGet(stream, pcm.data(), int(pcm.size() * 2));
        pcm.resize(got > 0 ? size_t(got) / 2 : 0);
    }
    sdl().FreeAudioStream(stream);
    return !pcm.empty() && queue_samples(pcm.data(), pcm.size());
}

void beep(unsigned kind)
{
    std::vector<int16_t> pcm;
    if (kind == 1) {
        add_tone(pcm, 880.0, 90, 7000);
        add_tone(pcm, 660.0, 120, 7000);
    } else if (kind == 2) {
        add_tone(pcm, 1046.5, 140, 6000);
    } else {
        add_tone(pcm, 740.0, 110, 6000);
    }
    queue_samples(pcm.data(), pcm.size());
}

void set_audio_enabled(bool on)
{
    Audio& a = audio();
    std::lock_guard lock(a.mutex);
    a.enabled = on;
    if (!on && a.device)
        sdl().ClearQueuedAudio(a.device);
}

}
