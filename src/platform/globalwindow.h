#pragma once

#include <stdexcept>
#include <string>

// The one window of its kind that the other windows reach by a global name (Form1, Form2). The
// window sets the name at the end of its construction and clears it when it goes, so the name
// stands for a window exactly while one lives. Used while none lives, it fails with an error that
// names it, which the handler's guard reports, instead of following a null pointer; a second
// window of the kind is refused, since the name can reach only one.
template <class Window>
class GlobalWindow {
public:
    explicit constexpr GlobalWindow(const char *name) : name_(name) {}
    GlobalWindow(const GlobalWindow &) = delete;
    GlobalWindow &operator=(const GlobalWindow &) = delete;

    Window *operator->() const { return &living(); }
    Window &operator*() const { return living(); }
    // The window, or nullptr while none lives: for code that has a sensible way on without it.
    operator Window *() const { return window_; }

    void set(Window *window)
    {
        if (window_)
            throw std::logic_error(std::string(name_) +
                                   " exists already, and a second window of its kind is refused");
        window_ = window;
    }

    void clear(const Window *window)
    {
        if (window_ == window)
            window_ = nullptr;
    }

private:
    Window &living() const
    {
        if (!window_)
            throw std::logic_error(std::string(name_) + " is used while no such window exists");
        return *window_;
    }

    const char *name_;
    Window *window_ = nullptr;
};
