#pragma once

#include "data/DataU.h"
#include "data/ToDoU.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/main/TabStrip.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// A strip in a window of its own, over a task document and a configuration
// made from text.

inline constexpr std::string_view kConfiguration =
    "<Data><Configuration><LastTab>0</LastTab></Configuration></Data>";

inline std::string TasksWithTabs(const QStringList& titles, const std::string& tasks = {}) {
    std::string text = "<ToDoData><Tabs>";
    for (const QString& title : titles)
        text += "<ATab><Title>" + title.toStdString() + "</Title><Color>1</Color></ATab>";
    return text + "</Tabs><TaskData>" + tasks + "</TaskData></ToDoData>";
}

inline std::string Task(const char* subject, int tab, bool completed = false,
                        const char* category = "Work") {
    return std::string("<ToDo><Subject>") + subject + "</Subject><Tab>" + std::to_string(tab) +
           "</Tab><Completed>" + (completed ? "1" : "0") + "</Completed><Category>" + category +
           "</Category></ToDo>";
}

// A window with the strip on top and a stand-in for the task list below,
// the source of dragged rows. The strip's clock is the fixture's `now`.
class TabStrip : public ::testing::Test {
protected:
    void Make(const QStringList& titles, const std::string& tasks = {}, int width = 400) {
        document.LoadFromText(TasksWithTabs(titles, tasks));
        configuration.LoadFromText(kConfiguration);
        window.resize(width, 140);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        list = new QWidget(&window);
        column->addWidget(list, 1);
        strip = new TTabStrip(
            document,
            [this] {
                changeSawTab << strip->CurrentTab();
                return configuration.Data().Configuration();
            },
            &window);
        column->addWidget(strip);
        strip->SetRefreshTaskList([this] { refreshSawTab << strip->CurrentTab(); });
        strip->SetTickCount([this] { return now; });
        strip->SetDragSource(list);
        strip->AttachScrollButtonHook();
        strip->LoadTabs();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void Start(int lastTab) {
        configuration.Data().Configuration().SetLastTab(lastTab);
        strip->SelectStartTab(lastTab);
        changeSawTab.clear();
        refreshSawTab.clear();
    }

    QTabBar* Bar() const { return strip->TheTabSet(); }
    QLineEdit* Box() const { return strip->RenamerEdit(); }
    int LastTab() { return configuration.Data().Configuration().LastTab(); }
    QStringList Titles() {
        QStringList titles;
        const TXMLTabsType tabs = document.ToDoData().Tabs();
        for (int i = 0; i < tabs.Count(); ++i)
            titles << tabs.ATab(i).Title();
        return titles;
    }
    // What the bar shows, with its doubled ampersands read back as one.
    QStringList Entries() const {
        QStringList entries;
        for (int i = 0; i < Bar()->count(); ++i)
            entries << Bar()->tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&"));
        return entries;
    }
    // Each task as subject:tab.
    QStringList Tasks() {
        QStringList tasks;
        const TXMLTaskDataType all = document.ToDoData().TaskData();
        for (int i = 0; i < all.Count(); ++i)
            tasks << all.ToDo(i).Subject() + QLatin1Char(':') + QString::number(all.ToDo(i).Tab());
        return tasks;
    }
    void Press(int tab, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(Bar(), button, {}, Bar()->tabRect(tab).center());
    }
    QToolButton* ScrollButton(const char* name) const {
        return Bar()->findChild<QToolButton*>(QLatin1String(name));
    }
    // The tab's rectangle in the strip's coordinates, cut to what shows.
    QRect ShownRect(int tab) const {
        const QRect shown(0, 0,
                          ScrollButton("ScrollLeftButton")->isVisible()
                              ? ScrollButton("ScrollLeftButton")->x()
                              : Bar()->width(),
                          Bar()->height());
        return Bar()->tabRect(tab).intersected(shown).translated(Bar()->pos());
    }

    TToDoDocument document;
    TDataDocument configuration;
    TScriptedMessageBoxes boxes;
    QWidget window;
    QWidget* list = nullptr;
    TTabStrip* strip = nullptr;
    quint32 now = 1'000'000;
    // The current tab whenever LastTab was stored and whenever the list was
    // rebuilt.
    QList<int> changeSawTab;
    QList<int> refreshSawTab;
};
