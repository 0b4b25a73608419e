// The real sound outputs behind the system's tone device: the PulseAudio simple API (which
// PipeWire serves too) and ALSA's "default" device.
#include "sound/tone.h"

#include <alsa/asoundlib.h>
#include <pulse/error.h>
#include <pulse/simple.h>

namespace {
// The buffer the server keeps ahead of the speaker. Its default is about two seconds, which made
// a 100 ms beep take two seconds to drain, so the stream asks for a small one.
constexpr pa_usec_t pulseTargetUs = 30'000;
constexpr pa_usec_t pulseRequestUs = 5'000;
constexpr unsigned alsaLatencyUs = 50'000;
// Underruns recovered in a row before a write is taken as failed.
constexpr int alsaRecoveries = 3;

class PulseOutput : public PcmOutput {
public:
    explicit PulseOutput(pa_simple *stream) : stream_(stream) {}
    ~PulseOutput() override { pa_simple_free(stream_); }
    PulseOutput(const PulseOutput &) = delete;
    PulseOutput &operator=(const PulseOutput &) = delete;

    void write(std::span<const std::int16_t> samples) override
    {
        int error = 0;
        if (pa_simple_write(stream_, samples.data(), samples.size_bytes(), &error) < 0)
            throw SoundError(pa_strerror(error));
    }

    void drain() override
    {
        int error = 0;
        if (pa_simple_drain(stream_, &error) < 0)
            throw SoundError(pa_strerror(error));
    }

private:
    pa_simple *stream_;
};

class AlsaOutput : public PcmOutput {
public:
    explicit AlsaOutput(snd_pcm_t *pcm) : pcm_(pcm) {}
    ~AlsaOutput() override { snd_pcm_close(pcm_); }
    AlsaOutput(const AlsaOutput &) = delete;
    AlsaOutput &operator=(const AlsaOutput &) = delete;

    void write(std::span<const std::int16_t> samples) override
    {
        int recoveries = 0;
        while (!samples.empty()) {
            const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples.data(), samples.size());
            if (written >= 0) {
                samples = samples.subspan(static_cast<std::size_t>(written));
                recoveries = 0;
                continue;
            }
            const int recovered = snd_pcm_recover(pcm_, static_cast<int>(written), 1);
            if (recovered < 0 || ++recoveries > alsaRecoveries)
                throw SoundError(snd_strerror(static_cast<int>(written)));
        }
    }

    void drain() override
    {
        check(snd_pcm_drain(pcm_));
        check(snd_pcm_prepare(pcm_)); // a drained device takes no samples until prepared again
    }

private:
    static void check(int result)
    {
        if (result < 0)
            throw SoundError(snd_strerror(result));
    }

    snd_pcm_t *pcm_;
};

// ALSA writes its own diagnostics to standard error, several lines per failed open; the tone
// device reports a failure in one line of its own instead.
void ignoreAlsaDiagnostics(const char *, int, const char *, int, const char *, ...) {}
} // namespace

std::unique_ptr<PcmOutput> openPulseOutput()
{
    const pa_sample_spec format{PA_SAMPLE_S16NE, toneSampleRate, 1};
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(pulseTargetUs, &format));
    buffer.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(pulseRequestUs, &format));
    buffer.prebuf = buffer.minreq; // start as soon as the first samples are there
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple *stream = pa_simple_new(nullptr, "pokladna", PA_STREAM_PLAYBACK, nullptr, "Pípnutí",
                                      &format, nullptr, &buffer, &error);
    if (!stream)
        throw SoundError(pa_strerror(error));
    return std::make_unique<PulseOutput>(stream);
}

std::unique_ptr<PcmOutput> openAlsaOutput()
{
    snd_lib_error_set_handler(ignoreAlsaDiagnostics);
    snd_pcm_t *pcm = nullptr;
    int result = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (result < 0)
        throw SoundError(snd_strerror(result));
    result = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                toneSampleRate, 1, alsaLatencyUs);
    if (result < 0) {
        snd_pcm_close(pcm);
        throw SoundError(snd_strerror(result));
    }
    return std::make_unique<AlsaOutput>(pcm);
}
