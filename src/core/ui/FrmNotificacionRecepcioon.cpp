#include "FrmNotificacionRecepcioon.h"

#include "AplicarEstilo.h"
#include "DefaultForm.h"
#include "WidgetNotificationTarget.h"
#include "WindowPlacement.h"
#include "platform/util/Twips.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {
QLabel* centredLabel(QWidget* parent, const char* name, const QString& text, const QRect& at) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(at);
    return l;
}

FrmNotificacionRecepcioon& form() {
    return DefaultForm<FrmNotificacionRecepcioon>::get();
}
} // namespace

FrmNotificacionRecepcioon::FrmNotificacionRecepcioon(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("FrmNotificacionRecepcioon"));
    setWindowTitle(QStringLiteral("Recepcionando..."));
    resize(twipsToPixels(6285), twipsToPixels(1830)); // no fixed size: the notification shrinks when it closes
    LblTitulo = centredLabel(this, "LblTitulo", QStringLiteral("Recepcionando información de Puntos de Venta"),
                             twipsRect(0, 0, 6255, 255));
    LblInfo = centredLabel(this, "LblInfo", QStringLiteral("..."), twipsRect(0, 360, 6255, 495));
    LblInfo->setWordWrap(true);
    LblProgreso = centredLabel(this, "LblProgreso", QStringLiteral("."), twipsRect(0, 960, 6255, 255));
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setGeometry(twipsRect(0, 1200, 6255, 615));
    pb->setRange(0, 100);
    pb->setValue(0);
    AplicarEstilo(this, true, -1);
    // Placed against the screen's corner before the window manager gives it its frame.
    keepOnScreen(this);
}

void FrmNotificacionRecepcioonWindow::setCaption(const QString& text) {
    form().setWindowTitle(text);
}

void FrmNotificacionRecepcioonWindow::setTitle(const QString& text) {
    form().LblTitulo->setText(text);
    form().LblTitulo->repaint();
}

void FrmNotificacionRecepcioonWindow::setInfo(const QString& text) {
    form().LblInfo->setText(text);
    form().LblInfo->repaint();
}

FrmNotificacionRecepcioonWindow::FrmNotificacionRecepcioonWindow(std::chrono::milliseconds interval)
    : m_interval(interval), m_progressShown(interval) {}

FrmNotificacionRecepcioonWindow::~FrmNotificacionRecepcioonWindow() = default;

void FrmNotificacionRecepcioonWindow::setProgress(const QString& text) {
    m_progress = text;
    progressChanged();
}

void FrmNotificacionRecepcioonWindow::setRange(int minimum, int maximum) {
    m_range = std::pair(minimum, maximum);
    progressChanged();
}

void FrmNotificacionRecepcioonWindow::setValue(int value) {
    m_value = value;
    progressChanged();
}

void FrmNotificacionRecepcioonWindow::progressChanged() {
    if (!m_later) {
        m_later = std::make_unique<QTimer>();
        m_later->setSingleShot(true);
        QObject::connect(m_later.get(), &QTimer::timeout, [this] {
            m_progressShown.due(true);
            showProgress();
        });
    }
    if (m_later->isActive())
        return;
    // The bar and its line are set one call after the other: what is due is shown at the next pass of events, when
    // both hold the same moment, and never the bar of one moment under the line of another.
    m_later->start(m_progressShown.due() ? std::chrono::milliseconds(0) : m_interval);
}

void FrmNotificacionRecepcioonWindow::showProgress() {
    if (m_later)
        m_later->stop();
    if (!m_range && !m_value && !m_progress)
        return;
    FrmNotificacionRecepcioon& f = form();
    // The bar paints itself at once when its value moves, and its line only at the next pass of events, a second
    // later during an upload: both are put on the window together, in one painting.
    f.setUpdatesEnabled(false);
    if (m_range)
        f.pb->setRange(m_range->first, m_range->second);
    if (m_value)
        f.pb->setValue(*m_value);
    if (m_progress)
        f.LblProgreso->setText(*m_progress);
    f.setUpdatesEnabled(true);
    f.repaint();
    m_range.reset();
    m_value.reset();
    m_progress.reset();
}

void FrmNotificacionRecepcioonWindow::showNotification(long cerrar, int opacidad, int step, int ancho, int alto) {
    if (cerrar == 0) {
        showProgress(); // shown as it is now
    } else {
        // The window goes, and the next one starts as loaded.
        if (m_later)
            m_later->stop();
        m_range.reset();
        m_value.reset();
        m_progress.reset();
    }
    MostrarNotificacion(&form(), cerrar, opacidad, step, ancho, alto);
}
