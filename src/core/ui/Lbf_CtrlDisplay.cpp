/*
 * Builds the busy banner window and adapts it to BusyBannerWindow. Lbf_CtrlDisplay lays out three
 * bold text lines, an animation whose twelve frames are drawn once in the constructor, and a
 * cancel button. load() styles it and centres it on the primary screen. An event filter on its
 * owner re-centres it whenever the owner moves or resizes. Lbf_CtrlDisplayWindow creates it owned
 * by the main window and checks its QPointer on each call, so nothing happens once the form is
 * gone. unloadWindow stops the timer, hides the form and schedules its deletion.
 */
#include "Lbf_CtrlDisplay.h"

#include "AplicarEstilo.h"
#include "platform/prompt_ui/WindowOwner.h"
#include "platform/util/Twips.h"
#include "platform/util/WorkGuard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>

namespace {

// Sets both the Window and Button roles and turns on background filling, so labels and the push
// button paint a white ground rather than leaving the parent's showing through.
void setWhiteBack(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::Button, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

/// Frame `index` (0 to 11) of the banner's animation: a ring of twelve dots whose bright head moves one
/// place per frame, with a fading tail.
QPixmap animationFrame(int index, QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    // The ring's radius is 36% of the shorter side and each dot's radius 22% of that: a 64×64
    // frame gives a radius of 23.04 and dots of about 5.07.
    const double radius = std::min(size.width(), size.height()) * 0.36;
    const double dot = radius * 0.22;
    for (int i = 0; i < 12; ++i) {
        // For frame 3, dot 3 has age 0, dot 2 age 1, and dot 4 age (3−4+12)%12 = 11, the oldest
        // and faintest, just ahead of the head.
        const int age = (index - i + 12) % 12; // 0 is the head
        // Dot 0 sits at −90°, the top; with the screen's y growing downward, later dots follow
        // clockwise.
        const double angle = (i * 30.0 - 90.0) * M_PI / 180.0;
        QColor c(0, 120, 212);
        // Alpha falls by 0.11 per step of age and reaches its floor of 0.12 at age 8; ages 9 to 11
        // stay at 0.12.
        c.setAlphaF(std::max(0.12, 1.0 - age * 0.11));
        p.setBrush(c);
        // The head is drawn a quarter larger than the other dots.
        const double r = age == 0 ? dot * 1.25 : dot;
        p.drawEllipse(centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius), r, r);
    }
    return pm;
}

} // namespace

// As a Qt::Tool window, the banner stays above the window that owns it.
Lbf_CtrlDisplay::Lbf_CtrlDisplay(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Lbf_CtrlDisplay"));
    setWindowTitle(QStringLiteral("Procesando Datos"));
    setFixedSize(twipsToPixels(7845), twipsToPixels(2790));
    setWhiteBack(this);

    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(12);
    font.setBold(true);
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("LblCtrol_%1").arg(i));
        // Lines sit 360 twips apart, at y = 120, 480 and 840.
        l->setGeometry(twipsRect(0, 120 + 360 * i, 7815, 290));
        l->setAlignment(Qt::AlignCenter);
        l->setFont(font);
        setWhiteBack(l);
        LblCtrol[i] = l;
    }
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twipsRect(3480, 1320, 1095, 975));
    Image1->setAlignment(Qt::AlignCenter);
    CmdDisplayCancelar = new QPushButton(QStringLiteral("&Cancelar "), this);
    CmdDisplayCancelar->setObjectName(QStringLiteral("CmdDisplayCancelar"));
    CmdDisplayCancelar->setGeometry(twipsRect(3120, 2400, 1695, 375));
    setWhiteBack(CmdDisplayCancelar);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // At 100 ms a frame, the twelve frames make one turn about every 1.2 seconds.
    Timer1->setInterval(100);
    // The frames need Image1's geometry, set just above, because they are drawn at its size.
    for (int i = 0; i < 12; ++i)
        ImageList1[i] = animationFrame(i, Image1->size());

    connect(Timer1, &QTimer::timeout, this, &Lbf_CtrlDisplay::Timer1_Timer);
    connect(CmdDisplayCancelar, &QPushButton::clicked, this, &Lbf_CtrlDisplay::CmdDisplayCancelar_Click);
    // The window manager does not move a window with the one it belongs to: the banner goes along itself.
    if (parent)
        parent->installEventFilter(this);
    // Must come last: it styles every child and shows the first frame, so all controls and frames
    // must already exist.
    load();
}

// When the owner is absent or hidden, the banner keeps the position it already has.
void Lbf_CtrlDisplay::place() {
    QWidget* owner = parentWidget();
    if (!owner || !owner->isVisible())
        return; // the load has centred it on the screen
    centreOver(this, owner);
}

bool Lbf_CtrlDisplay::eventFilter(QObject* watched, QEvent* event) {
    // Only the owner's moves and resizes re-place the banner; the event always passes on to the
    // base filter, so the owner still receives it.
    if (watched == parentWidget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    return QWidget::eventFilter(watched, event);
}

void Lbf_CtrlDisplay::load() {
    AplicarEstilo(this, true, -1);
    // With no primary screen, the banner keeps its position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // A screen 1920 pixels wide at x = 0 and a banner 523 pixels wide give x = (1920 − 523) /
        // 2 = 698.
        move(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
    }
    CmdDisplayCancelar->setText(QStringLiteral("&Cancelar"));
    // Resets the counter, so the next Timer1 tick shows image 1 again.
    m_frame = 0;
    Image1->setPixmap(ImageList1[0]);
    // An opacity of 200/255, about 0.78, makes the banner semi-transparent.
    setWindowOpacity(200.0 / 255.0);
}

void Lbf_CtrlDisplay::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Set on every paint and cleared on every hide, so drawn() can tell whether this showing has
    // been painted yet.
    m_painted = true;
}

void Lbf_CtrlDisplay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_painted = false;
}

void Lbf_CtrlDisplay::Timer1_Timer() {
    // The counter runs 1 to 12 and shows image m_frame−1, and the range check skips any other
    // value. After load, the first tick repeats image 1; after 12 the counter wraps, so the next
    // tick shows image 1.
    ++m_frame;
    if (m_frame >= 1 && m_frame <= int(ImageList1.size()))
        Image1->setPixmap(ImageList1[m_frame - 1]);
    if (m_frame == 12)
        m_frame = 0;
}

void Lbf_CtrlDisplay::CmdDisplayCancelar_Click() {
    if (CmdDisplayCancelar->isHidden()) // a banner without cancelling has nothing to press
        return;
    // The request ends a wait on a server at once, not at the run's next checkpoint; the caption shows it.
    WorkGuard::requestStop();
    CmdDisplayCancelar->setText(QStringLiteral("Abortado"));
}

// Owned by the window that started the work: the window manager keeps it above that window, also when the
// person clicks the window during the work, and it goes with it.
Lbf_CtrlDisplayWindow::Lbf_CtrlDisplayWindow() : m_form(new Lbf_CtrlDisplay(ownerWindow(OwnerKind::MainWindow))) {}

// Unloads only while the application object still exists, since hiding and deferred deletion go
// through it.
Lbf_CtrlDisplayWindow::~Lbf_CtrlDisplayWindow() {
    if (m_form && QCoreApplication::instance())
        unloadWindow();
}

void Lbf_CtrlDisplayWindow::setTitle(const QString& titulo) {
    if (m_form)
        m_form->setWindowTitle(titulo);
}

void Lbf_CtrlDisplayWindow::setLine(int index, const QString& text) {
    // An index outside 0 to 2 is ignored.
    if (m_form && index >= 0 && index < 3)
        m_form->LblCtrol[index]->setText(text);
}

void Lbf_CtrlDisplayWindow::setCancelVisible(bool visible) {
    if (m_form)
        m_form->CmdDisplayCancelar->setVisible(visible);
}

void Lbf_CtrlDisplayWindow::showStopRequested() {
    if (m_form)
        m_form->CmdDisplayCancelar->setText(QStringLiteral("Abortado"));
}

void Lbf_CtrlDisplayWindow::startAnimation() {
    if (m_form) {
        // The interval is set again because stopAnimation leaves it at 0.
        m_form->Timer1->setInterval(100);
        m_form->Timer1->start();
    }
}

void Lbf_CtrlDisplayWindow::stopAnimation() {
    if (m_form) {
        m_form->Timer1->setInterval(0);
        m_form->Timer1->stop();
    }
}

void Lbf_CtrlDisplayWindow::showWindow() {
    if (!m_form)
        return;
    // Placed before show, so the banner first appears already centred over its owner.
    m_form->place();
    m_form->show();
}

void Lbf_CtrlDisplayWindow::hideWindow() {
    if (m_form)
        m_form->hide();
}

bool Lbf_CtrlDisplayWindow::windowShown() const {
    return m_form && m_form->isVisible();
}

void Lbf_CtrlDisplayWindow::refreshWindow() {
    if (m_form && m_form->isVisible())
        m_form->repaint();
}

bool Lbf_CtrlDisplayWindow::drawn() const {
    // A hidden or unloaded banner has nothing to wait for and counts as drawn.
    if (!m_form || !m_form->isVisible())
        return true;
    const QWindow* handle = m_form->windowHandle();
    // Drawn means the native window is exposed and the form has painted since it was last shown.
    return handle && handle->isExposed() && m_form->painted();
}

void Lbf_CtrlDisplayWindow::setAlwaysOnTop(bool on) {
    if (!m_form)
        return;
    // The visibility is read before the flag change, which hides the window.
    const bool visible = m_form->isVisible();
    m_form->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) // changing the flags hides the window; only its stacking is to change
        m_form->show();
}

void Lbf_CtrlDisplayWindow::unloadWindow() {
    if (!m_form)
        return;
    m_form->Timer1->stop();
    m_form->hide();
    m_form->deleteLater();
    // With the pointer cleared, every later adapter call does nothing; the QPointer would also
    // clear itself if the form were deleted elsewhere.
    m_form = nullptr;
}

void installBusyBanner() {
    // Each call of the factory makes a new adapter, which builds a new banner owned by the main
    // window.
    BusyBannerWindow::seam().setFactory([] { return std::make_unique<Lbf_CtrlDisplayWindow>(); });
}
