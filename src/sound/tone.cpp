#include "sound/tone.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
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
    if (edge >= fadeSamples)
        return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(edge) /
                                static_cast<double>(fadeSamples));
}
} // namespace

bool isPlayableTone(int frequencyHz, int durationMs, int sampleRate)
{
    return frequencyHz > 0 && 2 * static_cast<std::int64_t>(frequencyHz) < sampleRate &&
           durationMs > 0;
}

std::int64_t toneSampleCount(int durationMs, int sampleRate)
{
    return durationMs > 0 ? static_cast<std::int64_t>(durationMs) * sampleRate / 1000 : 0;
}

void renderToneBlock(std::span<std::int16_t> block, int frequencyHz, std::int64_t firstSample,
                     std::int64_t totalSamples, int sampleRate)
{
    const std::int64_t fadeSamples = std::min<std::int64_t>(
        static_cast<std::int64_t>(sampleRate) * toneFadeMs / 1000, totalSamples / 2);
    for (std::size_t i = 0; i < block.size(); ++i) {
        const std::int64_t n = firstSample + static_cast<std::int64_t>(i);
        // The phase is reduced in whole numbers, so it stays exact however far into the tone.
        const auto cycleStep = static_cast<std::int64_t>(frequencyHz) * n % sampleRate;
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(cycleStep) / sampleRate;
        const double gain = fadeGain(std::min(n, totalSamples - 1 - n), fadeSamples);
        block[i] = static_cast<std::int16_t>(std::lround(toneAmplitude * gain * std::sin(phase)));
    }
}

FallbackToneDevice::FallbackToneDevice(std::vector<PcmBackend> backends)
    : FallbackToneDevice(std::move(backends), std::cerr)
{
}

FallbackToneDevice::FallbackToneDevice(std::vector<PcmBackend> backends, std::ostream &log)
    : backends_(std::move(backends)), log_(log)
{
}

void FallbackToneDevice::play(int frequencyHz, int durationMs)
{
    if (!isPlayableTone(frequencyHz, durationMs))
        return;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::milliseconds(durationMs);
    if (!currentOutput()) {
        std::this_thread::sleep_until(end);
        return;
    }
    const std::int64_t total = toneSampleCount(durationMs);
    std::vector<std::int16_t> block(toneBlockSamples);
    for (std::int64_t first = 0; first < total; first += toneBlockSamples) {
        const auto count =
            static_cast<std::size_t>(std::min<std::int64_t>(toneBlockSamples, total - first));
        const std::span<std::int16_t> samples(block.data(), count);
        renderToneBlock(samples, frequencyHz, first, total);
        if (!writeToAnyOutput(samples)) {
            std::this_thread::sleep_until(end); // the rest of the tone in silence
            return;
        }
    }
    try {
        output_->drain();
    } catch (const SoundError &error) {
        giveUpCurrent("draining", error);
        std::this_thread::sleep_until(end); // it may not have sounded; keep the caller's timing
    }
}

PcmOutput *FallbackToneDevice::currentOutput()
{
    while (!output_ && nextBackend_ < backends_.size()) {
        const PcmBackend &backend = backends_[nextBackend_++];
        try {
            output_ = backend.open();
            outputName_ = backend.name;
        } catch (const SoundError &error) {
            outputName_ = backend.name;
            giveUpCurrent("opening", error);
        }
    }
    return output_.get();
}

void FallbackToneDevice::giveUpCurrent(const std::string &what, const SoundError &error)
{
    output_.reset();
    const std::string next = nextBackend_ < backends_.size()
                                 ? "trying " + backends_[nextBackend_].name
                                 : "beeps stay silent";
    log_ << "pokladna: no sound through " << outputName_ << " (" << what << ": " << error.what()
         << "); " << next << std::endl;
}

bool FallbackToneDevice::writeToAnyOutput(std::span<const std::int16_t> samples)
{
    while (PcmOutput *output = currentOutput()) {
        try {
            output->write(samples);
            return true;
        } catch (const SoundError &error) {
            giveUpCurrent("writing", error);
        }
    }
    return false;
}

std::unique_ptr<ToneDevice> openSystemToneDevice()
{
    return std::make_unique<FallbackToneDevice>(std::vector<PcmBackend>{
        {"PulseAudio", openPulseOutput},
        {"ALSA \"default\"", openAlsaOutput},
    });
}

void setToneDevice(std::unique_ptr<ToneDevice> device)
{
    currentDevice() = std::move(device);
}

void Beep(int frequencyHz, int durationMs)
{
    if (!currentDevice())
        currentDevice() = openSystemToneDevice();
    currentDevice()->play(frequencyHz, durationMs);
}
