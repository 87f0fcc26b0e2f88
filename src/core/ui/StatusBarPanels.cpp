#include "StatusBarPanels.h"

#include "platform/util/Clock.h"

#include <QLabel>
#include <QStatusBar>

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
    const QList<QLabel*> all = panels();
    if (position >= 1 && position <= all.size())
        all[position - 1]->setFixedWidth(std::max(0, width));
}

void addStatusPanels(QStatusBar* bar) {
    if (!bar)
        return;
    for (const char* key : {"VERSION", "SERVER", "BASEDEDATOS", "USUARIO", "CAJA", "", "MENSAJE"}) {
        auto* l = new QLabel(bar);
        l->setObjectName(QLatin1String(key));
        l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        if (!*key)
            l->setText(Clock::instance().now().date().toString(QStringLiteral("dd/MM/yyyy")));
        bar->addWidget(l);
    }
}

void ActualizaBarraEstado(QStatusBar* bar, const QString& msg) {
    StatusBarPanels panels(bar);
    ActualizaBarraEstado(panels, msg);
}
