#pragma once

#include "platform/util/Seam.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

/// Message-box styles and answers, with the numbers the program's routines use.
namespace mb {
// Buttons (low bits).
constexpr int OkOnly = 0;
constexpr int OkCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
// Icons.
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
// Default button.
constexpr int DefaultButton2 = 256;
constexpr int DefaultButton3 = 512;
// Answers.
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;

inline int buttons(int style) {
    return style & 7;
}
/// The answer an unattended run gives: never Retry; Abort, No, Cancel or OK.
int safeDefault(int style);
} // namespace mb

/// One prompt as it was put to the user (recorded by the scripted and unattended faces).
struct PromptRecord {
    enum class Kind { Message, Input, OpenFile, SaveFile };
    Kind kind = Kind::Message;
    QString title;
    QString text;  ///< message, input prompt, or file dialog filter
    int style = 0; ///< message style; unused for the others
    QString answerText;
    int answer = 0;
    QString initialPath; ///< file dialogs: the folder they open in, or the file name they propose
};

/// The one way the program asks the user anything. Three faces: real dialogs (prompt_ui), a
/// scripted one for tests, and an unattended one that never waits for a person.
class Prompter {
public:
    virtual ~Prompter() = default;
    /// A message box: returns the answer number (mb::Ok ... mb::No).
    virtual int msgBox(const QString& text, int style, const QString& title) = 0;
    /// An input box: the text typed, or nullopt when cancelled.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText = QString()) = 0;
    /// An input box for a code or password: what is typed shows as dots. The faces without a screen answer
    /// it as any input box.
    virtual std::optional<QString> secretInputBox(const QString& prompt, const QString& title) {
        return inputBox(prompt, title);
    }
    /// A file-open dialog: the chosen path, or nullopt when cancelled. `filter` is the program's
    /// "Description|pattern" text.
    virtual std::optional<QString> openFile(const QString& title, const QString& filter,
                                            const QString& initialFolder = QString()) = 0;
    /// A file-save dialog: the path chosen (it may not exist yet), or nullopt when cancelled.
    /// `initialFolder` may end in a file name, which the dialog proposes.
    virtual std::optional<QString> saveFile(const QString& title, const QString& filter,
                                            const QString& initialFolder = QString()) = 0;

    /// The process-wide prompter: the unattended face until the program installs another.
    static Prompter& instance() { return seam().get(); }
    static Seam<Prompter>& seam();
};

/// Shorthand for Prompter::instance().msgBox with the default title.
int msgBox(const QString& text, int style = mb::OkOnly, const QString& title = QString());

/// Title shown when a routine gives none.
QString defaultPromptTitle();

/// For runs without a person: writes every prompt to standard error and to the error log
/// (KXERR.LOG in the temporary folder), and answers with the safe default.
class UnattendedPrompter : public Prompter {
public:
    int msgBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> openFile(const QString& title, const QString& filter, const QString& initialFolder) override;
    std::optional<QString> saveFile(const QString& title, const QString& filter, const QString& initialFolder) override;
    const std::vector<PromptRecord>& records() const { return m_records; }

private:
    void log(const PromptRecord& r);
    std::vector<PromptRecord> m_records;
};
