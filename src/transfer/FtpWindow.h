#pragma once

#include "platform/util/Seam.h"

#include <functional>
#include <memory>

/// The interactive FTP window (frmMainFTP) as the job runner uses it: an empty job shows it, and every
/// other job closes it when it ends. The real window lives in a ui library; until one is installed the
/// window is a silent one.
class FtpWindow {
public:
    virtual ~FtpWindow() = default;
    /// Shows the window without waiting for it.
    virtual void showWindow() = 0;
    /// Closes (unloads) the window when it is loaded.
    virtual void closeWindow() = 0;

    /// The process-wide window, created on first use through the installed factory.
    static FtpWindow& instance() { return seam().get(); }
    static Seam<FtpWindow>& seam();
};
