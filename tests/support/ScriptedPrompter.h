#pragma once

#include "platform/prompt/Prompter.h"

#include <functional>
#include <optional>
#include <vector>

/// Answers from a script, in order; records every prompt. A prompt with no scripted answer gets the
/// safe default and is recorded in unscripted(), which a test checks; it never blocks.
class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter& answer(int code);                   ///< next message box answer
    ScriptedPrompter& input(std::optional<QString> text); ///< next input box answer
    ScriptedPrompter& file(std::optional<QString> path);  ///< next file dialog answer (open or save)

    int msgBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> openFile(const QString& title, const QString& filter, const QString& initialFolder) override;
    std::optional<QString> saveFile(const QString& title, const QString& filter, const QString& initialFolder) override;

    const std::vector<PromptRecord>& records() const { return m_records; }
    const std::vector<PromptRecord>& unscripted() const { return m_unscripted; }
    /// Scripted answers not used yet.
    size_t pending() const { return m_answers.size() + m_inputs.size() + m_files.size(); }
    /// Called for every prompt as it is put (tests may act on the UI meanwhile).
    std::function<void(const PromptRecord&)> onPrompt;

private:
    std::optional<QString> fileDialog(PromptRecord::Kind kind, const QString& title, const QString& filter,
                                      const QString& initialPath);

    std::vector<int> m_answers;
    std::vector<std::optional<QString>> m_inputs;
    std::vector<std::optional<QString>> m_files;
    std::vector<PromptRecord> m_records;
    std::vector<PromptRecord> m_unscripted;
};
