/*
 * Extracts identifiers from web paths. ObtenerIdWeb yields a text slug, ObtenerIdBase a numeric
 * id, and ObtenerBaseUrl the part up to the host. Each trims the text, drops trailing slashes and,
 * when "://" appears, strips the scheme and host before working on the slash-separated segments.
 * Segments are judged numeric by Variant's numeric-text rule and converted with cLng, which raises
 * 6 outside 32 bits.
 */
#include "CatalogueLinkIds.h"

#include "platform/util/TextRules.h"
#include "platform/util/Variant.h"

#include <QStringList>

namespace {

QString withoutTrailingSlashes(QString s) {
    // Every trailing slash is removed: "a///" becomes "a".
    while (s.endsWith(u'/'))
        s.chop(1);
    return s;
}

QString withoutLeadingSlashes(QString s) {
    while (s.startsWith(u'/'))
        s.remove(0, 1);
    return s;
}

bool isNumeric(const QString& segment) {
    return Variant(segment).isNumeric();
}

} // namespace

int32_t leadingWholeNumber(const QString& text) {
    // val then cLng: " 3.50x" reads as 3.5, which rounds half to even to 4. "abc" gives 0.
    return vb::cLng(vb::val(text));
}

QString ObtenerIdWeb(const QString& rutaWeb) {
    QString s = vb::trim(rutaWeb);
    if (s.isEmpty())
        return QString();
    // The query and fragment are cut at their first mark before the path is split.
    for (const QChar cut : {u'?', u'#'}) {
        const int at = s.indexOf(cut);
        if (at >= 0)
            s.truncate(at);
    }
    s = withoutTrailingSlashes(s);
    const int scheme = s.indexOf(QStringLiteral("://"));
    if (scheme >= 0) {
        const int slash = s.indexOf(u'/', scheme + 3);
        if (slash < 0)
            return QString(); // only a host
        s = s.mid(slash + 1);
    }
    const QStringList segments = withoutLeadingSlashes(s).split(u'/');
    if (segments.size() > 1) {
        const QString last = vb::trim(segments.last());
        // Example: shop/cameras/123 has a numeric last segment, so the segment before it,
        // "cameras", is the id. shop/cameras gives "cameras" as well.
        return isNumeric(last) ? vb::trim(segments.at(segments.size() - 2)) : last;
    }
    return vb::trim(segments.first());
}

int32_t ObtenerIdBase(const QString& rutaWeb, const QString& respaldo) {
    QString s = vb::trim(rutaWeb);
    if (!s.isEmpty()) {
        s = withoutTrailingSlashes(s);
        const int scheme = s.indexOf(QStringLiteral("://"));
        if (scheme >= 0) {
            // Unlike ObtenerIdWeb, a host without a path stays as the single segment, and no query
            // or fragment is cut.
            s = s.mid(scheme + 3);
            const int slash = s.indexOf(u'/');
            if (slash >= 0)
                s = s.mid(slash + 1);
        }
        const QStringList segments = withoutLeadingSlashes(s).split(u'/');
        const QString last = vb::trim(segments.last());
        // A single segment never yields an id. A last segment of "12.5" rounds half to even to 12.
        if (segments.size() >= 2 && isNumeric(last))
            return vb::cLng(Variant(last).toDouble());
    }
    // Without a numeric last segment, the id is the leading number of the trimmed fallback text.
    return leadingWholeNumber(vb::trim(respaldo));
}

QString ObtenerBaseUrl(const QString& url) {
    QString s = vb::trim(url);
    if (s.isEmpty())
        return QString();
    s = withoutTrailingSlashes(s);
    const int scheme = s.indexOf(QStringLiteral("://"));
    if (scheme >= 0) {
        const int slash = s.indexOf(u'/', scheme + 3);
        if (slash >= 0)
            s.truncate(slash);
    }
    return vb::trim(s);
}
