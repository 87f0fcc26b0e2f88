#pragma once

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

/// The program's process-wide state that tests replace and must put back: every Seam enters itself here, and
/// so does other state of the session (the session variables) through a snapshot function.
namespace processstate {
/// Puts a piece of state back as it was when its snapshot was taken.
using Restore = std::function<void()>;
/// Takes a snapshot of one piece of state.
using Snapshot = std::function<Restore()>;

/// Enters a piece of state; its snapshot is taken once now, to put it back to how it started.
void add(Snapshot snapshot);
/// A snapshot of every piece of state entered so far. Restoring it puts each back, and state entered after the
/// snapshot back to how it started.
Restore snapshot();

/// Enters plain variables of the session: a snapshot keeps their values, restoring writes them back. Returns
/// true, so that the file that defines them can enter them in a static initialiser.
template <class... T> bool addVariables(T&... variables) {
    add([&variables...]() -> Restore {
        return [&variables..., saved = std::make_tuple(variables...)] { std::tie(variables...) = saved; };
    });
    return true;
}
} // namespace processstate

/// One process-wide replaceable object (a seam: the clock, the prompter, a window the logic drives). The
/// program installs the real object at start-up; until then, and in a run without widgets, the fallback
/// serves, a silent or default one. Tests put their own in for a scope with SeamOverride. Objects are used
/// on the program's one thread.
template <class T> class Seam {
public:
    using Factory = std::function<std::unique_ptr<T>()>;

    /// `fallback` makes the object that serves while nothing else is installed.
    explicit Seam(Factory fallback) : m_fallback(std::move(fallback)) {
        processstate::add([this] { return snapshot(); });
    }
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

    /// The installed object; made on first use by the factory, else by the fallback.
    T& get() {
        if (!m_current && m_factory)
            m_current = m_factory();
        if (!m_current)
            m_current = m_fallback();
        return *m_current;
    }
    /// A new object from the factory (or the fallback) that the caller owns, for seams whose objects are made
    /// per use (a window each owner keeps).
    std::unique_ptr<T> make() const {
        std::unique_ptr<T> made = m_factory ? m_factory() : nullptr;
        return made ? std::move(made) : m_fallback();
    }
    /// Installs the object; nullptr goes back to the factory's (or the fallback's) from the next use on.
    void install(std::unique_ptr<T> object) { m_current = std::move(object); }
    /// Objects are made on first use by `factory` (windows need the application object first); the current one
    /// is dropped. An empty factory goes back to the fallback.
    void setFactory(Factory factory) {
        m_factory = std::move(factory);
        m_current.reset();
    }

private:
    template <class> friend class SeamOverride;

    processstate::Restore snapshot() {
        return [this, factory = m_factory, current = m_current]() mutable {
            m_factory = std::move(factory);
            m_current = std::move(current);
        };
    }

    Factory m_fallback;
    Factory m_factory;
    std::shared_ptr<T> m_current; // shared with snapshots, which put it back
};

/// Puts an object (or a factory, or for a value seam a value) into a seam for its own life, and the seam's
/// previous state back at its end.
template <class T> class [[nodiscard]] SeamOverride {
public:
    SeamOverride(Seam<T>& seam, std::unique_ptr<std::type_identity_t<T>> object)
        : m_seam(seam), m_restore(seam.snapshot()) {
        seam.install(std::move(object));
    }
    SeamOverride(Seam<T>& seam, typename Seam<T>::Factory factory) : m_seam(seam), m_restore(seam.snapshot()) {
        seam.setFactory(std::move(factory));
    }
    /// For a seam that holds a value (the run mode, the terminate hook).
    SeamOverride(Seam<T>& seam, std::type_identity_t<T> value) requires std::is_copy_constructible_v<T>
        : SeamOverride(seam, std::make_unique<T>(std::move(value))) {}
    ~SeamOverride() { m_restore(); }
    SeamOverride(const SeamOverride&) = delete;
    SeamOverride& operator=(const SeamOverride&) = delete;

private:
    Seam<T>& m_seam;
    processstate::Restore m_restore;
};
