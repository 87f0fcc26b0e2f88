#pragma once

#include "core/ActualizaBarraEstado.h"

#include <QList>

class QLabel;
class QStatusBar;

/// A QStatusBar's label panels as ActualizaBarraEstado's panels: a panel's key is its label's
/// objectName, its position the label's place among the bar's labels. A width given to a panel is its share
/// of the bar: panels follow the bar's width in those proportions, each at least as wide as its text.
class StatusBarPanels : public StatusPanels {
public:
    explicit StatusBarPanels(QStatusBar* bar);
    int width() const override;
    int count() const override;
    bool has(const QString& key) const override;
    QString text(const QString& key) const override;
    void setText(const QString& key, const QString& text) override;
    void setToolTip(const QString& key, const QString& text) override;
    void setWidth(int position, int width) override;

private:
    QLabel* panel(const QString& key) const;
    QList<QLabel*> panels() const;
    QStatusBar* m_bar;
};

/// Adds the main window's seven panels to a status bar: "VERSION", "SERVER", "BASEDEDATOS", "USUARIO",
/// "CAJA", the date (today's, without key) and "MENSAJE". The server's panel shortens its text with "…" when
/// the bar is narrow; its tooltip holds it whole.
void addStatusPanels(QStatusBar* bar);
/// ActualizaBarraEstado on a status bar.
void ActualizaBarraEstado(QStatusBar* bar, const QString& msg);
