/*
 * Supplies the fallback reconnect window for runs without widgets. seam() holds one process-wide
 * Seam whose default factory makes a SilentReconnectWindow. That window keeps only the two request
 * flags, and its message, progress, button and show or unload calls do nothing. The flags start
 * false and change only through their setters.
 */
#include "ReconnectWindow.h"

#include <QString>

namespace {
class SilentReconnectWindow : public ReconnectWindow {
public:
    bool closeRequested() const override { return m_closeRequested; }
    void setCloseRequested(bool on) override { m_closeRequested = on; }
    bool retryRequested() const override { return m_retryRequested; }
    void setRetryRequested(bool on) override { m_retryRequested = on; }
    void setMessage(const QString&) override {}
    void setProgress(int) override {}
    void setRetryEnabled(bool) override {}
    void showWindow() override {}
    void unloadWindow() override {}

private:
    bool m_closeRequested = false;
    bool m_retryRequested = false;
};
} // namespace

Seam<ReconnectWindow>& ReconnectWindow::seam() {
    static Seam<ReconnectWindow> seam([] { return std::make_unique<SilentReconnectWindow>(); });
    return seam;
}
