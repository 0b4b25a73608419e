// The system's tone device as a purchase sounds it: SERIES (10 unless given) series of four
// 100 ms beeps, 500 to 800 Hz, after one short tone (the first tone on a new connection may wait
// for an idle sound server to wake up). Prints the milliseconds each series held the caller, one
// a line; the device's own messages, of an output that failed, go to standard error.
#include "sound/tone.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const int series = argc > 1 ? std::atoi(argv[1]) : 10;
    const auto device = openSystemToneDevice();
    device->play(500, 20);
    for (int i = 0; i < series; ++i) {
        const auto start = std::chrono::steady_clock::now();
        for (int frequencyHz : {500, 600, 700, 800})
            device->play(frequencyHz, 100);
        const std::chrono::duration<double, std::milli> held =
            std::chrono::steady_clock::now() - start;
        std::printf("%.1f\n", held.count());
    }
    return 0;
}
