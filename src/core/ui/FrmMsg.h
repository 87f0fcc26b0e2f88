#pragma once

#include "core/ProgressWindow.h"

#include <QWidget>

class QLabel;
class QProgressBar;

/// The plain progress window of transfers: the step, the current file and the overall progress. Used
/// through its default instance (DefaultForm<FrmMsg>).
class FrmMsg : public QWidget {
    Q_OBJECT
public:
    explicit FrmMsg(QWidget* parent = nullptr);

    QLabel* lbllinea1;
    QLabel* lblArchivo;
    QProgressBar* pbTotal;
};

/// Adapts the default FrmMsg to the transfer code's progress window.
class FrmMsgWindow : public ProgressWindow {
public:
    void setLine1(const QString& text) override;
    void setFile(const QString& text) override;
    void setTotal(int value) override;
    void showWindow() override;
    void hideWindow() override;
    void refreshWindow() override;
};
