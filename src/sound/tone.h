#pragma once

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

// An open sound output. write() blocks until the output has taken the samples; drain() blocks
// until everything written has sounded. Both throw SoundError when the output fails.
class PcmOutput {
public:
    virtual ~PcmOutput() = default;
    virtual void write(std::span<const std::int16_t> samples) = 0;
    virtual void drain() = 0;
};

// A way to reach a sound output: its name for messages and how to open it (throws SoundError).
struct PcmBackend {
    std::string name;
    std::function<std::unique_ptr<PcmOutput>()> open;
};

// Plays tones on the first backend that opens and keeps it open between tones. A backend that
// fails, to open or to write, is given up for good with one line on `log`, and the tone goes on
// with the next one; with none left the device waits out each tone in silence.
class FallbackToneDevice : public ToneDevice {
public:
    explicit FallbackToneDevice(std::vector<PcmBackend> backends);
    FallbackToneDevice(std::vector<PcmBackend> backends, std::ostream &log);
    void play(int frequencyHz, int durationMs) override;

private:
    PcmOutput *currentOutput();
    void giveUpCurrent(const std::string &what, const SoundError &error);
    bool writeToAnyOutput(std::span<const std::int16_t> samples);

    std::vector<PcmBackend> backends_;
    std::ostream &log_;
    std::size_t nextBackend_ = 0; // backends before this one are open now or given up
    std::unique_ptr<PcmOutput> output_;
    std::string outputName_;
};

// The real outputs. Each throws SoundError when the device cannot be opened.
std::unique_ptr<PcmOutput> openPulseOutput();
std::unique_ptr<PcmOutput> openAlsaOutput();
