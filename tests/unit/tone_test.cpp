#include "sound/tone.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace {
std::vector<std::int16_t> renderTone(int frequencyHz, int durationMs)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(toneSampleCount(durationMs)));
    renderToneBlock(samples, frequencyHz, 0, static_cast<std::int64_t>(samples.size()));
    return samples;
}

int zeroCrossings(const std::vector<std::int16_t> &samples)
{
    int crossings = 0;
    int previousSign = 0;
    for (std::int16_t sample : samples) {
        const int sign = (sample > 0) - (sample < 0);
        if (sign != 0 && previousSign != 0 && sign != previousSign)
            ++crossings;
        if (sign != 0)
            previousSign = sign;
    }
    return crossings;
}

int peak(const std::vector<std::int16_t> &samples)
{
    int highest = 0;
    for (std::int16_t sample : samples)
        highest = std::max(highest, std::abs(static_cast<int>(sample)));
    return highest;
}
} // namespace

struct ToneCase {
    int frequencyHz;
    int durationMs;
};

void PrintTo(const ToneCase &c, std::ostream *out)
{
    *out << c.frequencyHz << " Hz, " << c.durationMs << " ms";
}

class ToneSynthesis : public testing::TestWithParam<ToneCase> {};

TEST_P(ToneSynthesis, IsASineOfTheFrequencyFadedAtBothEnds)
{
    const auto [frequencyHz, durationMs] = GetParam();
    const auto samples = renderTone(frequencyHz, durationMs);

    ASSERT_EQ(samples.size(), static_cast<std::size_t>(durationMs * toneSampleRate / 1000));
    // A crossing every half period, give or take the ends.
    EXPECT_NEAR(zeroCrossings(samples), 2 * frequencyHz * durationMs / 1000, 2);
    EXPECT_LE(peak(samples), toneAmplitude);
    // The first and last quarter millisecond stay near silence instead of swinging in at once (a
    // click).
    const std::size_t edge = toneSampleRate / 4000;
    EXPECT_LE(peak({samples.begin(), samples.begin() + edge}), toneAmplitude / 10);
    EXPECT_LE(peak({samples.end() - edge, samples.end()}), toneAmplitude / 10);
}

INSTANTIATE_TEST_SUITE_P(Tones, ToneSynthesis,
                         testing::Values(ToneCase{500, 100}, ToneCase{800, 100},
                                         ToneCase{1000, 1000}, ToneCase{4000, 50},
                                         ToneCase{440, 3}),
                         [](const testing::TestParamInfo<ToneCase> &info) {
                             return std::to_string(info.param.frequencyHz) + "Hz_" +
                                    std::to_string(info.param.durationMs) + "ms";
                         });

TEST(ToneSynthesis, ReachesFullAmplitudeBetweenTheFades)
{
    EXPECT_GE(peak(renderTone(500, 100)), toneAmplitude * 99 / 100);
}

TEST(ToneSynthesis, BlockByBlockEqualsOnePiece)
{
    const auto whole = renderTone(700, 250);
    const auto total = static_cast<std::int64_t>(whole.size());
    std::vector<std::int16_t> pieced(whole.size());
    constexpr std::int64_t block = 1000; // not a divisor of the length: the last block is short
    for (std::int64_t first = 0; first < total; first += block) {
        const auto count = static_cast<std::size_t>(std::min(block, total - first));
        renderToneBlock(std::span(pieced).subspan(static_cast<std::size_t>(first), count), 700,
                        first, total);
    }
    EXPECT_EQ(pieced, whole);
}

TEST(ToneSynthesis, SillyInputsAreNotPlayable)
{
    for (const auto [frequencyHz, durationMs] :
         {ToneCase{0, 100}, ToneCase{-500, 100}, ToneCase{toneSampleRate / 2, 100},
          ToneCase{100000, 100}, ToneCase{500, 0}, ToneCase{500, -100}}) {
        EXPECT_FALSE(isPlayableTone(frequencyHz, durationMs))
            << frequencyHz << " Hz, " << durationMs << " ms";
    }
    EXPECT_TRUE(isPlayableTone(toneSampleRate / 2 - 1, 1));
    EXPECT_EQ(toneSampleCount(-5), 0);
}

// ---- The choice of output ----

namespace {
// What the fake backends saw, shared with the test after the device took the backends.
struct OutputLog {
    int opens = 0;
    std::vector<std::int16_t> samples;
    std::size_t largestWrite = 0;
    int drains = 0;
};

struct FakeBehaviour {
    bool opens = true;
    int writesBeforeFailure = -1; // -1: never fails
    const bool *there = nullptr;  // when given, the output opens and writes only while it holds
};

class FakeOutput : public PcmOutput {
public:
    FakeOutput(OutputLog &log, int writesBeforeFailure, const bool *there)
        : log_(log), writesLeft_(writesBeforeFailure), there_(there)
    {
    }
    void write(std::span<const std::int16_t> samples, ToneClock::time_point) override
    {
        if (writesLeft_ == 0 || (there_ && !*there_))
            throw SoundError("Connection terminated");
        if (writesLeft_ > 0)
            --writesLeft_;
        log_.samples.insert(log_.samples.end(), samples.begin(), samples.end());
        log_.largestWrite = std::max(log_.largestWrite, samples.size());
    }
    void drain(ToneClock::time_point) override { ++log_.drains; }

private:
    OutputLog &log_;
    int writesLeft_;
    const bool *there_;
};

PcmBackend fakeBackend(const std::string &name, OutputLog &log, FakeBehaviour behaviour)
{
    return {name, [&log, behaviour](ToneClock::time_point) -> std::unique_ptr<PcmOutput> {
                ++log.opens;
                if (!behaviour.opens || (behaviour.there && !*behaviour.there))
                    throw SoundError("Connection refused");
                return std::make_unique<FakeOutput>(log, behaviour.writesBeforeFailure,
                                                    behaviour.there);
            }};
}

int lineCount(const std::string &text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::chrono::milliseconds timeOf(const std::function<void()> &action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}
} // namespace

// Three 50 ms tones through two fake outputs, "pulse" tried before "alsa".
struct ChoiceCase {
    const char *name;
    FakeBehaviour pulse, alsa;
    int pulseOpens, alsaOpens;
    int tonesDrained;    // tones that went to an output to their end
    std::size_t sounded; // samples the outputs took, both together, from the start of the tones
    int messageLines;
    bool waitedOut; // some of the tones went silent and took their time all the same
};

void PrintTo(const ChoiceCase &c, std::ostream *out)
{
    *out << c.name;
}

class ToneOutputChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ToneOutputChoice, EachOutputIsOpenedAtMostOnceAndTheTonesKeepTheirLength)
{
    const ChoiceCase &c = GetParam();
    OutputLog pulse, alsa;
    std::ostringstream messages;
    FallbackToneDevice device(
        {fakeBackend("pulse", pulse, c.pulse), fakeBackend("alsa", alsa, c.alsa)}, messages);
    const auto elapsed = timeOf([&] {
        for (int i = 0; i < 3; ++i)
            device.play(500, 50);
    });

    EXPECT_EQ(pulse.opens, c.pulseOpens);
    EXPECT_EQ(alsa.opens, c.alsaOpens);
    EXPECT_EQ(pulse.drains + alsa.drains, c.tonesDrained);
    // Nothing is lost, doubled or restarted when the tones change output.
    auto heard = pulse.samples;
    heard.insert(heard.end(), alsa.samples.begin(), alsa.samples.end());
    std::vector<std::int16_t> played;
    for (int i = 0; i < 3; ++i) {
        const auto tone = renderTone(500, 50);
        played.insert(played.end(), tone.begin(), tone.end());
    }
    played.resize(c.sounded);
    EXPECT_EQ(heard, played);
    EXPECT_EQ(lineCount(messages.str()), c.messageLines) << messages.str();
    if (c.messageLines > 0) {
        EXPECT_NE(messages.str().find("Connection"), std::string::npos) << "the reason is missing";
    }
    if (c.waitedOut) {
        EXPECT_GE(elapsed.count(), 150);
    }
}

constexpr FakeBehaviour outputWorks{};
constexpr FakeBehaviour outputAbsent{.opens = false};
constexpr FakeBehaviour failsOnSecondWrite{.writesBeforeFailure = 1};
const auto threeTones = static_cast<std::size_t>(3 * toneSampleCount(50));

INSTANTIATE_TEST_SUITE_P(
    Outputs, ToneOutputChoice,
    testing::Values(
        ChoiceCase{"FirstKeptOpen", outputWorks, outputWorks, 1, 0, 3, threeTones, 0, false},
        ChoiceCase{"FirstAbsent", outputAbsent, outputWorks, 1, 1, 3, threeTones, 1, false},
        ChoiceCase{"FirstFailsWhileWriting", failsOnSecondWrite, outputWorks, 1, 1, 3, threeTones,
                   1, false},
        ChoiceCase{"LastFailsWhileWriting", failsOnSecondWrite, outputAbsent, 1, 1, 0,
                   toneBlockSamples, 2, true},
        ChoiceCase{"NoneThere", outputAbsent, outputAbsent, 1, 1, 0, 0, 2, true}),
    [](const testing::TestParamInfo<ChoiceCase> &info) { return std::string(info.param.name); });

TEST(ToneDevice, ALongToneIsWrittenInSmallBlocks)
{
    OutputLog pulse;
    std::ostringstream messages;
    FallbackToneDevice device({fakeBackend("pulse", pulse, {})}, messages);
    device.play(500, 60'000);

    EXPECT_EQ(pulse.samples.size(), static_cast<std::size_t>(toneSampleCount(60'000)));
    EXPECT_LE(pulse.largestWrite, static_cast<std::size_t>(toneSampleRate / 10));
}

TEST(ToneDevice, SillyInputsSoundNothingAndReturnAtOnce)
{
    OutputLog pulse;
    std::ostringstream messages;
    FallbackToneDevice device({fakeBackend("pulse", pulse, {})}, messages);
    const auto elapsed = timeOf([&] {
        device.play(0, 100);
        device.play(30'000, 100);
        device.play(500, -100);
    });

    EXPECT_TRUE(pulse.samples.empty());
    EXPECT_LT(elapsed.count(), 100);
}

// A sound server that goes away (not there at the first series, or gone in the middle of one)
// and comes back: it is not asked again before the pause is over, and the first series after the
// pause sounds through it again.
TEST(ToneDevice, AnOutputThatCameBackSoundsAfterThePause)
{
    const struct {
        const char *name;
        bool thereAtFirst;
        bool goneMidway;
    } cases[] = {{"not there at first", false, false},
                 {"gone in the middle of a series", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OutputLog pulse;
        bool there = c.thereAtFirst;
        std::ostringstream messages;
        constexpr auto pause = std::chrono::milliseconds(300);
        FallbackToneDevice device({fakeBackend("pulse", pulse, {.there = &there})}, messages,
                                  pause);
        const auto series = [&](bool goneAfterTwoBeeps) {
            for (int beep = 0; beep < 4; ++beep) {
                if (goneAfterTwoBeeps && beep == 2)
                    there = false;
                device.play(500, 20);
            }
        };
        series(c.goneMidway);
        const int opensWhileGone = pulse.opens;
        EXPECT_EQ(opensWhileGone, 1);
        there = true;
        series(false); // within the pause: not asked
        EXPECT_EQ(pulse.opens, opensWhileGone);
        const std::size_t heardBefore = pulse.samples.size();
        std::this_thread::sleep_for(pause);
        series(false);
        EXPECT_EQ(pulse.opens, opensWhileGone + 1);
        EXPECT_EQ(pulse.samples.size() - heardBefore, 4 * std::size_t(toneSampleCount(20)));
        EXPECT_EQ(lineCount(messages.str()), 1) << messages.str();
    }
}

// ---- The PulseAudio client against sound servers in trouble ----

namespace {
// A sound server that is in trouble, on a socket of its own that the client is pointed at: it
// lets connections wait unaccepted, or takes them and reads what comes without ever answering.
class FakeSoundServer {
public:
    enum class Trouble { NeverAccepts, NeverAnswers };

    FakeSoundServer(const std::string &socketPath, Trouble trouble)
        : path_(socketPath), listener_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        ::unlink(path_.c_str());
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0)
            ADD_FAILURE() << "cannot listen on " << path_;
        if (trouble == Trouble::NeverAnswers)
            thread_ = std::thread([this] { takeAndIgnore(); });
    }
    ~FakeSoundServer() // the server goes away
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
        ::unlink(path_.c_str());
    }
    FakeSoundServer(const FakeSoundServer &) = delete;
    FakeSoundServer &operator=(const FakeSoundServer &) = delete;

    int connections() const { return connections_; }

private:
    void takeAndIgnore()
    {
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        while (!stop_) {
            if (::poll(fds.data(), fds.size(), 10) <= 0)
                continue;
            for (std::size_t i = 1; i < fds.size(); ++i) {
                char bytes[4096];
                if (fds[i].revents != 0 && ::read(fds[i].fd, bytes, sizeof bytes) <= 0)
                    fds[i].events = 0; // the client left; its socket stays until the end
            }
            if (fds[0].revents & POLLIN) {
                fds.push_back({::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC), POLLIN, 0});
                ++connections_;
            }
        }
        for (std::size_t i = 1; i < fds.size(); ++i)
            ::close(fds[i].fd);
    }

    std::string path_;
    int listener_;
    std::atomic<bool> stop_ = false;
    std::atomic<int> connections_ = 0;
    std::thread thread_;
};

// The client is pointed at a socket in a folder of the test's own.
class TroubledSoundServer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(::mkdtemp(folder_.data()), nullptr);
        socketPath = folder_ + "/native";
        ::setenv("PULSE_SERVER", ("unix:" + socketPath).c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("PULSE_SERVER");
        ::rmdir(folder_.c_str());
    }

    // The milliseconds that each of `count` series of four 100 ms beeps held the caller.
    std::vector<long> seriesTimes(ToneDevice &device, int count)
    {
        std::vector<long> times;
        for (int i = 0; i < count; ++i)
            times.push_back(timeOf([&] {
                                for (int frequencyHz : {500, 600, 700, 800})
                                    device.play(frequencyHz, 100);
                            }).count());
        return times;
    }

    static long median(std::vector<long> times)
    {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

    std::string folder_ = "/tmp/pokladna-sound-XXXXXX";
    std::string socketPath;
    std::ostringstream messages;
};
} // namespace

// A series holds the window for its 400 ms and at most the overrun budget more, whatever the
// server does; only the first series after a failure pays any of the budget.
TEST_F(TroubledSoundServer, ASeriesStaysWithinItsLengthAndTheBudget)
{
    const struct {
        const char *name;
        std::optional<FakeSoundServer::Trouble> trouble;
    } cases[] = {{"no server", std::nullopt},
                 {"never accepts", FakeSoundServer::Trouble::NeverAccepts},
                 {"never answers", FakeSoundServer::Trouble::NeverAnswers}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FakeSoundServer> server;
        if (c.trouble)
            server.emplace(socketPath, *c.trouble);
        FallbackToneDevice device({{"PulseAudio", openPulseOutput}}, messages);
        const std::vector<long> times = seriesTimes(device, 5);
        std::printf("%s: series of four 100 ms beeps, median %ld ms, first %ld ms\n", c.name,
                    median(times), times.front());
        const long budget = std::chrono::milliseconds(toneOverrunBudget).count();
        EXPECT_LE(times.front(), 400 + budget + 50);
        for (long time : times) {
            EXPECT_GE(time, 395);
        }
        EXPECT_LE(median(times), 450);
    }
}

// The server goes away and comes back: after the pause the client connects again (and the
// server that came back is asked, once, within the budget).
TEST_F(TroubledSoundServer, AServerThatCameBackIsAskedAgainAfterThePause)
{
    constexpr auto pause = std::chrono::milliseconds(1500); // longer than two series
    FallbackToneDevice device({{"PulseAudio", openPulseOutput}}, messages, pause);
    seriesTimes(device, 1); // no server: silence
    FakeSoundServer server(socketPath, FakeSoundServer::Trouble::NeverAnswers);
    seriesTimes(device, 1);
    EXPECT_EQ(server.connections(), 0); // within the pause
    std::this_thread::sleep_for(pause);
    const std::vector<long> times = seriesTimes(device, 1);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_LE(times.front(), 400 + std::chrono::milliseconds(toneOverrunBudget).count() + 50);
}

// The system's device with a server that never answers: besides its own client, ALSA's default
// device may be routed to the same server by a plugin (a desktop's usual set-up), whose open waits
// 30 s for an answer. Neither holds a series beyond its length and the budget.
TEST_F(TroubledSoundServer, TheSystemDeviceStaysWithinTheBudgetWhenTheServerNeverAnswers)
{
    FakeSoundServer server(socketPath, FakeSoundServer::Trouble::NeverAnswers);
    auto device = openSystemToneDevice();
    const std::vector<long> times = seriesTimes(*device, 3);
    EXPECT_LE(times.front(), 400 + 2 * std::chrono::milliseconds(toneOverrunBudget).count() + 50);
    EXPECT_LE(median(times), 450);
}

namespace {
// An opener that blocks as a device asking a server that never answers does, until released.
class BlockingOpener {
public:
    std::unique_ptr<PcmOutput> open()
    {
        ++calls;
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return released; });
        return std::make_unique<FakeOutput>(log_, -1, nullptr);
    }
    void release()
    {
        const std::lock_guard lock(mutex_);
        released = true;
        released_.notify_all();
    }

    std::atomic<int> calls = 0;

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool released = false;
    OutputLog log_;
};
} // namespace

// An open that blocks gives up at the deadline; while it is still blocked, a new open is refused
// at once without a second call; once it has returned, the next open takes its output.
TEST(OpenOffThread, AnOpenThatBlocksEndsAtTheDeadlineAndIsTakenWhenItReturns)
{
    const auto opener = std::make_shared<BlockingOpener>();
    OpenOffThread open([opener] { return opener->open(); });

    const auto first = ToneClock::now();
    EXPECT_THROW(open(first + std::chrono::milliseconds(50)), SoundError);
    EXPECT_LT(ToneClock::now() - first, std::chrono::milliseconds(500));

    const auto second = ToneClock::now();
    EXPECT_THROW(open(second + std::chrono::milliseconds(50)), SoundError);
    EXPECT_EQ(opener->calls, 1);

    opener->release();
    EXPECT_NE(open(ToneClock::now() + std::chrono::seconds(5)), nullptr);
    EXPECT_EQ(opener->calls, 1);
}
