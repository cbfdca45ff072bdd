#pragma once

#include <QObject>
#include <QString>

class TDataFiles;
class TTabStrip;
class TTaskCommands;
class TTaskList;

// What the user does to tabs: create, rename, delete, and drop tasks onto
// one. The commands change the task document (nothing is saved here: the
// titles and tabs reach Tasks.xml with the next save), and keep the strip
// and the list in step with it.
class TTabCommands final : public QObject {
    Q_OBJECT

public:
    // The commands follow what the user does on the strip. Tasks of a
    // deleted tab leave through `taskCommands`, which closes their notes
    // first.
    TTabCommands(TDataFiles& files, TTabStrip& strip, TTaskList& list, TTaskCommands& taskCommands,
                 QObject* parent);

    // Adds "New Tab" (or the first free "New Tab (n)"), selects it and
    // opens its rename box.
    void CreateTab();
    void StartTabRename();
    // Asks first when the tab holds tasks; the last tab is never deleted.
    void DeleteCurrentTab();
    // Removes the current tab with its tasks and renumbers the tasks of
    // the tabs after it.
    void RemoveCurrentTab();
    QString UniqueTabTitle(const QString& base) const;
    // The selected tasks go to tab `tab`; the current tab stays.
    void MoveSelectedTasksToTab(int tab);

    // What the strip reports: the tab chosen is kept for the next start,
    // and every keystroke in the rename box is the tab's title at once.
    void StoreLastTab(int tab);
    void StoreTabTitle(int tab, const QString& title);

private:
    TDataFiles& files_;
    TTabStrip& strip_;
    TTaskList& list_;
    TTaskCommands& taskCommands_;
};
