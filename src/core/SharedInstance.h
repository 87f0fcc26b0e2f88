#pragma once

#include <functional>
#include <memory>

/// One process-wide object behind an interface W: created on first use by the installed factory, or as
/// a Silent one when none is installed (or it gives nothing); kept until the factory changes.
template <class W, class Silent> struct SharedInstance {
    static W& instance() {
        auto& w = current();
        if (!w && factory())
            w = factory()();
        if (!w)
            w = std::make_unique<Silent>();
        return *w;
    }
    static void setFactory(std::function<std::unique_ptr<W>()> f) {
        factory() = std::move(f);
        current().reset();
    }

private:
    static std::function<std::unique_ptr<W>()>& factory() {
        static std::function<std::unique_ptr<W>()> f;
        return f;
    }
    static std::unique_ptr<W>& current() {
        static std::unique_ptr<W> w;
        return w;
    }
};
