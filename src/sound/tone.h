#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// A device that sounds tones. play() is synchronous: it returns when the tone has sounded.
class ToneDevice {
public:
    virtual ~ToneDevice() = default;
    virtual void play(int frequencyHz, int durationMs) = 0;
};

// Sounds a tone on the current device, synchronously.
void Beep(int frequencyHz, int durationMs);

// Replaces the current device (tests install a recording one). Without a call, the first Beep
// opens the system's device.
void setToneDevice(std::unique_ptr<ToneDevice> device);

// The system's sound output: PulseAudio, else ALSA's "default" device, else a silent device that
// waits out the tone's duration.
std::unique_ptr<ToneDevice> openSystemToneDevice();

// ---- What the system's device is built from (tests use these pieces directly) ----

// Every output is opened for 16-bit signed mono samples at this rate.
inline constexpr int toneSampleRate = 48000;
// Peak of the sine, well below full scale so that a beep is not harsh.
inline constexpr std::int16_t toneAmplitude = 13000;
// Length of the fade-in and fade-out that keep the tone from clicking.
inline constexpr int toneFadeMs = 5;
// Samples rendered and written at a time (about 21 ms): however long a tone, no more are held.
inline constexpr std::size_t toneBlockSamples = 1024;

// Whether a tone can sound at all: a frequency above zero and below half the sample rate, and a
// duration above zero. Anything else is silently skipped.
bool isPlayableTone(int frequencyHz, int durationMs, int sampleRate = toneSampleRate);

// The number of samples of a tone of the given duration (zero for a duration of zero or less).
std::int64_t toneSampleCount(int durationMs, int sampleRate = toneSampleRate);

// Fills `block` with samples [firstSample, firstSample + block.size()) of a tone `totalSamples`
// long: a sine of the given frequency, faded in and out. Rendering a tone block by block gives the
// same samples as rendering it in one piece, so a long tone never needs all its samples at once.
void renderToneBlock(std::span<std::int16_t> block, int frequencyHz, std::int64_t firstSample,
                     std::int64_t totalSamples, int sampleRate = toneSampleRate);

// A failure of a sound output, with the reason as the sound library gave it.
class SoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using ToneClock = std::chrono::steady_clock;

// What a tone may cost beyond its own length when the sound output is slow, frozen or gone: a
// series of beeps still takes about its length, and the window is never held for long.
inline constexpr std::chrono::milliseconds toneOverrunBudget{200};
// An output that failed is not asked again before this pause: a missing or frozen sound server
// then costs nothing per beep, and one that has come back sounds from the next series on.
inline constexpr std::chrono::seconds outputRetryPause{5};

// An open sound output. write() blocks until the output has taken the samples; drain() blocks
// until everything written has sounded. Both give up at `deadline`, and throw SoundError then
// or when the output fails.
class PcmOutput {
public:
    virtual ~PcmOutput() = default;
    virtual void write(std::span<const std::int16_t> samples, ToneClock::time_point deadline) = 0;
    virtual void drain(ToneClock::time_point deadline) = 0;
};

// A way to reach a sound output: its name for messages and how to open it by a deadline (throws
// SoundError).
struct PcmBackend {
    std::string name;
    std::function<std::unique_ptr<PcmOutput>(ToneClock::time_point deadline)> open;
};

// Plays tones on the first backend that opens and keeps it open between tones. Each tone holds
// the caller for its length, and at most `toneOverrunBudget` more whatever the output does. A
// backend that fails, to open, to write or to drain, is left for `retryPause` with one line on
// `log` (the same failure again is not repeated), and the tone goes on with the next one; with
// none left the device waits out each tone in silence.
class FallbackToneDevice : public ToneDevice {
public:
    explicit FallbackToneDevice(std::vector<PcmBackend> backends);
    FallbackToneDevice(std::vector<PcmBackend> backends, std::ostream &log,
                       ToneClock::duration retryPause = outputRetryPause);
    void play(int frequencyHz, int durationMs) override;

private:
    struct Backend {
        PcmBackend backend;
        ToneClock::time_point retryAt{}; // not opened before this, after a failure
        std::string lastFailure;         // the failure last logged
    };

    PcmOutput *currentOutput(ToneClock::time_point deadline);
    void leaveCurrent(const std::string &what, const SoundError &error);
    void leave(std::size_t index, const std::string &what, const SoundError &error);
    bool writeToAnyOutput(std::span<const std::int16_t> samples, ToneClock::time_point deadline);

    std::vector<Backend> backends_;
    std::ostream &log_;
    ToneClock::duration retryPause_;
    std::unique_ptr<PcmOutput> output_;
    std::size_t outputIndex_ = 0; // the backend output_ came from
};

// Opens an output through a call that takes no deadline and may block for long: ALSA's
// configuration asks a sound server whether it runs (through the plugin that routes ALSA to it),
// and waits up to 30 s for one that never answers. The call runs on a thread of its own; an output
// not open by the deadline is left to that thread, and until the call has returned a new open is
// refused at once instead of starting another. An output it opens late is taken by the next open.
class OpenOffThread {
public:
    using Open = std::function<std::unique_ptr<PcmOutput>()>;
    explicit OpenOffThread(Open open);
    std::unique_ptr<PcmOutput> operator()(ToneClock::time_point deadline);

private:
    struct Attempt;
    Open open_;
    std::shared_ptr<Attempt> pending_;
};

// The real outputs. Each throws SoundError when the device cannot be opened (by the deadline).
std::unique_ptr<PcmOutput> openPulseOutput(ToneClock::time_point deadline);
std::unique_ptr<PcmOutput> openAlsaOutput();
