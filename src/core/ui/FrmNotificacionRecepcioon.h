#pragma once

#include "core/NotificationWindow.h"
#include "platform/util/ProgressThrottle.h"

#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QProgressBar;
class QTimer;

/// The corner notification of file transfers: a title, an information line, a progress line and a
/// progress bar. Placed, shown and closed with MostrarNotificacion; used through its default instance
/// (DefaultForm<FrmNotificacionRecepcioon>).
class FrmNotificacionRecepcioon : public QWidget {
    Q_OBJECT
public:
    explicit FrmNotificacionRecepcioon(QWidget* parent = nullptr);

    QLabel* LblTitulo;
    QLabel* LblInfo;
    QLabel* LblProgreso;
    QProgressBar* pb;
};

/// Adapts the default FrmNotificacionRecepcioon to the transfer code's notification. The bar and its progress
/// line (set at the start and the end of every file, and while one travels) are shown at most once every
/// `interval`: the latest state, always, once the interval is over or as the notification is shown. Each
/// change of the bar repainted it at once, twice for every small file of a job, faster than the screen shows.
class FrmNotificacionRecepcioonWindow : public NotificationWindow {
public:
    explicit FrmNotificacionRecepcioonWindow(std::chrono::milliseconds interval = ProgressThrottle::DefaultInterval);
    ~FrmNotificacionRecepcioonWindow() override;
    FrmNotificacionRecepcioonWindow(const FrmNotificacionRecepcioonWindow&) = delete;
    FrmNotificacionRecepcioonWindow& operator=(const FrmNotificacionRecepcioonWindow&) = delete;

    void setCaption(const QString& text) override;
    void setTitle(const QString& text) override;
    void setInfo(const QString& text) override;
    void setProgress(const QString& text) override;
    void setRange(int minimum, int maximum) override;
    void setValue(int value) override;
    void showNotification(long cerrar, int opacidad, int step, int ancho, int alto) override;
    std::chrono::milliseconds showingInterval() const override { return m_interval; }

private:
    /// Shows the progress at the next pass of events when its interval is over, else once it is.
    void progressChanged();
    /// Puts the latest range, value and progress line on the window.
    void showProgress();

    const std::chrono::milliseconds m_interval;
    ProgressThrottle m_progressShown;
    std::unique_ptr<QTimer> m_later; ///< shows what waits once the interval is over
    std::optional<std::pair<int, int>> m_range;
    std::optional<int> m_value;
    std::optional<QString> m_progress;
};
