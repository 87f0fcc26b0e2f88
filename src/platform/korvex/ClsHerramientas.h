#pragma once

#include "platform/util/Currency.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/Variant.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

/// The suite's text, number and path helpers, the encoder of stored credentials and the
/// library's own error box.
class ClsHerramientas {
public:
    /// The process-wide instance, made on first use. Owners that keep their own may construct one.
    static ClsHerramientas& instance();

    /// The number at the start of the text (after blanks), as a fixed-point value with four decimals
    /// (more decimals round half to even). Text that holds no number gives 0. The decimal separator
    /// may be "." or ",":
    ///  - one separator, once ("12.5", "12,5"): it is the decimal separator;
    ///  - one kind, several times ("1.234.567"): thousands grouping, dropped;
    ///  - both kinds ("1.234,56", "1,234.56"): the last one is the decimal separator and the other
    ///    kind is grouping.
    /// An exponent ("1.5E3", "1e-05") is read. Reading stops at the first other character
    /// ("12abc" is 12). A number too large for the fixed-point range raises run-time error 6.
    Currency ValorNumerico(const QString& text) const;
    /// ValorNumerico rounded half to even to a 32-bit integer; out of range raises error 6.
    int32_t ValorEntero(const QString& text) const;
    /// Null becomes Empty (which converts to "" and 0); every other value comes back unchanged.
    Variant ValorCampo(const Variant& value) const;
    /// The number of words: runs of characters other than blanks, tabs and line breaks.
    int ContarPalabras(const QString& text) const;
    /// Every occurrence of `what` (letter case ignored) replaced by `with`.
    QString Reemplazar(const QString& text, const QString& what, const QString& with = QString()) const;
    QString SustituirTexto(const QString& text, const QString& what, const QString& with) const;
    QString ReemplazarEnSentencia(const QString& stmt, const QString& what, const QString& with) const;
    /// The path with "\" read as "/", ending in exactly one "/". An empty path stays empty, so that
    /// appending a name to it never points at the root folder.
    QString RutaConBarra(const QString& path) const;
    /// Exactly `length` characters: cut, or blanks added at the end.
    QString AjustarLargo(const QString& text, int length) const;
    /// The ERP's fixed-width code form: the text without surrounding blanks, padded on the left with
    /// blanks to `width` ("1" at 4 is "   1"). A text longer than the width comes back whole (cut,
    /// it could match another code). With no width, the text unchanged (a list cell's text).
    QString AjustarAncho(const QString& text, int width = -1) const;
    /// Letters without their accents and other marks ("Peña Ávila" -> "Pena Avila"), and control
    /// characters (tabs, line breaks) turned into blanks. Everything else stays.
    QString NormalizarTexto(const QString& text) const;
    /// Splits a path ("\" read as "/"): drive ("C:" of a Windows path, else empty), folder (up to
    /// and with the last "/"), name (without extension) and extension (without the point).
    void SepararNombreArchivo(const QString& path, QString& drive, QString& folder, QString& name, QString& ext) const;
    /// Encrypts a stored user name or password (libsodium secretbox with a random nonce; the key is
    /// made once, on first use, and kept in the program's settings file). The result is URL-safe
    /// base64 text. When the settings file or the key in it cannot be used, or a new key cannot be
    /// kept, the user is told once (settingscheck) and RuntimeError is raised.
    QString Codificar(const QString& text) const;
    /// The inverse of Codificar; text that was changed, or not made with this program's key, gives
    /// the empty text. Raises as Codificar does when the settings file or the key cannot be used.
    QString Decodificar(const QString& text) const;
    /// As Decodificar, telling a failure apart from an empty text: nullopt for text that was changed or
    /// not made with this program's key. Blank text is the empty text.
    std::optional<QString> decodeStored(const QString& text) const;

    /// A stored text decoded, or why it could not be.
    struct StoredText {
        enum class State {
            Decoded, ///< `text` holds it (the empty text for a blank one)
            NoKey,   ///< this program folder has no key yet: the text was made by an installation that has one
            /// It does not open with this folder's key: made with another installation's key, or changed
            /// (the two cannot be told apart).
            OtherKey,
        };
        State state = State::Decoded;
        QString text;
        bool decoded() const { return state == State::Decoded; }
    };
    /// As decodeStored, saying why a text did not decode. Raises as Codificar does when the settings file or
    /// the key in it cannot be used.
    StoredText decodeStoredText(const QString& text) const;
    /// Shows the error in an Abort/Retry/Ignore box and returns the answer: 4 retry the failed
    /// step, 5 go on with the next, anything else leave the routine.
    int MostrarError(const ErrorInfo& error, const QString& routine = QString()) const;
    /// Kept for the callers; has no effect.
    void PrepararFormulario(QObject* form, bool flag) const;

    /// The settings key that holds the encryption key.
    static constexpr const char* KeySetting = "ClaveCodificacion";
};
