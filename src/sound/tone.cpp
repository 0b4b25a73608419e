/*
 * Renders a beep as 16-bit sine samples and writes them, block by block, to the first sound output
 * that works. Beep passes the tone to one process-wide device; the system's is a
 * FallbackToneDevice, which reuses its open output or looks for one, writes each block and then
 * drains. A failed write closes the output, rests its backend and offers the same block to the
 * next. When no output is left, the caller still waits until the tone would have ended.
 */
#include "sound/tone.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <numbers>
#include <thread>

namespace {
std::unique_ptr<ToneDevice> &currentDevice()
{
    static std::unique_ptr<ToneDevice> device;
    return device;
}

// Raised-cosine gain for a sample `edge` samples away from the nearer end of the tone.
double fadeGain(std::int64_t edge, std::int64_t fadeSamples)
{
    // Also keeps a fade of zero samples, as a one-sample tone has, from reaching the division
    // below.
    if (edge >= fadeSamples)
        return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(edge) /
                                static_cast<double>(fadeSamples));
}
} // namespace

bool isPlayableTone(int frequencyHz, int durationMs, int sampleRate)
{
    // Doubled in 64 bits, since a large frequency would overflow int. At 48000 samples a second
    // 23999 Hz passes and 24000 Hz does not.
    return frequencyHz > 0 && 2 * static_cast<std::int64_t>(frequencyHz) < sampleRate &&
           durationMs > 0;
}

std::int64_t toneSampleCount(int durationMs, int sampleRate)
{
    // 100 ms at 48000 gives 4800 samples; in plain int the product would overflow beyond about 44
    // seconds.
    return durationMs > 0 ? static_cast<std::int64_t>(durationMs) * sampleRate / 1000 : 0;
}

void renderToneBlock(std::span<std::int16_t> block, int frequencyHz, std::int64_t firstSample,
                     std::int64_t totalSamples, int sampleRate)
{
    // 240 samples at 48000; a tone shorter than 10 ms fades over half its length instead, so the
    // two fades never overlap.
    const std::int64_t fadeSamples = std::min<std::int64_t>(
        static_cast<std::int64_t>(sampleRate) * toneFadeMs / 1000, totalSamples / 2);
    for (std::size_t i = 0; i < block.size(); ++i) {
        const std::int64_t n = firstSample + static_cast<std::int64_t>(i);
        // The phase is reduced in whole numbers, so it stays exact however far into the tone.
        const auto cycleStep = static_cast<std::int64_t>(frequencyHz) * n % sampleRate;
        // For 1000 Hz at sample 60: 60000 % 48000 = 12000, a quarter of a cycle, so the sine is at
        // its peak.
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(cycleStep) / sampleRate;
        // The distance is 0 at both the first and the last sample, so the tone starts and ends at
        // zero.
        const double gain = fadeGain(std::min(n, totalSamples - 1 - n), fadeSamples);
        block[i] = static_cast<std::int16_t>(std::lround(toneAmplitude * gain * std::sin(phase)));
    }
}

FallbackToneDevice::FallbackToneDevice(std::vector<PcmBackend> backends)
    : FallbackToneDevice(std::move(backends), std::cerr)
{
}

FallbackToneDevice::FallbackToneDevice(std::vector<PcmBackend> backends, std::ostream &log,
                                       ToneClock::duration retryPause)
    : log_(log), retryPause_(retryPause)
{
    for (PcmBackend &backend : backends)
        backends_.push_back({std::move(backend)});
}

void FallbackToneDevice::play(int frequencyHz, int durationMs)
{
    if (!isPlayableTone(frequencyHz, durationMs))
        return;
    const auto start = ToneClock::now();
    // For a 100 ms tone, opening may last until 200 ms after the start, writing and draining until
    // 300 ms.
    const auto end = start + std::chrono::milliseconds(durationMs);
    const auto deadline = end + toneOverrunBudget;
    // An output opened now has the budget for it; the tone itself must still fit by the deadline.
    if (!currentOutput(std::min(deadline, start + toneOverrunBudget))) {
        std::this_thread::sleep_until(end);
        return;
    }
    const std::int64_t total = toneSampleCount(durationMs);
    std::vector<std::int16_t> block(toneBlockSamples);
    for (std::int64_t first = 0; first < total; first += toneBlockSamples) {
        // The last block may be short: 4800 samples make four blocks of 1024 and one of 704.
        const auto count =
            static_cast<std::size_t>(std::min<std::int64_t>(toneBlockSamples, total - first));
        const std::span<std::int16_t> samples(block.data(), count);
        renderToneBlock(samples, frequencyHz, first, total);
        if (!writeToAnyOutput(samples, deadline)) {
            std::this_thread::sleep_until(end); // the rest of the tone in silence
            return;
        }
    }
    try {
        // The last write succeeded, so output_ is set here. A failed drain is not replayed on
        // another backend, as part of the tone may already have sounded.
        output_->drain(deadline);
    } catch (const SoundError &error) {
        leaveCurrent("draining", error);
        std::this_thread::sleep_until(end); // it may not have sounded; keep the caller's timing
    }
}

// The open output, else the first backend that is not resting after a failure and opens.
PcmOutput *FallbackToneDevice::currentOutput(ToneClock::time_point deadline)
{
    // Each search starts again from the first backend, so an earlier one whose rest is over is
    // preferred.
    for (std::size_t index = 0; !output_ && index < backends_.size(); ++index) {
        const auto now = ToneClock::now();
        if (now >= deadline)
            break; // no time left to open one: this tone stays silent
        if (now < backends_[index].retryAt)
            continue;
        try {
            output_ = backends_[index].backend.open(deadline);
            outputIndex_ = index;
            // Once it has opened, the same failure counts as news and is logged again.
            backends_[index].lastFailure.clear();
        } catch (const SoundError &error) {
            leave(index, "opening", error);
        }
    }
    return output_.get();
}

void FallbackToneDevice::leaveCurrent(const std::string &what, const SoundError &error)
{
    // Without this, currentOutput would keep returning the failed output.
    output_.reset();
    leave(outputIndex_, what, error);
}

void FallbackToneDevice::leave(std::size_t index, const std::string &what, const SoundError &error)
{
    Backend &backend = backends_[index];
    backend.retryAt = ToneClock::now() + retryPause_;
    const std::string failure = what + ": " + error.what();
    if (failure == backend.lastFailure)
        return; // said already; a server that stays away is not reported at every beep
    backend.lastFailure = failure;
    const std::string next = index + 1 < backends_.size()
                                 ? "trying " + backends_[index + 1].backend.name
                                 : "beeps stay silent";
    log_ << "pokladna: no sound through " << backend.backend.name << " (" << failure << "); "
         << next << std::endl;
}

bool FallbackToneDevice::writeToAnyOutput(std::span<const std::int16_t> samples,
                                          ToneClock::time_point deadline)
{
    // Each failure puts a backend to rest, and none is opened past the deadline, so the loop ends.
    while (PcmOutput *output = currentOutput(deadline)) {
        try {
            output->write(samples, deadline);
            return true;
        } catch (const SoundError &error) {
            leaveCurrent("writing", error);
        }
    }
    return false;
}

// Shared by the caller and the opening thread, whichever lasts longer; the mutex guards the result
// fields.
struct OpenOffThread::Attempt {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::unique_ptr<PcmOutput> output;
    std::string failure;
};

OpenOffThread::OpenOffThread(Open open) : open_(std::move(open)) {}

std::unique_ptr<PcmOutput> OpenOffThread::operator()(ToneClock::time_point deadline)
{
    if (!pending_) {
        pending_ = std::make_shared<Attempt>();
        // The thread holds copies and touches no member, so the OpenOffThread may go away while
        // the call still blocks.
        std::thread([attempt = pending_, open = open_] {
            std::unique_ptr<PcmOutput> output;
            std::string failure;
            try {
                // Runs without the mutex, which a caller that times out must take again before it
                // can return.
                output = open();
            } catch (const std::exception &error) {
                // An exception leaving the thread would end the process, so its text is handed
                // over instead.
                failure = error.what();
            }
            const std::lock_guard lock(attempt->mutex);
            attempt->output = std::move(output);
            attempt->failure = std::move(failure);
            attempt->done = true;
            attempt->finished.notify_all();
        }).detach();
    }
    // Keeps the mutex alive until the lock is released, after pending_ has been reset.
    const std::shared_ptr<Attempt> attempt = pending_;
    std::unique_lock lock(attempt->mutex);
    // On a timeout pending_ stays set, so the next call waits for this same attempt.
    if (!attempt->finished.wait_until(lock, deadline, [&] { return attempt->done; }))
        throw SoundError("no answer while opening the device");
    pending_.reset();
    if (!attempt->output)
        throw SoundError(attempt->failure);
    return std::move(attempt->output);
}

std::unique_ptr<ToneDevice> openSystemToneDevice()
{
    return std::make_unique<FallbackToneDevice>(std::vector<PcmBackend>{
        {"PulseAudio", openPulseOutput},
        {"ALSA \"default\"", OpenOffThread(openAlsaOutput)},
    });
}

void setToneDevice(std::unique_ptr<ToneDevice> device)
{
    // A null device makes the next Beep open the system's again.
    currentDevice() = std::move(device);
}

void Beep(int frequencyHz, int durationMs)
{
    if (!currentDevice())
        currentDevice() = openSystemToneDevice();
    currentDevice()->play(frequencyHz, durationMs);
}
