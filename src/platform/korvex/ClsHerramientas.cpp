/*
 * Text, number and path helpers, plus encryption of stored strings. ValorNumerico reads the
 * leading number with decimalText into a Currency, and ValorEntero rounds that to an int32 half to
 * even. Codificar and decodeStoredText seal and open text with libsodium's secretbox. The key
 * lives in ProgramSettings: it is made on the first encryption and only read when decrypting.
 * libsodium is initialised once per process through sodiumReady before any key is used.
 */
#include "ClsHerramientas.h"

#include "platform/korvex/SettingsCheck.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/TextRules.h"

#include <sodium.h>

#include <limits>
#include <optional>
#include <utility>

ClsHerramientas& ClsHerramientas::instance() {
    static ClsHerramientas tools;
    return tools;
}

namespace {
using vb::isAsciiDigit;

// The number read from the text as "[-]digits.digits" (exponent applied), or empty when none.
QString decimalText(const QString& s) {
    qsizetype i = 0;
    // Only space, tab, CR and LF count as leading blanks.
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    const qsizetype start = i;
    // The run takes digits and both separators. Any other character, including "e", ends it.
    while (i < s.size() && (isAsciiDigit(s[i]) || s[i] == u'.' || s[i] == u','))
        ++i;
    QString run = s.mid(start, i - start);
    // Which separator is the decimal one (see the header).
    const qsizetype lastSep = std::max(run.lastIndexOf(u'.'), run.lastIndexOf(u','));
    QChar decimal;
    // When both "." and "," appear, the last one seen is the decimal separator. When only one kind
    // appears, it is decimal only if it occurs once. "1.234,5" gives 1234.5, "3,5" gives 3.5, and
    // "1.234.567" has no decimal and gives 1234567.0.
    if (lastSep >= 0) {
        const QChar last = run[lastSep];
        const QChar other = last == u'.' ? u',' : u'.';
        const qsizetype lastCount = run.count(last);
        if (run.contains(other)) {
            decimal = last;
            // A second decimal separator ends the number.
            const qsizetype first = run.indexOf(last);
            const qsizetype second = run.indexOf(last, first + 1);
            // "1,234.5.6": the first "." is at 5 and the second at 7, so the run becomes
            // "1,234.5". i then points at the second "." and no exponent is read.
            if (second >= 0) {
                run.truncate(second);
                i = start + second;
            }
        } else if (lastCount == 1) {
            decimal = last;
        }
    }
    QString intPart;
    QString fracPart;
    bool inFraction = false;
    // Separators other than the decimal one are dropped as grouping. When no decimal was chosen,
    // every separator is dropped.
    for (QChar c : run) {
        if (isAsciiDigit(c))
            (inFraction ? fracPart : intPart) += c;
        else if (!decimal.isNull() && c == decimal)
            inFraction = true;
    }
    // A lone sign or separator ("-", ".") holds no digit and reads as no number.
    if (intPart.isEmpty() && fracPart.isEmpty())
        return QString();
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        bool negExp = false;
        if (j < s.size() && (s[j] == u'-' || s[j] == u'+'))
            negExp = s[j++] == u'-';
        int exponent = 0;
        bool any = false;
        while (j < s.size() && isAsciiDigit(s[j])) {
            // The exponent is capped at 1000 so the zero padding below stays bounded. An "e" with
            // no digits after it is ignored.
            exponent = std::min(exponent * 10 + (s[j].unicode() - u'0'), 1000);
            ++j;
            any = true;
        }
        if (any) {
            QString digits = intPart + fracPart;
            // The point moves within the joined digits. "1.5e3" gives digits "15" and point 4,
            // padded to "1500" → 1500.0. "12e-3" gives point -1, so "0" is prepended and the point
            // set to 0 → 0.012.
            qsizetype point = intPart.size() + (negExp ? -exponent : exponent);
            if (point < 0) {
                digits.prepend(QString(-point, u'0'));
                point = 0;
            }
            if (point > digits.size())
                digits.append(QString(point - digits.size(), u'0'));
            intPart = digits.left(point);
            fracPart = digits.mid(point);
        }
    }
    while (intPart.size() > 1 && intPart.front() == u'0')
        intPart.remove(0, 1);
    // Leading zeros are stripped, but each side keeps at least one digit: ".5" gives 0.5 and "7"
    // gives 7.0. Trailing fraction zeros are kept.
    return (negative ? QStringLiteral("-") : QString()) + (intPart.isEmpty() ? QStringLiteral("0") : intPart) + u'.' +
           (fracPart.isEmpty() ? QStringLiteral("0") : fracPart);
}

bool sodiumReady() {
    // A function-local static runs sodium_init once, even across threads, and a failure stays
    // cached for the life of the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

enum class KeyState { Ready, None, Unusable };

// The key from the settings file; when `create` and there is none yet, made and stored under the
// settings lock, so programs starting together make one key between them. A file or key that cannot
// be used is reported; a damaged key is never replaced: what it encrypted would be lost.
KeyState encryptionKey(unsigned char (&key)[crypto_secretbox_KEYBYTES], bool create) {
    if (!settingscheck::usable())
        return KeyState::Unusable;
    ProgramSettings& settings = ProgramSettings::instance();
    const QString setting = QString::fromLatin1(ClsHerramientas::KeySetting);
    std::optional<QString> stored;
    if (create) {
        stored = settings.valueOrCreate(setting, [] {
            unsigned char made[crypto_secretbox_KEYBYTES];
            crypto_secretbox_keygen(made);
            const QString text = QString::fromLatin1(
                QByteArray(reinterpret_cast<const char*>(made), crypto_secretbox_KEYBYTES).toBase64());
            // The raw key is wiped from the stack once only its base64 text leaves the lambda.
            sodium_memzero(made, sizeof made);
            return text;
        });
        // No value back from valueOrCreate means the key could not be stored, so nothing can be
        // encrypted.
        if (!stored) {
            settingscheck::reportOnce(
                QStringLiteral("No se pudo guardar la clave de cifrado en \"%1\": los usuarios y contraseñas no "
                               "se pueden guardar cifrados.")
                    .arg(settings.path()));
            return KeyState::Unusable;
        }
    } else if (settings.contains(setting)) {
        stored = settings.value(setting);
    } else {
        return KeyState::None;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(stored->trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Strict decoding: a bad character or a length other than the key size makes the key count as
    // damaged.
    if (!decoded || decoded.decoded.size() != crypto_secretbox_KEYBYTES) {
        settingscheck::reportOnce(
            QStringLiteral("La clave de cifrado \"%1\" de \"%2\" está dañada: los usuarios y contraseñas guardados "
                           "no se pueden leer ni guardar. Restaure el archivo de una copia de seguridad.")
                .arg(QString::fromLatin1(ClsHerramientas::KeySetting), settings.path()));
        return KeyState::Unusable;
    }
    // The caller owns the filled buffer and must wipe it after use.
    memcpy(key, decoded.decoded.constData(), crypto_secretbox_KEYBYTES);
    return KeyState::Ready;
}

RuntimeError keyUnusable() {
    return RuntimeError(errnum::ObjectDefined1, QStringLiteral("La clave de cifrado no se puede usar."),
                        QStringLiteral("ClsHerramientas"));
}

// The URL-safe alphabet without padding, so stored ciphertext holds no "+", "/" or "=". The key
// itself is stored in standard base64.
constexpr auto Base64Form = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
} // namespace

Currency ClsHerramientas::ValorNumerico(const QString& text) const {
    const QString number = decimalText(text);
    if (number.isEmpty())
        return Currency();
    Currency value;
    // Text that Currency cannot hold is reported as overflow. Text with no number yields a default
    // Currency without throwing.
    if (!Currency::parse(number, value))
        throw RuntimeError(errnum::Overflow, QStringLiteral("Desbordamiento"));
    return value;
}

int32_t ClsHerramientas::ValorEntero(const QString& text) const {
    const int64_t scaled = ValorNumerico(text).scaled();
    // C++ division truncates toward zero, and rest takes the sign of scaled.
    int64_t whole = scaled / Currency::Scale;
    const int64_t rest = scaled % Currency::Scale;
    const int64_t half = Currency::Scale / 2;
    const int64_t absRest = rest < 0 ? -rest : rest;
    // Half to even: 2.5 gives 2, 3.5 gives 4, -3.5 gives -4 and 2.51 gives 3.
    if (absRest > half || (absRest == half && (whole % 2 != 0)))
        whole += rest < 0 ? -1 : 1;
    // A rounded value outside int32 throws the same overflow error as ValorNumerico.
    if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max())
        throw RuntimeError(errnum::Overflow, QStringLiteral("Desbordamiento"));
    return static_cast<int32_t>(whole);
}

Variant ClsHerramientas::ValorCampo(const Variant& value) const {
    return value.isNull() ? Variant() : value;
}

int ClsHerramientas::ContarPalabras(const QString& text) const {
    // Words are runs of characters other than space, tab, CR and LF, so "  a  b\n" counts 2 and an
    // empty text counts 0.
    int words = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool blank = c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
        if (!blank && !inWord)
            ++words;
        inWord = !blank;
    }
    return words;
}

// Reemplazar, SustituirTexto and ReemplazarEnSentencia all go through vb::replace with the same
// arguments.
QString ClsHerramientas::Reemplazar(const QString& text, const QString& what, const QString& with) const {
    return vb::replace(text, what, with);
}

QString ClsHerramientas::SustituirTexto(const QString& text, const QString& what, const QString& with) const {
    return vb::replace(text, what, with);
}

QString ClsHerramientas::ReemplazarEnSentencia(const QString& stmt, const QString& what, const QString& with) const {
    return vb::replace(stmt, what, with);
}

QString ClsHerramientas::RutaConBarra(const QString& path) const {
    return paths::folderWithSlash(paths::toUnixPath(path));
}

QString ClsHerramientas::AjustarLargo(const QString& text, int length) const {
    if (length <= 0)
        return QString();
    // The text is cut or space-padded to exactly `length`: ("abc", 5) gives "abc  " and ("abcdef",
    // 3) gives "abc".
    return text.left(length).leftJustified(length, u' ');
}

QString ClsHerramientas::AjustarAncho(const QString& text, int width) const {
    // A negative width returns the text untrimmed. Otherwise the trimmed text is left-padded and
    // never cut, so ("abcdef", 3) stays "abcdef".
    if (width < 0)
        return text;
    return vb::trim(text).rightJustified(width, u' ', false);
}

QString ClsHerramientas::NormalizarTexto(const QString& text) const {
    // NFD splits accented letters into a base letter and marks. Dropping the marks turns "É" into
    // "E" and "ñ" into "n", while letters with no decomposition stay. Control characters such as
    // tab become spaces.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        out += cat == QChar::Other_Control ? QChar(u' ') : c;
    }
    return out.normalized(QString::NormalizationForm_C);
}

void ClsHerramientas::SepararNombreArchivo(const QString& path, QString& drive, QString& folder, QString& name,
                                           QString& ext) const {
    QString p = paths::toUnixPath(path);
    drive.clear();
    // Only an ASCII letter followed by ":" counts as a drive.
    if (p.size() >= 2 && p[1] == u':' && p[0].isLetter() && p[0].unicode() < 128) {
        drive = p.left(2);
        p.remove(0, 2);
    }
    const qsizetype slash = p.lastIndexOf(u'/');
    // "C:/dir/a.tar.gz" gives drive "C:", folder "/dir/", name "a.tar" and ext "gz". With no slash
    // the folder is empty, and ".bashrc" gives an empty name with ext "bashrc".
    folder = p.left(slash + 1);
    const QString file = p.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    name = dot < 0 ? file : file.left(dot);
    ext = dot < 0 ? QString() : file.mid(dot + 1);
}

QString ClsHerramientas::Codificar(const QString& text) const {
    if (!sodiumReady())
        throw keyUnusable();
    unsigned char key[crypto_secretbox_KEYBYTES];
    // Encrypting creates the key if none exists yet. Any other key state throws.
    if (encryptionKey(key, true) != KeyState::Ready)
        throw keyUnusable();
    const QByteArray plain = text.toUtf8();
    // Layout: nonce, then MAC and ciphertext together, sized by crypto_secretbox_easy's output.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A fresh random nonce per call makes the same text encrypt differently each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, key);
    sodium_memzero(key, sizeof key);
    return QString::fromLatin1(box.toBase64(Base64Form));
}

QString ClsHerramientas::Decodificar(const QString& text) const {
    // Returns an empty text both for blank input and for text that could not be decrypted.
    return decodeStored(text).value_or(QString());
}

std::optional<QString> ClsHerramientas::decodeStored(const QString& text) const {
    StoredText stored = decodeStoredText(text);
    if (!stored.decoded())
        return std::nullopt;
    return std::move(stored.text);
}

ClsHerramientas::StoredText ClsHerramientas::decodeStoredText(const QString& text) const {
    using State = StoredText::State;
    const QString t = text.trimmed();
    // Blank input returns a default StoredText before the key is read.
    if (t.isEmpty())
        return {};
    if (!sodiumReady())
        throw keyUnusable();
    // The key first: a damaged one is reported whatever the text is.
    unsigned char key[crypto_secretbox_KEYBYTES];
    switch (encryptionKey(key, false)) {
    case KeyState::Ready:
        break;
    case KeyState::None:
        // Text that is not valid base64 or is shorter than nonce plus MAC cannot be a box sealed
        // here, and is reported as OtherKey.
        return {State::NoKey, QString()}; // nothing was encrypted here: the text comes from elsewhere
    case KeyState::Unusable:
        throw keyUnusable();
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(t.toLatin1(), Base64Form | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded ||
        decoded.decoded.size() < static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) {
        sodium_memzero(key, sizeof key);
        return {State::OtherKey, QString()};
    }
    const QByteArray& box = decoded.decoded;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const qsizetype cipherLen = box.size() - crypto_secretbox_NONCEBYTES;
    // The plain length is the box size minus the nonce and the MAC.
    QByteArray plain(cipherLen - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    const int rc =
        crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(cipherLen), nonce, key);
    sodium_memzero(key, sizeof key);
    // A failed authentication, from another key or altered text, yields OtherKey and no partial
    // text.
    if (rc != 0)
        return {State::OtherKey, QString()};
    return {State::Decoded, QString::fromUtf8(plain)};
}

int ClsHerramientas::MostrarError(const ErrorInfo& error, const QString& routine) const {
    const QString message = errorlog::errorMessage(error.number, error.description);
    QString title = vb::trim(error.source);
    // The title is "source - routine", either part alone, or the default prompt title when both
    // are empty.
    if (!routine.isEmpty())
        title += (title.isEmpty() ? QString() : QStringLiteral(" - ")) + routine;
    if (title.isEmpty())
        title = defaultPromptTitle();
    // The button the person pressed comes back from msgBox as the result.
    return msgBox(message, mb::AbortRetryIgnore | mb::Critical, title);
}

// Both arguments are ignored and the form is left as it is.
void ClsHerramientas::PrepararFormulario(QObject*, bool) const {}
