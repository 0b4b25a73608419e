#pragma once

#include <memory>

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
