#include "Prompter.h"

#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"

#include <QTextStream>
#include <cstdio>
#include <cstdlib>

namespace mb {
int safeDefault(int style) {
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
    default:
        return Cancel;
    }
}
} // namespace mb

namespace {
std::unique_ptr<Prompter>& slot() {
    static std::unique_ptr<Prompter> current = std::make_unique<UnattendedPrompter>();
    return current;
}
std::function<void(int)>& hookSlot() {
    static std::function<void(int)> hook;
    return hook;
}
bool& unattendedFlag() {
    static bool flag = false;
    return flag;
}
} // namespace

Prompter& Prompter::instance() {
    return *slot();
}

std::unique_ptr<Prompter> Prompter::install(std::unique_ptr<Prompter> prompter) {
    auto previous = std::move(slot());
    slot() = prompter ? std::move(prompter) : std::make_unique<UnattendedPrompter>();
    return previous;
}

int msgBox(const QString& text, int style, const QString& title) {
    return Prompter::instance().msgBox(text, style, title);
}

QString defaultPromptTitle() {
    return QStringLiteral("EM_Tavelin");
}

// ---- scripted ----

ScriptedPrompter& ScriptedPrompter::answer(int code) {
    m_answers.push_back(code);
    return *this;
}
ScriptedPrompter& ScriptedPrompter::input(std::optional<QString> text) {
    m_inputs.push_back(std::move(text));
    return *this;
}
ScriptedPrompter& ScriptedPrompter::file(std::optional<QString> path) {
    m_files.push_back(std::move(path));
    return *this;
}

int ScriptedPrompter::msgBox(const QString& text, int style, const QString& title) {
    PromptRecord r{PromptRecord::Kind::Message, title, text, style, {}, 0};
    if (onPrompt)
        onPrompt(r);
    if (m_answers.empty()) {
        r.answer = mb::safeDefault(style);
        m_unscripted.push_back(r);
    } else {
        r.answer = m_answers.front();
        m_answers.erase(m_answers.begin());
    }
    m_records.push_back(r);
    return r.answer;
}

std::optional<QString> ScriptedPrompter::inputBox(const QString& prompt, const QString& title, const QString&) {
    PromptRecord r{PromptRecord::Kind::Input, title, prompt, 0, {}, 0};
    if (onPrompt)
        onPrompt(r);
    std::optional<QString> result;
    if (m_inputs.empty()) {
        m_unscripted.push_back(r);
    } else {
        result = m_inputs.front();
        m_inputs.erase(m_inputs.begin());
    }
    r.answerText = result.value_or(QString());
    r.answer = result ? mb::Ok : mb::Cancel;
    m_records.push_back(r);
    return result;
}

std::optional<QString> ScriptedPrompter::openFile(const QString& title, const QString& filter, const QString&) {
    return fileDialog(PromptRecord::Kind::OpenFile, title, filter);
}

std::optional<QString> ScriptedPrompter::saveFile(const QString& title, const QString& filter, const QString&) {
    return fileDialog(PromptRecord::Kind::SaveFile, title, filter);
}

std::optional<QString> ScriptedPrompter::fileDialog(PromptRecord::Kind kind, const QString& title,
                                                    const QString& filter) {
    PromptRecord r{kind, title, filter, 0, {}, 0};
    if (onPrompt)
        onPrompt(r);
    std::optional<QString> result;
    if (m_files.empty()) {
        m_unscripted.push_back(r);
    } else {
        result = m_files.front();
        m_files.erase(m_files.begin());
    }
    r.answerText = result.value_or(QString());
    r.answer = result ? mb::Ok : mb::Cancel;
    m_records.push_back(r);
    return result;
}

// ---- unattended ----

void UnattendedPrompter::log(const PromptRecord& r) {
    m_records.push_back(r);
    const QString& text = r.text;
    const QString routine = QStringLiteral("- ") + (r.title.isEmpty() ? QStringLiteral("Automatico") : r.title);
    const QString word =
        r.kind == PromptRecord::Kind::Message ? errorlog::answerWord(r.answer) : QStringLiteral("Cancelar");
    const QString line =
        errorlog::formatLine(Clock::instance().now(), routine, text, QStringLiteral("Respondio : "), word);
    errorlog::append(errorlog::tempLogPath(), line);
    const QByteArray out = (QStringLiteral("EM_Tavelin (automatico): ") + line + u'\n').toUtf8();
    std::fwrite(out.constData(), 1, out.size(), stderr);
    std::fflush(stderr);
}

int UnattendedPrompter::msgBox(const QString& text, int style, const QString& title) {
    PromptRecord r{PromptRecord::Kind::Message, title, text, style, {}, mb::safeDefault(style)};
    log(r);
    return r.answer;
}

std::optional<QString> UnattendedPrompter::inputBox(const QString& prompt, const QString& title, const QString&) {
    log(PromptRecord{PromptRecord::Kind::Input, title, prompt, 0, {}, mb::Cancel});
    return std::nullopt;
}

std::optional<QString> UnattendedPrompter::openFile(const QString& title, const QString& filter, const QString&) {
    log(PromptRecord{PromptRecord::Kind::OpenFile, title, filter, 0, {}, mb::Cancel});
    return std::nullopt;
}

std::optional<QString> UnattendedPrompter::saveFile(const QString& title, const QString& filter, const QString&) {
    log(PromptRecord{PromptRecord::Kind::SaveFile, title, filter, 0, {}, mb::Cancel});
    return std::nullopt;
}

// ---- ending the process ----

void terminateProcess(int exitCode) {
    if (auto& hook = hookSlot())
        hook(exitCode);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

std::function<void(int)> setTerminateHook(std::function<void(int)> hook) {
    auto previous = std::move(hookSlot());
    hookSlot() = std::move(hook);
    return previous;
}

namespace runmode {
bool unattended() {
    return unattendedFlag();
}
void setUnattended(bool on) {
    unattendedFlag() = on;
}
} // namespace runmode
