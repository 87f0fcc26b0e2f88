#include "VRLImgWeb.h"

#include "ImageUploadJob.h"
#include "WebLiterals.h"
#include "db/DB_Dll.h"
#include "platform/util/TextRules.h"

ImageUploadResult SubirImagenesArticulos(const QStringList& nombres) {
    ImageUploadKind kind;
    kind.writesList = false;
    kind.builtInFolder = "brimond/assets/images/";
    return runImageUpload(nombres, kind);
}

ImageUploadResult SubirImagenesCarrito(const QStringList& nombres) {
    ImageUploadKind kind;
    kind.fromThumbs3 = false;
    kind.refreshesSingle = false;
    kind.builtInFolder = "public_html/wp-content/uploads/OrvoShopCart";
    return runImageUpload(nombres, kind);
}

QString modificoImagenResetBatch(const QStringList& sent) {
    QString batch;
    for (const QString& file : sent) {
        QString name = vb::trim(file);
        if (name.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
            name.chop(4);
        batch +=
            QStringLiteral("\r\n update V_MA_ARTICULOS set ModificoImagen = 0  WHERE LTRIM(RTRIM(idarticulo)) = ") +
            erpText(name);
    }
    return batch;
}

void ResetModificoImagen(const QStringList& sent) {
    QString batch = modificoImagenResetBatch(sent);
    if (batch.isEmpty())
        return;
    long affected = 0;
    gDB().EjecutaConsultaSQL(batch, affected);
}
