// The real sound outputs behind the system's tone device: a PulseAudio client (which PipeWire
// serves too) and ALSA's "default" device.
#include "sound/tone.h"

#include <alsa/asoundlib.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace {
// The buffer the server keeps ahead of the speaker. Its default is about two seconds, which made
// a 100 ms beep take two seconds to drain, so the stream asks for a small one.
constexpr pa_usec_t pulseTargetUs = 30'000;
constexpr pa_usec_t pulseRequestUs = 5'000;
constexpr unsigned alsaLatencyUs = 50'000;
// Underruns recovered in a row before a write is taken as failed.
constexpr int alsaRecoveries = 3;

// The PulseAudio client on a main loop of its own, turned only here and only until a deadline:
// a server that takes the connection and never answers, or stops taking samples, holds the
// caller no longer than that. (The library's blocking calls wait up to 30 s for a reply.)
class PulseOutput : public PcmOutput {
public:
    PulseOutput()
        : loop_(pa_mainloop_new()),
          context_(loop_ ? pa_context_new(pa_mainloop_get_api(loop_), "pokladna") : nullptr)
    {
    }

    void connect(ToneClock::time_point deadline)
    {
        if (!context_)
            throw SoundError("cannot make a PulseAudio client");
        // A till that has no sound server runs without one; it does not start one of its own.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            fail();
        turnUntil([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; }, deadline,
                  "connecting");
        const pa_sample_spec format{PA_SAMPLE_S16NE, toneSampleRate, 1};
        stream_ = pa_stream_new(context_, "Pípnutí", &format, nullptr);
        if (!stream_)
            fail();
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(pulseTargetUs, &format));
        buffer.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(pulseRequestUs, &format));
        buffer.prebuf = buffer.minreq; // start as soon as the first samples are there
        buffer.fragsize = static_cast<std::uint32_t>(-1);
        if (pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                                       nullptr) < 0)
            fail();
        turnUntil([this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; }, deadline,
                  "opening the stream");
    }

    ~PulseOutput() override
    {
        if (stream_) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_)
            pa_mainloop_free(loop_);
    }
    PulseOutput(const PulseOutput &) = delete;
    PulseOutput &operator=(const PulseOutput &) = delete;

    void write(std::span<const std::int16_t> samples, ToneClock::time_point deadline) override
    {
        const auto *bytes = reinterpret_cast<const char *>(samples.data());
        std::size_t left = samples.size_bytes();
        while (left > 0) {
            std::size_t room = 0;
            turnUntil([&] { return (room = pa_stream_writable_size(stream_)) > 0; }, deadline,
                      "writing");
            const std::size_t piece = std::min(room, left);
            if (pa_stream_write(stream_, bytes, piece, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                fail();
            bytes += piece;
            left -= piece;
        }
    }

    void drain(ToneClock::time_point deadline) override
    {
        struct Result {
            bool done = false;
            bool success = false;
        } result;
        pa_operation *operation = pa_stream_drain(
            stream_,
            [](pa_stream *, int success, void *data) {
                auto *result = static_cast<Result *>(data);
                result->done = true;
                result->success = success != 0;
            },
            &result);
        if (!operation)
            fail();
        try {
            turnUntil([&] { return result.done; }, deadline, "draining");
        } catch (...) {
            pa_operation_cancel(operation);
            pa_operation_unref(operation);
            throw;
        }
        pa_operation_unref(operation);
        if (!result.success)
            fail();
    }

private:
    [[noreturn]] void fail() const { throw SoundError(pa_strerror(pa_context_errno(context_))); }

    void checkAlive() const
    {
        const pa_context_state_t context = pa_context_get_state(context_);
        if (context == PA_CONTEXT_FAILED || context == PA_CONTEXT_TERMINATED)
            fail();
        if (stream_) {
            const pa_stream_state_t stream = pa_stream_get_state(stream_);
            if (stream == PA_STREAM_FAILED || stream == PA_STREAM_TERMINATED)
                fail();
        }
    }

    // Runs the main loop until `done` holds; throws when the connection fails or the deadline
    // passes first.
    template <typename Done>
    void turnUntil(Done done, ToneClock::time_point deadline, const char *what)
    {
        for (;;) {
            checkAlive();
            if (done())
                return;
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - ToneClock::now());
            if (left.count() <= 0)
                throw SoundError(std::string("no answer from the sound server while ") + what);
            if (pa_mainloop_prepare(loop_, static_cast<int>(left.count())) < 0 ||
                pa_mainloop_poll(loop_) < 0 || pa_mainloop_dispatch(loop_) < 0)
                throw SoundError(std::string("the sound client's loop failed while ") + what);
        }
    }

    pa_mainloop *loop_;
    pa_context *context_;
    pa_stream *stream_ = nullptr;
};

// ALSA's device, driven without blocking so that every wait ends at the tone's deadline: a
// device routed to a sound server that has stopped taking samples holds a beep no longer than
// one that plays.
class AlsaOutput : public PcmOutput {
public:
    explicit AlsaOutput(snd_pcm_t *pcm) : pcm_(pcm) {}
    ~AlsaOutput() override { snd_pcm_close(pcm_); }
    AlsaOutput(const AlsaOutput &) = delete;
    AlsaOutput &operator=(const AlsaOutput &) = delete;

    // The device takes samples at its own pace, so a write takes about their length.
    void write(std::span<const std::int16_t> samples, ToneClock::time_point deadline) override
    {
        int recoveries = 0;
        while (!samples.empty()) {
            const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples.data(), samples.size());
            if (written >= 0) {
                samples = samples.subspan(static_cast<std::size_t>(written));
                recoveries = 0;
            } else if (written == -EAGAIN) {
                snd_pcm_wait(pcm_, waitMs(deadline, "writing"));
            } else if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0 ||
                       ++recoveries > alsaRecoveries) {
                throw SoundError(snd_strerror(static_cast<int>(written)));
            }
        }
    }

    // Waits until the device has played what it holds, then makes it ready for the next tone.
    void drain(ToneClock::time_point deadline) override
    {
        // A tone shorter than the device's buffer has not started by itself.
        if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED)
            check(snd_pcm_start(pcm_));
        snd_pcm_sframes_t held = 0;
        while (snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING && snd_pcm_delay(pcm_, &held) == 0 &&
               held > 0) {
            try {
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(waitMs(deadline, "draining", 5)));
            } catch (const SoundError &) {
                snd_pcm_drop(pcm_);
                snd_pcm_prepare(pcm_);
                throw;
            }
        }
        check(snd_pcm_drop(pcm_));
        check(snd_pcm_prepare(pcm_)); // a stopped device takes no samples until prepared again
    }

private:
    static void check(int result)
    {
        if (result < 0)
            throw SoundError(snd_strerror(result));
    }

    // The milliseconds to wait at most for the device, up to `step`; throws once the deadline has
    // passed.
    static int waitMs(ToneClock::time_point deadline, const char *what, int step = 20)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ToneClock::now());
        if (left.count() <= 0)
            throw SoundError(std::string("the device did not keep up while ") + what);
        return static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), step));
    }

    snd_pcm_t *pcm_;
};

// ALSA writes its own diagnostics to standard error, several lines per failed open; the tone
// device reports a failure in one line of its own instead.
void ignoreAlsaDiagnostics(const char *, int, const char *, int, const char *, ...) {}
} // namespace

std::unique_ptr<PcmOutput> openPulseOutput(ToneClock::time_point deadline)
{
    auto output = std::make_unique<PulseOutput>();
    output->connect(deadline);
    return output;
}

std::unique_ptr<PcmOutput> openAlsaOutput()
{
    snd_lib_error_set_handler(ignoreAlsaDiagnostics);
    snd_pcm_t *pcm = nullptr;
    // Without waiting: a device that another program holds is refused at once, and samples are
    // written as the device takes them.
    int result = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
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
