#pragma once

#include "platform/util/Seam.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>

/// The busy banner as the upload run and the publication use it: the program's banner (gDisplay) behind a small
/// interface, so that tests can drive and observe a run. A cancel has one carrier, the request to stop
/// (WorkGuard::requestStop): the banner's checkpoint reports it and every wait on a server hears it, whichever
/// banner is installed and whoever asked.
class BusyBanner {
public:
    virtual ~BusyBanner() = default;
    /// Shows the banner with a title and, when `cancellable`, its cancel button.
    virtual void CartelInicio(const QString& title, bool cancellable) = 0;
    /// Writes the given lines (a line not given keeps its text), repaints and lets pending events run once
    /// (show), then says whether a stop has been asked for since the banner was opened
    /// (WorkGuard::stopRequested).
    bool CartelMostrar(const std::optional<QString>& line1 = std::nullopt,
                       const std::optional<QString>& line2 = std::nullopt,
                       const std::optional<QString>& line3 = std::nullopt);
    /// Hides the banner (close) and clears the request to stop: the next one starts without a cancel request.
    void CartelCerrar();
    /// Lets events run until the banner just shown is on the screen and drawn (bounded), so that work which
    /// then waits without letting events run does not leave it a blank area.
    virtual void waitUntilDrawn() {}
    /// The lines the banner shows while one is open; nothing when none is, or when the banner cannot say.
    virtual std::optional<std::array<QString, 3>> lines() const { return std::nullopt; }

    /// The banner the upload run shows: the program's own (gDisplay) unless another is installed.
    static Seam<BusyBanner>& seam();

protected:
    /// Writes the given lines, repaints and lets pending events run once.
    virtual void show(const std::optional<QString>& line1, const std::optional<QString>& line2,
                      const std::optional<QString>& line3) = 0;
    /// Hides the banner.
    virtual void close() = 0;
};

/// The banner the upload run shows (the seam's).
inline BusyBanner& uploadBanner() {
    return BusyBanner::seam().get();
}

/// Closes a banner on every way out of the work that opened it.
class BannerScope {
public:
    explicit BannerScope(BusyBanner& banner) : m_banner(banner) {}
    ~BannerScope() {
        try {
            m_banner.CartelCerrar();
        } catch (...) {
        }
    }
    BannerScope(const BannerScope&) = delete;
    BannerScope& operator=(const BannerScope&) = delete;

private:
    BusyBanner& m_banner;
};

/// Work that writes its own lines on a banner another step opened (an image job inside a step of the
/// publication) gives the step's lines back when it ends, so the banner does not name work that is over.
class BannerLinesBack {
public:
    explicit BannerLinesBack(BusyBanner& banner);
    ~BannerLinesBack();
    BannerLinesBack(const BannerLinesBack&) = delete;
    BannerLinesBack& operator=(const BannerLinesBack&) = delete;

private:
    BusyBanner& m_banner;
    std::optional<std::array<QString, 3>> m_lines;
    int m_exceptions;
};
