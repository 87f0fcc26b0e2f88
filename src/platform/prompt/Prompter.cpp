/*
 * Defines the answer an unattended run gives for each button set, and the process-wide prompter
 * seam, which starts with the unattended face. That face records each prompt, writes it to the
 * error log and to standard error, and answers without waiting. Its msgBox returns mb::safeDefault
 * of the style, while input and file prompts return nullopt and are logged as Cancelar.
 */
#include "Prompter.h"

#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"

#include <QTextStream>
#include <cstdio>

namespace mb {
int safeDefault(int style) {
    // Only the low three bits choose the case, so icon and default-button bits are ignored:
    // AbortRetryIgnore | Critical (18) gives Abort.
    switch (buttons(style)) {
    case OkOnly:
        return Ok;
    case OkCancel:
        return Cancel;
    case AbortRetryIgnore:
        return Abort;
    case YesNoCancel:
        return Cancel;
    case YesNo:
        return No;
    case RetryCancel:
        return Cancel;
    // Button values 6 and 7 name no button set and answer Cancel.
    default:
        return Cancel;
    }
}
} // namespace mb

Seam<Prompter>& Prompter::seam() {
    // Until another face is installed, the seam hands out the UnattendedPrompter this factory
    // builds.
    static Seam<Prompter> seam([] { return std::make_unique<UnattendedPrompter>(); });
    return seam;
}

int msgBox(const QString& text, int style, const QString& title) {
    return Prompter::instance().msgBox(text, style, title);
}

QString defaultPromptTitle() {
    return QStringLiteral("EM_Tavelin");
}

// ---- unattended ----

void UnattendedPrompter::log(const PromptRecord& r) {
    // Stored before logging, so records() lists every prompt in the order it was asked.
    m_records.push_back(r);
    const QString& text = r.text;
    const QString routine = QStringLiteral("- ") + (r.title.isEmpty() ? QStringLiteral("Automatico") : r.title);
    const QString word =
        r.kind == PromptRecord::Kind::Message ? errorlog::ownAnswerWord(r.answer) : QStringLiteral("Cancelar");
    const QString line =
        errorlog::formatLine(Clock::instance().now(), routine, text, QStringLiteral("Respondio : "), word);
    errorlog::append(errorlog::tempLogPath(), line);
    // Standard error is read by a person (cron mails it): the box as it would have been shown, on one line,
    // and the answer the run took for it. The log keeps its own form above.
    QString shown = text;
    // Windows line ends are replaced first, so "a\r\nb" becomes "a b" and not "a  b".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    const QString title = r.title.trimmed();
    const QString said = (title.isEmpty() ? QString() : title + QStringLiteral(": ")) + shown.trimmed() +
                         (word.isEmpty() ? QString() : QStringLiteral(" (respuesta automatica: ") + word + u')');
    const QByteArray out = (QStringLiteral("EM_Tavelin (automatico): ") + said + u'\n').toUtf8();
    std::fwrite(out.constData(), 1, out.size(), stderr);
    std::fflush(stderr);
}

int UnattendedPrompter::msgBox(const QString& text, int style, const QString& title) {
    // Fields in declaration order: kind, title, text, style, empty answerText, the safe answer,
    // empty initialPath.
    PromptRecord r{PromptRecord::Kind::Message, title, text, style, {}, mb::safeDefault(style), {}};
    log(r);
    return r.answer;
}

std::optional<QString> UnattendedPrompter::inputBox(const QString& prompt, const QString& title, const QString&) {
    log(PromptRecord{PromptRecord::Kind::Input, title, prompt, 0, {}, mb::Cancel, {}});
    return std::nullopt;
}

std::optional<QString> UnattendedPrompter::openFile(const QString& title, const QString& filter,
                                                    const QString& initialFolder) {
    log(PromptRecord{PromptRecord::Kind::OpenFile, title, filter, 0, {}, mb::Cancel, initialFolder});
    return std::nullopt;
}

std::optional<QString> UnattendedPrompter::saveFile(const QString& title, const QString& filter,
                                                    const QString& initialFolder) {
    log(PromptRecord{PromptRecord::Kind::SaveFile, title, filter, 0, {}, mb::Cancel, initialFolder});
    return std::nullopt;
}
