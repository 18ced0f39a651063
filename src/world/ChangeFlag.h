#pragma once

#include <functional>
#include <utility>

// The world's modified flag. Whoever watches the world (the recovery copy) hears each time an
// edit sets it or a save, a load or a reset clears it, without every edit having to call them.
class ChangeFlag final {
public:
    ChangeFlag& operator=(bool value);
    operator bool() const { return m_value; }

    // Called after each assignment with the new value; empty: nobody listens.
    void setListener(std::function<void(bool)> listener) { m_listener = std::move(listener); }

private:
    bool m_value = false;
    std::function<void(bool)> m_listener;
};
