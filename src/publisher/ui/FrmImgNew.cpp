/*
 * Shows one picture file in a window, scaled into its picture box with its proportions kept and
 * centred. The first show event runs Form_Load, which reads the file by content and asks the error
 * routine what to do when it cannot. Every resize redraws the picture onto the PictureBox surface,
 * and each window activation grows the window by 10 twips, which causes such a resize. The size is
 * kept in twips so that repeated small growths add up exactly.
 */
#include "FrmImgNew.h"

#include "core/TratamientoErrores.h"
#include "core/ui/PictureBox.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/Twips.h"
#include "publisher/Rt_ImgThumbs.h"
#include "publisher/RutaAbsoluta.h"

#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

/// The designed size of the picture box, which fills the window.
constexpr double DesignWidthTwips = 7575;
constexpr double DesignHeightTwips = 7215;
/// How much the window grows on each activation.
constexpr double GrowthTwips = 10;

} // namespace

FrmImgNew::FrmImgNew(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrmImgNew"));
    setWindowTitle(QStringLiteral("Ver imagen"));
    Picture1 = new PictureBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // These are Picture1's design sizes; Image1 starts 120 twips shorter, but Form_Resize later
    // gives both the window's size.
    Picture1->setGeometry(twipsRect(0, 0, 7575, 7215));
    Image1 = new QLabel(Picture1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twipsRect(0, 0, 7575, 7095));
    // Image1 only holds the loaded pixmap; the drawing goes to Picture1's surface.
    Image1->hide();
    resizeTwips(QSizeF(DesignWidthTwips, DesignHeightTwips));
}

void FrmImgNew::resizeTwips(QSizeF twips) {
    m_sizeTwips = twips;
    resize(twipsToPixels(twips.width()), twipsToPixels(twips.height()));
}

void FrmImgNew::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing loads; later showings keep what was drawn.
    if (!m_loaded)
        Form_Load();
}

bool FrmImgNew::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(event);
}

void FrmImgNew::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A size set from outside (the user, the window manager) becomes the size in twips; the twips kept
    // by resizeTwips stay exact, so growing 10 twips at a time adds up.
    if (size() != QSize(twipsToPixels(m_sizeTwips.width()), twipsToPixels(m_sizeTwips.height())))
        m_sizeTwips = QSizeF(pixelsToTwips(width()), pixelsToTwips(height()));
    Form_Resize();
}

void FrmImgNew::Form_Load() {
    m_loaded = true;
    setWindowTitle(pImagen);
    for (;;) {
        const QString path = RutaAbsoluta(pImagen);
        if (path.isEmpty()) {
            // No file named: an empty picture, without an error.
            Image1->setPixmap(QPixmap());
            break;
        }
        QImageReader reader(path);
        // The format comes from the file's bytes, so a wrong extension does not stop the read.
        reader.setDecideFormatFromContent(true);
        const QImage image = reader.read();
        if (!image.isNull()) {
            Image1->setPixmap(QPixmap::fromImage(image));
            break;
        }
        // A file that exists but did not decode is reported as unreadable, and a missing path as
        // not found.
        const ErrorInfo error = QFileInfo(path).isFile()
                                    ? ErrorInfo{481, QStringLiteral("Imagen no valida: ") + path, {}}
                                    : ErrorInfo{errnum::FileNotFound, QStringLiteral("No se encontro ") + path, {}};
        const int answer = TratamientoErrores(error, Variant(), Variant(QStringLiteral("Load")));
        // Answer 4 reads the file again, and 5 goes on with an empty picture, which Escalar_Imagen
        // leaves undrawn. Any other answer leaves the load without drawing anything.
        if (answer == 4)
            continue;
        if (answer == 5) {
            Image1->setPixmap(QPixmap());
            break;
        }
        return;
    }
    Escalar_Imagen(Image1->pixmap(), Picture1);
}

void FrmImgNew::Form_Activate() {
    // This grows from the kept twips rather than from the pixel size, so rounding does not swallow
    // the 10-twip steps.
    resizeTwips(QSizeF(m_sizeTwips.width() + GrowthTwips, m_sizeTwips.height() + GrowthTwips));
}

void FrmImgNew::Form_Resize() {
    // The picture box fills the window (Qt gives child widgets the inner area only).
    Image1->resize(size());
    Picture1->resize(size());
    Escalar_Imagen(Image1->pixmap(), Picture1);
}

void FrmImgNew::CalcularProporcion(float& w, float& h, float maxW, float maxH) {
    EscalarProporcional(w, h, maxW, maxH, w, h);
}

QRectF FrmImgNew::placement(QSizeF picture, QSizeF box) {
    float w = static_cast<float>(picture.width());
    float h = static_cast<float>(picture.height());
    const float maxW = static_cast<float>(box.width());
    const float maxH = static_cast<float>(box.height());
    CalcularProporcion(w, h, maxW, maxH);
    // The scaled size is centred by splitting the leftover space in half each way. For example, a
    // 6000 x 3000 result in a 7575 x 7215 box starts at (787.5, 2107.5).
    return QRectF((maxW - w) / 2.0f, (maxH - h) / 2.0f, w, h);
}

void FrmImgNew::Escalar_Imagen(const QPixmap& Img1, PictureBox* Destino) {
    // A null pixmap, from nothing loaded or a failed read the operator went past, leaves the
    // surface as it was.
    if (Img1.isNull() || !Destino)
        return;
    QImage& surface = Destino->image();
    // Clearing to white first stops a smaller picture from leaving parts of the previous drawing
    // visible.
    surface.fill(Qt::white);
    const QRectF twips = placement(QSizeF(pixelsToTwips(Img1.width()), pixelsToTwips(Img1.height())),
                                   QSizeF(pixelsToTwips(Destino->width()), pixelsToTwips(Destino->height())));
    // The placement is worked out in twips and turned back into pixels here, and the result is
    // kept for drawnRect().
    m_drawn = QRectF(twips.x() / TwipsPerPixel, twips.y() / TwipsPerPixel, twips.width() / TwipsPerPixel,
                     twips.height() / TwipsPerPixel);
    QPainter painter(&surface);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(m_drawn, Img1, QRectF(Img1.rect()));
    painter.end();
    Destino->update();
}
