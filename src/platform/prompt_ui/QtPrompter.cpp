#include "QtPrompter.h"

#include "WindowOwner.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace {
QString titleOr(const QString& title) {
    return title.isEmpty() ? defaultPromptTitle() : title;
}

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
    case mb::Critical:
        return QMessageBox::Critical;
    case mb::Question:
        return QMessageBox::Question;
    case mb::Exclamation:
        return QMessageBox::Warning;
    case mb::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct ButtonDef {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonDef> buttonsOf(int style) {
    switch (mb::buttons(style)) {
    case mb::OkCancel:
        return {{QMessageBox::Ok, mb::Ok}, {QMessageBox::Cancel, mb::Cancel}};
    case mb::AbortRetryIgnore:
        return {{QMessageBox::Abort, mb::Abort}, {QMessageBox::Retry, mb::Retry}, {QMessageBox::Ignore, mb::Ignore}};
    case mb::YesNoCancel:
        return {{QMessageBox::Yes, mb::Yes}, {QMessageBox::No, mb::No}, {QMessageBox::Cancel, mb::Cancel}};
    case mb::YesNo:
        return {{QMessageBox::Yes, mb::Yes}, {QMessageBox::No, mb::No}};
    case mb::RetryCancel:
        return {{QMessageBox::Retry, mb::Retry}, {QMessageBox::Cancel, mb::Cancel}};
    default:
        return {{QMessageBox::Ok, mb::Ok}};
    }
}

/// A message box placed by the program once it has its size: over the middle of its owner's window, frame
/// included, or of the screen when it has no framed window to belong to (the start-up), not wherever the window
/// manager finds room. The size is known only once the box lays itself out as it shows, so the box is placed then,
/// before it reaches the screen.
class PlacedMessageBox : public QMessageBox {
public:
    explicit PlacedMessageBox(QWidget* owner)
        : QMessageBox(owner), m_owner(owner), m_away(QApplication::activeWindow() == nullptr) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (event->spontaneous())
            return;
        centreOver(this, m_owner);
        if (m_away)
            QTimer::singleShot(0, this, [this] { askForAttention(); }); // once the window system has the box
    }

private:
    /// A box that opens while the person works in another program (a publication's question, asked while he went
    /// on with something else) waits for an answer nobody sees: the window it belongs to comes to the front with
    /// it, and the desktop marks that window as asking for attention until the person turns to it.
    void askForAttention() {
        if (!isVisible())
            return;
        if (m_owner)
            m_owner->raise();
        raise();
        QApplication::alert(m_owner ? m_owner.data() : static_cast<QWidget*>(this));
    }

    QPointer<QWidget> m_owner;
    const bool m_away; ///< no window of the program was active when the box was made
};

// Spanish captions, as the program's users know the boxes.
QString captionOf(int answer) {
    switch (answer) {
    case mb::Ok:
        return QStringLiteral("Aceptar");
    case mb::Cancel:
        return QStringLiteral("Cancelar");
    case mb::Abort:
        return QStringLiteral("Anular");
    case mb::Retry:
        return QStringLiteral("Reintentar");
    case mb::Ignore:
        return QStringLiteral("Omitir");
    case mb::Yes:
        return QStringLiteral("Sí");
    case mb::No:
        return QStringLiteral("No");
    default:
        return QString();
    }
}
} // namespace

QtPrompter::QtPrompter() {
    followActiveWindow();
}

int QtPrompter::msgBox(const QString& text, int style, const QString& title) {
    QWidget* owner = ownerWindow();
    PlacedMessageBox box(owner);
    box.setWindowTitle(titleOr(title));
    box.setTextFormat(Qt::PlainText); // error texts come from drivers and data: never markup
    box.setText(text);
    box.setIcon(iconOf(style));
    const std::vector<ButtonDef> defs = buttonsOf(style);
    std::vector<QPushButton*> buttons;
    for (const ButtonDef& d : defs) {
        QPushButton* b = box.addButton(d.button);
        b->setText(captionOf(d.answer));
        buttons.push_back(b);
    }
    const size_t defaultIndex = (style & mb::DefaultButton3) ? 2 : (style & mb::DefaultButton2) ? 1 : 0;
    box.setDefaultButton(buttons[std::min(defaultIndex, buttons.size() - 1)]);
    // Escape answers like the close box: Cancel where there is one, OK for an OK-only box.
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].answer == mb::Cancel || (defs.size() == 1 && defs[i].answer == mb::Ok))
            box.setEscapeButton(buttons[i]);
    }
    box.exec();
    for (size_t i = 0; i < defs.size(); ++i) {
        if (box.clickedButton() == buttons[i])
            return defs[i].answer;
    }
    return mb::safeDefault(style);
}

std::optional<QString> QtPrompter::inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(ownerWindow(), titleOr(title), prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtPrompter::secretInputBox(const QString& prompt, const QString& title) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(ownerWindow(), titleOr(title), prompt, QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtPrompter::openFile(const QString& title, const QString& filter, const QString& initialFolder) {
    const QString file =
        QFileDialog::getOpenFileName(ownerWindow(), titleOr(title), initialFolder, translateFilter(filter));
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

std::optional<QString> QtPrompter::saveFile(const QString& title, const QString& filter, const QString& initialFolder) {
    const QString file =
        QFileDialog::getSaveFileName(ownerWindow(), titleOr(title), initialFolder, translateFilter(filter));
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

QString QtPrompter::translateFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            for (const QString& v : {t, t.toLower(), t.toUpper()}) {
                if (!v.isEmpty() && !patterns.contains(v))
                    patterns << v;
            }
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        out << (description.isEmpty() ? patterns.join(u' ') : description) + QStringLiteral(" (") +
                   patterns.join(u' ') + u')';
    }
    if (out.isEmpty() && !filter.trimmed().isEmpty())
        out << filter.trimmed();
    return out.join(QStringLiteral(";;"));
}

void installPromptFace(RunMode mode) {
    if (mode == RunMode::Unattended)
        Prompter::seam().install(std::make_unique<UnattendedPrompter>());
    else
        Prompter::seam().install(std::make_unique<QtPrompter>());
}
