/*
 * Beep sends its tone to one process-wide device, which setToneDevice can replace and which Beep
 * fills in when there is none; the built-in device makes no sound and blocks the calling thread
 * for the tone's duration.
 */
#include "platform/tone.h"

#include <chrono>
#include <thread>

// placeholder until the real devices land: silence for the tone's duration
namespace {
class SilentToneDevice : public ToneDevice {
public:
    void play(int, int durationMs) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
    }
};

std::unique_ptr<ToneDevice> &currentDevice()
{
    static std::unique_ptr<ToneDevice> device;
    return device;
}
} // namespace

std::unique_ptr<ToneDevice> openSystemToneDevice() { return std::make_unique<SilentToneDevice>(); }

void setToneDevice(std::unique_ptr<ToneDevice> device) { currentDevice() = std::move(device); }

void Beep(int frequencyHz, int durationMs)
{
    if (!currentDevice())
        currentDevice() = openSystemToneDevice();
    currentDevice()->play(frequencyHz, durationMs);
}
