#pragma once

#include "platform/prompt/Prompter.h"
#include "platform/util/RunMode.h"

/// The prompt layer's face for a person at the screen: real message boxes, input boxes and file dialogs, modal.
/// Each opens over the window whose work it reports, also when the busy banner of that work is the active window
/// or has just closed.
class QtPrompter : public Prompter {
public:
    QtPrompter();
    int msgBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText = QString()) override;
    std::optional<QString> secretInputBox(const QString& prompt, const QString& title) override;
    std::optional<QString> openFile(const QString& title, const QString& filter,
                                    const QString& initialFolder = QString()) override;
    std::optional<QString> saveFile(const QString& title, const QString& filter,
                                    const QString& initialFolder = QString()) override;

    /// The program's "Description|pattern|Description|pattern" filter as a Qt name filter
    /// ("Description (pattern);;..."). Patterns separated by ";" become one list, and each gets its
    /// upper- and lower-case spelling too, since the files' names are matched without regard to case.
    static QString translateFilter(const QString& filter);
};

/// Installs the prompt face of the run: the real dialogs for a person, the unattended face otherwise.
void installPromptFace(RunMode mode);
