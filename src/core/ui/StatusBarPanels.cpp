#include "StatusBarPanels.h"

#include "platform/util/Clock.h"

#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <algorithm>

namespace {

/// A panel of the status bar: a sunken label as wide as its text, or, for a panel whose text may be long
/// (the server's), one that shortens its text with "…" when the bar is narrow (the tooltip keeps it whole).
class StatusPanel : public QLabel {
public:
    StatusPanel(QWidget* parent, bool shortens) : QLabel(parent), m_shortens(shortens) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setMargin(2);
    }

    QSize minimumSizeHint() const override {
        QSize size = QLabel::minimumSizeHint();
        if (m_shortens)
            size.setWidth(std::min(size.width(), frameWidth() * 2 + margin() * 2 +
                                                     fontMetrics().horizontalAdvance(QStringLiteral("Srv: …"))));
        return size;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!m_shortens) {
            QLabel::paintEvent(event);
            return;
        }
        QFrame::paintEvent(event);
        QPainter p(this);
        const QRect area = contentsRect().adjusted(margin(), 0, -margin(), 0);
        p.drawText(area, int(alignment() | Qt::AlignVCenter),
                   fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }

private:
    bool m_shortens;
};

} // namespace

StatusBarPanels::StatusBarPanels(QStatusBar* bar) : m_bar(bar) {}

QList<QLabel*> StatusBarPanels::panels() const {
    return m_bar ? m_bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : QList<QLabel*>();
}

QLabel* StatusBarPanels::panel(const QString& key) const {
    if (key.isEmpty() || !m_bar)
        return nullptr;
    return m_bar->findChild<QLabel*>(key, Qt::FindDirectChildrenOnly);
}

int StatusBarPanels::width() const {
    return m_bar ? m_bar->width() : 0;
}

int StatusBarPanels::count() const {
    return int(panels().size());
}

bool StatusBarPanels::has(const QString& key) const {
    return panel(key) != nullptr;
}

QString StatusBarPanels::text(const QString& key) const {
    QLabel* l = panel(key);
    return l ? l->text() : QString();
}

void StatusBarPanels::setText(const QString& key, const QString& text) {
    if (QLabel* l = panel(key))
        l->setText(text);
}

void StatusBarPanels::setToolTip(const QString& key, const QString& text) {
    if (QLabel* l = panel(key))
        l->setToolTip(text);
}

void StatusBarPanels::setWidth(int position, int width) {
    // The width is the panel's share of the bar: the panels follow the bar's width in these proportions,
    // none narrower than its text.
    const QList<QLabel*> all = panels();
    if (!m_bar || position < 1 || position > all.size())
        return;
    QLabel* panel = all[position - 1];
    m_bar->removeWidget(panel);
    m_bar->insertWidget(position - 1, panel, std::max(0, width));
    panel->show();
}

void addStatusPanels(QStatusBar* bar) {
    if (!bar)
        return;
    for (const char* key : {"VERSION", "SERVER", "BASEDEDATOS", "USUARIO", "CAJA", "", "MENSAJE"}) {
        auto* l = new StatusPanel(bar, QLatin1String(key) == QLatin1String("SERVER"));
        l->setObjectName(QLatin1String(key));
        if (!*key)
            l->setText(Clock::instance().now().date().toString(QStringLiteral("dd/MM/yyyy")));
        bar->addWidget(l);
    }
}

void ActualizaBarraEstado(QStatusBar* bar, const QString& msg) {
    StatusBarPanels panels(bar);
    ActualizaBarraEstado(panels, msg);
}
