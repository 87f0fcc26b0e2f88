#pragma once

#include <functional>
#include <memory>

/// The interactive FTP window (frmMainFTP) as the job runner uses it: an empty job shows it, and every
/// other job closes it when it ends. The real window lives in a ui library; until one is installed the
/// window is a silent one.
class FtpWindow {
public:
    virtual ~FtpWindow() = default;
    /// Shows the window without waiting for it.
    virtual void mostrar() = 0;
    /// Closes (unloads) the window when it is loaded.
    virtual void cerrar() = 0;

    /// The process-wide window, created on first use through the installed factory.
    static FtpWindow& instance();
    /// Installs the factory of the real window (tests may install one of their own). Drops the current one.
    static void setFactory(std::function<std::unique_ptr<FtpWindow>()> factory);
};
