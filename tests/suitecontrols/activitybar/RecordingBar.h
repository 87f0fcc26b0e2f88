#pragma once

#include "TestSupport.h"
#include "suitecontrols/activitybar/ActivityBar.h"

#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

/// The bar without widgets, recording what it asks of its widget side: layout passes, repaints,
/// built-in icons shown, events and announcements.
class RecordingBar : public ActivityBar {
public:
    explicit RecordingBar(QString module = QString()) : m_module(std::move(module)) { UserControl_Initialize(); }

    using ActivityBar::EjecutarClickItem;
    using ActivityBar::EnsureCapacity;
    using ActivityBar::MarcarItemHover;
    using ActivityBar::UserControl_LostFocus;

    int relayouts = 0;
    std::vector<int> repaints;
    std::map<int, int> builtinIcon; ///< position -> built-in icon shown on its tile
    QStringList events;             ///< "click:KEY", "check:Caption:1"
    QStringList announced;
    std::function<void(const QString&)> onClick;
    std::function<void(const QString&, bool)> onCheck;

protected:
    void layoutPass() override { ++relayouts; }
    void repaintItem(int index) override { repaints.push_back(index); }
    void showBuiltinIcon(int position, int icon) override { builtinIcon[position] = icon; }
    void raiseClick(const QString& key) override {
        events << QStringLiteral("click:") + key;
        if (onClick)
            onClick(key);
    }
    void raiseCheckClick(const QString& caption, bool checked) override {
        events << QStringLiteral("check:%1:%2").arg(caption).arg(checked ? 1 : 0);
        if (onCheck)
            onCheck(caption, checked);
    }
    void announce(const QString& name) override { announced << name; }
    QString moduleFolder() const override { return m_module; }

private:
    QString m_module;
};

/// A test folder of its own as the program folder, and "ana" as the current user.
class BarTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        m_user.emplace("USERNAME", "ana");
    }
    void TearDown() override {
        m_user.reset();
        PromptTest::TearDown();
    }

private:
    std::optional<EnvGuard> m_user;
};
