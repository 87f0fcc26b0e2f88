#pragma once

#include "core/BusyBannerWindow.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;
class QTimer;

/// The busy banner's window: borderless, semi-transparent, owned by the window whose work it shows (a tool
/// window kept above its owner) and centred over it, following it when it moves; centred on the screen when
/// no window is shown yet (the start-up). It has three text lines
/// (LblCtrol_0 to LblCtrol_2), an animation (Image1, frames of ImageList1 moved on by Timer1) and the
/// cancel button CmdDisplayCancelar: pressed, it asks the work to stop (WorkGuard::requestStop) and its caption
/// turns into "Abortado".
class Lbf_CtrlDisplay : public QWidget {
    Q_OBJECT
public:
    explicit Lbf_CtrlDisplay(QWidget* parent = nullptr);

    std::array<QLabel*, 3> LblCtrol;
    QLabel* Image1;
    QPushButton* CmdDisplayCancelar;
    QTimer* Timer1;
    /// The animation frames, images 1 to 12 at indexes 0 to 11.
    std::array<QPixmap, 12> ImageList1;
    /// Painted on the screen since it was last shown.
    bool painted() const { return m_painted; }

    /// Centres the banner over its owner (on the screen without one), wholly on the screen.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void Timer1_Timer();
    void CmdDisplayCancelar_Click();
    int m_frame = 0; ///< the animation frame counter
    bool m_painted = false;
};

/// Adapts Lbf_CtrlDisplay to the busy banner.
class Lbf_CtrlDisplayWindow : public BusyBannerWindow {
public:
    Lbf_CtrlDisplayWindow();
    ~Lbf_CtrlDisplayWindow() override;
    void setTitle(const QString& titulo) override;
    void setLine(int index, const QString& text) override;
    void setCancelVisible(bool visible) override;
    void showStopRequested() override;
    void startAnimation() override;
    void stopAnimation() override;
    void showWindow() override;
    void hideWindow() override;
    bool windowShown() const override;
    void refreshWindow() override;
    bool drawn() const override;
    void setAlwaysOnTop(bool on) override;
    void unloadWindow() override;

    Lbf_CtrlDisplay* form() const { return m_form; } ///< null once unloaded

private:
    QPointer<Lbf_CtrlDisplay> m_form;
};

/// Makes Lbf_CtrlDisplay the window of the busy banner.
void installBusyBanner();
