#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A test double of the shop's owner saving a data file in place, as many editors and spreadsheet
// programs do: the file is truncated, then written anew in pieces with a pause after each, and
// the next save follows after a pause of its own. The versions are saved in turn.
//
// A save may also stall once inside a line of a text, as an editor held up by a busy disk or share
// does: each save stalls in the middle of the next of one record's four lines.
class InPlaceSaver {
public:
    struct Pace {
        std::size_t pieceBytes = 64 << 10;
        std::chrono::microseconds afterPiece{1000};
        std::chrono::microseconds afterSave{150'000};
        std::optional<std::size_t> stallInRecord{}; // counted from 0
        std::chrono::microseconds stall{0};
    };

    InPlaceSaver(std::string path, std::vector<std::string> versions, Pace pace)
        : path_(std::move(path)), versions_(std::move(versions)), pace_(pace),
          thread_([this] { run(); })
    {
    }
    ~InPlaceSaver()
    {
        stop_ = true;
        thread_.join();
    }
    InPlaceSaver(const InPlaceSaver &) = delete;
    InPlaceSaver &operator=(const InPlaceSaver &) = delete;

    int saves() const { return saves_; }

private:
    void run()
    {
        for (std::size_t next = 0; !stop_; next = (next + 1) % versions_.size()) {
            save(versions_[next], stallPlace(versions_[next]));
            for (auto left = pace_.afterSave; left.count() > 0 && !stop_; left -= tick)
                std::this_thread::sleep_for(std::min(left, tick));
        }
    }

    // Where this save stalls: in the middle of the text of the record's next line.
    std::size_t stallPlace(const std::string &bytes) const
    {
        if (!pace_.stallInRecord)
            return std::string::npos;
        const std::size_t line = *pace_.stallInRecord * 4 + std::size_t(saves_) % 4;
        std::size_t start = 0;
        for (std::size_t i = 0; i < line; ++i)
            start = bytes.find('\n', start) + 1;
        const std::size_t end = bytes.find_first_of("\r\n", start);
        return start + (end - start + 1) / 2;
    }

    void save(const std::string &bytes, std::size_t stallAt)
    {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        for (std::size_t done = 0; done < bytes.size() && !stop_;) {
            std::size_t piece = std::min(pace_.pieceBytes, bytes.size() - done);
            if (done < stallAt && done + piece > stallAt)
                piece = stallAt - done;
            const ssize_t written = ::write(fd, bytes.data() + done, piece);
            if (written <= 0)
                break;
            done += std::size_t(written);
            std::this_thread::sleep_for(done == stallAt ? pace_.stall : pace_.afterPiece);
        }
        ::close(fd);
        ++saves_;
    }

    static constexpr std::chrono::microseconds tick{10'000};

    const std::string path_;
    const std::vector<std::string> versions_;
    const Pace pace_;
    std::atomic<bool> stop_ = false;
    std::atomic<int> saves_ = 0;
    std::thread thread_;
};

// A save that never ends: the file is truncated and then grows by a small piece every few
// milliseconds, as a copy over a stalled share does.
class EndlessSaver {
public:
    // Returns once the file has been truncated and its first piece written.
    EndlessSaver(const std::string &path, std::string piece)
        : fd_(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0644)),
          piece_(std::move(piece))
    {
        writePiece();
        thread_ = std::thread([this] { run(); });
    }
    ~EndlessSaver()
    {
        stop_ = true;
        thread_.join();
    }
    EndlessSaver(const EndlessSaver &) = delete;
    EndlessSaver &operator=(const EndlessSaver &) = delete;

private:
    bool writePiece() { return ::write(fd_, piece_.data(), piece_.size()) > 0; }

    void run()
    {
        do
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        while (!stop_ && writePiece());
        ::close(fd_);
    }

    const int fd_;
    const std::string piece_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};
