#pragma once

#include <functional>
#include <utility>

namespace verdanta {

// A part of the window built the first time something reaches for it, so that a page the
// person never opens costs nothing at start-up. Reaching through it (->, or as a pointer)
// builds it; ifBuilt() looks without building.
template <typename T>
class OnDemand
{
public:
    // `prepare` runs once the object is in place, so that what it calls may reach it again.
    explicit OnDemand(std::function<T *()> build, std::function<void(T &)> prepare = {})
        : m_build(std::move(build)), m_prepare(std::move(prepare))
    {
    }
    OnDemand(const OnDemand &) = delete;
    OnDemand &operator=(const OnDemand &) = delete;

    T *get() const
    {
        if (!m_object) {
            m_object = m_build();
            if (m_prepare)
                m_prepare(*m_object);
        }
        return m_object;
    }
    T *operator->() const { return get(); }
    operator T *() const { return get(); }
    T *ifBuilt() const { return m_object; }

private:
    std::function<T *()> m_build;
    std::function<void(T &)> m_prepare;
    // Building is no change of the owner's state as its users see it.
    mutable T *m_object = nullptr;
};

} // namespace verdanta
