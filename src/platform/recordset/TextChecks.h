#pragma once

#include <QString>

/// What in a text no database driver can take safely, as a message fragment ("a NUL character at position 3",
/// "an invalid character at position 7", 1-based): a NUL cuts C strings, a lone surrogate has no UTF-8 form.
/// Empty when the text is safe.
QString unsafeCharacter(const QString& text);

/// The text without the characters unsafeCharacter names (NULs and lone surrogates), for a value that must
/// reach a database all the same. `removed` (when given) is set when something went, and left as it was
/// otherwise.
QString withoutUnsafeCharacters(const QString& text, bool* removed = nullptr);
