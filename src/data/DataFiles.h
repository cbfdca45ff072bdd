#pragma once

#include "data/DataU.h"
#include "data/ToDoU.h"

#include <QString>
#include <memory>
#include <string>

class TClock;
class TSaveOrder;

// The task file's text taken at one moment, written later on any thread:
// a save of thousands of tasks whose writing need not hold up the window.
// It never replaces a text taken after it.
class TTasksSnapshot final {
public:
    // Raises TError naming the file; the old file stays whole on failure.
    void Write() const;

private:
    friend class TDataFiles;
    QString path_;
    std::string text_;
    quint64 ticket_ = 0;
    std::shared_ptr<TSaveOrder> order_;
};

// Where the two data files and their fallbacks live: the folder of the
// executable, whatever the working folder.
struct TDataPaths {
    QString Folder;
    QString Configuration;
    QString ConfigurationFallback;
    QString Tasks;
    QString TasksFallback;

    static TDataPaths InFolder(const QString& folder);
};

// The two process-wide documents and the files behind them: the only copy
// of the user's data while the program runs.
class TDataFiles {
public:
    enum class LoadResult { Loaded, ConfigurationUnreadable, TasksUnreadable };

    // The clock dates the names of set-aside files.
    TDataFiles(TDataPaths paths, const TClock& clock);

    // Loads Data.xml, then Tasks.xml. A file that cannot be read is set
    // aside under a new name beside it, its fallback is copied to its path
    // and loaded from there. The task file is not tried when the
    // configuration cannot be read even from its fallback.
    LoadResult LoadDataFiles();

    // Write one document to its file; raise TError on failure, leaving the
    // file and the document as they were.
    void SaveConfiguration() const;
    void SaveTasks() const;
    // Writes the sync account and the tabs' calendars at once, each file
    // whole or not at all, in the order that never leaves a task file
    // naming calendars of an account the configuration file lacks. Only
    // the account goes into Data.xml: the other settings there stay as
    // they were last saved, until the program's end. Raises TError.
    void SaveSyncSetup();
    // The task document's text now, for writing on another thread; only
    // reads the document, so it runs on the document's thread.
    TTasksSnapshot TakeTasksSnapshot() const;

    TDataDocument& Configuration() { return configuration_; }
    TToDoDocument& Tasks() { return tasks_; }
    TXMLConfigurationType Settings() { return configuration_.Data().Configuration(); }
    const TDataPaths& Paths() const { return paths_; }

private:
    bool LoadWithFallback(TXMLDocument& document, const QString& path, const QString& fallback);
    bool SetAside(const QString& path) const;
    void SaveSyncAccount() const;

    TDataPaths paths_;
    TDataDocument configuration_;
    TToDoDocument tasks_;
    const TClock& clock_;
    std::shared_ptr<TSaveOrder> tasksOrder_;
};

// Gives an empty category list of the task document the default
// categories of the configuration, in their order and with their icons.
void SeedTaskCategories(TXMLToDoDataType tasks, TXMLDataType configuration);
