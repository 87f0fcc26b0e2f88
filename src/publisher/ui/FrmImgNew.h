#pragma once

#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

class PictureBox;
class QLabel;

/// A small window that shows one picture file fitted into it: scaled down to fit, never enlarged, its
/// proportions kept, centred. The caller puts the file's path into `pImagen` and shows the window; the
/// first showing loads the picture (Form_Load), and every resize draws it again to the new size.
///
/// Sizes follow the original's units: the window and the picture box in twips, a picture of n pixels
/// being n * 15 twips. A picture that cannot be read goes to the program's error box (routine "Load"):
/// Retry reads it again, Ignore goes on without a picture, any other answer ends the load.
class FrmImgNew : public QWidget {
    Q_OBJECT
public:
    explicit FrmImgNew(QWidget* parent = nullptr);

    /// The picture file: absolute, or relative to the program folder.
    QString pImagen;

    /// Draws the picture into the picture box, fitted and centred; nothing for an empty picture.
    void Escalar_Imagen(const QPixmap& Img1, PictureBox* Destino);
    /// Where a picture of that size (twips) is drawn in a box of that size (twips).
    static QRectF placement(QSizeF picture, QSizeF box);

    /// The form's load: caption, picture, drawing. Runs by itself on the first showing.
    void Form_Load();
    /// Whether the load has run.
    bool loaded() const { return m_loaded; }
    /// The window's size in twips (it grows by 10 twips each way on every activation).
    QSizeF sizeTwips() const { return m_sizeTwips; }
    /// The rectangle the picture was last drawn in (pixels of Picture1); empty when none was drawn.
    QRectF drawnRect() const { return m_drawn; }

    PictureBox* Picture1;
    /// Holds the loaded picture; never shown.
    QLabel* Image1;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Form_Activate();
    void Form_Resize();
    static void CalcularProporcion(float& w, float& h, float maxW, float maxH);
    void resizeTwips(QSizeF twips);

    bool m_loaded = false;
    QSizeF m_sizeTwips;
    QRectF m_drawn;
};
