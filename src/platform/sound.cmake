# The tone device's outputs: the PulseAudio simple API and ALSA.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple libpulse)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
target_link_libraries(pokladna_core PRIVATE PkgConfig::PULSE_SIMPLE PkgConfig::ALSA)
