// The sample's images, in two folders beside the ERP file: ImagenesERP holds the articles' own pictures
// (V_MA_ARTICULOS.RutaImagen names them), ImagenesWeb the web shop's thumbnails as a publication finds
// them: "thumbs3/<code>.bmp" of those articles, the shop's logo "thumbs3/logo.bmp" and the images of some
// categories ("Rubro_<code>.bmp").
//
// The settings and RutaImagen name them relative to the program folder, which is the ERP file's folder
// unless EM_TAVELIN_HOME names another: a copy of that folder finds its own images.
#include "SampleErp.h"

#include "platform/korvex/ClsHerramientas.h"

#include <QDir>
#include <QImage>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

/// A picture that differs from one number to the next: a background colour, a darker block whose place
/// moves, and a stripe.
QImage picture(int n, int width, int height) {
    const QRgb back = qRgb(60 + (n * 37) % 180, 60 + (n * 71) % 180, 60 + (n * 113) % 180);
    const QRgb block = qRgb(qRed(back) / 3, qGreen(back) / 3, qBlue(back) / 3);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(back);
    const int left = (n * 29) % (width / 2);
    for (int y = height / 4; y < height * 3 / 4; ++y)
        for (int x = left; x < left + width / 3; ++x)
            image.setPixel(x, y, block);
    for (int x = 0; x < width; ++x)
        image.setPixel(x, (n * 7) % height, qRgb(255, 255, 255));
    return image;
}

void save(const QImage& image, const QString& file, const char* format) {
    if (!image.save(file, format))
        throw std::runtime_error("cannot write the image " + file.toStdString());
}

QString quoted(const QString& text) {
    QString q = text;
    q.replace(u'\'', u"''"_s);
    return u'\'' + q + u'\'';
}

} // namespace

void makeSampleImages(SampleErp& sample) {
    const QString erpImages = sample.erpFolder() + u"/ImagenesERP"_s;
    const QString webImages = sample.erpFolder() + u"/ImagenesWeb"_s;
    for (const QString& folder : {erpImages + u"/fotos"_s, webImages + u"/thumbs3"_s})
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create the folder " + folder.toStdString());

    sample.erp(u"ALTER TABLE V_MA_ARTICULOS ADD RutaImagen VARCHAR(255) NULL"_s);
    // The catalogue's articles (every third one) up to a bounded number have a picture and its thumbnail.
    const int last = std::min(sample.articles(), 150);
    for (int i = 1; i <= last; i += 3) {
        QString code = QString::number(1000 + i);
        if (i % 97 == 13)
            code += u"'B"_s; // as the catalogue tables name it
        const QString photo = u"ImagenesERP/fotos/"_s + code + u".jpg"_s;
        save(picture(i, 320, 240), sample.erpFolder() + u'/' + photo, "JPG");
        save(picture(i, 200, 150), webImages + u"/thumbs3/"_s + code + u".bmp"_s, "BMP");
        sample.erp(u"UPDATE V_MA_ARTICULOS SET RutaImagen = "_s + quoted(photo) + u" WHERE IdArticulo = "_s +
                   quoted(ClsHerramientas::instance().AjustarAncho(code, 25)));
    }

    save(picture(0, 200, 100), webImages + u"/thumbs3/logo.bmp"_s, "BMP");
    // Categories 1, 2 and 4 have an image (3 has none), in the image folder and among the thumbnails.
    for (int k : {1, 2, 4}) {
        const QImage image = picture(500 + k, 200, 240);
        const QString name = u"Rubro_"_s + QString::number(k) + u".bmp"_s;
        save(image, webImages + u'/' + name, "BMP");
        save(image, webImages + u"/thumbs3/"_s + name, "BMP");
    }
}
