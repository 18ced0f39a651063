#pragma once

#include <functional>
#include <utility>

// One of the application's windows, made the first time something uses it rather than at
// start-up: a window the user has not asked for costs neither launch time nor memory. Used
// through `->` or as a pointer, it is made then (by the builder the shell gave it) and stays
// for the rest of the run; ifBuilt() looks without making it, for what only asks whether it
// shows. Main thread only.
template <class Window>
class BuiltOnFirstUse final {
public:
    BuiltOnFirstUse() = default;
    BuiltOnFirstUse(const BuiltOnFirstUse&) = delete;
    BuiltOnFirstUse& operator=(const BuiltOnFirstUse&) = delete;

    // How it is made, by whoever then owns it; replaces a window of the caller's.
    void setBuilder(std::function<Window*()> build)
    {
        m_window = nullptr;
        m_build = std::move(build);
    }
    // A window made elsewhere (a test's), or null for none; no builder is left.
    BuiltOnFirstUse& operator=(Window* window)
    {
        m_window = window;
        m_build = nullptr;
        return *this;
    }

    // The window, made now if it is not yet; null when there is neither it nor a builder.
    Window* get()
    {
        if (m_window == nullptr && m_build)
            m_window = std::exchange(m_build, nullptr)();
        return m_window;
    }
    Window* operator->() { return get(); }
    operator Window*() { return get(); }

    // The window if it was made; never makes it.
    Window* ifBuilt() const { return m_window; }
    // It was made and shows: one not made yet does not.
    bool isShown() const { return m_window != nullptr && m_window->isVisible(); }
    // It is there to be used: made, or to be made on first use.
    explicit operator bool() const { return m_window != nullptr || bool(m_build); }

private:
    Window* m_window = nullptr;
    std::function<Window*()> m_build;
};
