/*
 * Stands in for the user's dialogs in tests: answers, texts and file paths queued by the chained
 * setters are handed out first in, first out, one queue for each kind of dialog. Every prompt is
 * recorded with the answer it got, and one with nothing queued is also kept in m_unscripted so a
 * test can spot prompts it did not plan for. onPrompt, when set, sees each record before its
 * answer is filled in.
 */
#include "ScriptedPrompter.h"

ScriptedPrompter& ScriptedPrompter::answer(int code) {
    m_answers.push_back(code);
    return *this;
}
// A queued nullopt answers as a cancelled box.
ScriptedPrompter& ScriptedPrompter::input(std::optional<QString> text) {
    m_inputs.push_back(std::move(text));
    return *this;
}
ScriptedPrompter& ScriptedPrompter::file(std::optional<QString> path) {
    m_files.push_back(std::move(path));
    return *this;
}

// With nothing queued the box returns mb::safeDefault(style) instead of blocking, and the
// unscripted record keeps that answer.
int ScriptedPrompter::msgBox(const QString& text, int style, const QString& title) {
    PromptRecord r{PromptRecord::Kind::Message, title, text, style, {}, 0, {}};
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

// An unscripted input or file prompt is kept before its answer is set, so that copy holds no
// answer, unlike a message box's. A text gives Ok and nullopt gives Cancel; the third argument is
// not used.
std::optional<QString> ScriptedPrompter::inputBox(const QString& prompt, const QString& title, const QString&) {
    PromptRecord r{PromptRecord::Kind::Input, title, prompt, 0, {}, 0, {}};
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

std::optional<QString> ScriptedPrompter::openFile(const QString& title, const QString& filter,
                                                  const QString& initialFolder) {
    return fileDialog(PromptRecord::Kind::OpenFile, title, filter, initialFolder);
}

std::optional<QString> ScriptedPrompter::saveFile(const QString& title, const QString& filter,
                                                  const QString& initialFolder) {
    return fileDialog(PromptRecord::Kind::SaveFile, title, filter, initialFolder);
}

std::optional<QString> ScriptedPrompter::fileDialog(PromptRecord::Kind kind, const QString& title,
                                                    const QString& filter, const QString& initialPath) {
    // The filter takes the place that holds a message's text, and the initial path goes in the
    // last field.
    PromptRecord r{kind, title, filter, 0, {}, 0, initialPath};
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
