#pragma once

#include <QLabel>

/// A label whose text never reaches beyond its place: a text longer than the label shows the lines that fit,
/// the last one ending in "…", and the whole text as its tooltip (unless another tooltip is set). text()
/// stays the whole text.
class FittingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    /// Whether the whole text fits the label.
    bool textFits() const;
    /// The lines the label shows, as it shows them.
    QStringList shownLines() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// The text laid out in the label's width: every line, the last one cut with "…" when more would not fit.
    QStringList lines(bool* cut) const;
};
