#include "data/DataFiles.h"

#include "util/Clock.h"
#include "util/Error.h"
#include "util/SaveOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TDataPaths TDataPaths::InFolder(const QString& folder) {
    const QDir dir(folder);
    return {dir.absolutePath() + QLatin1Char('/'), dir.absoluteFilePath(QStringLiteral("Data.xml")),
            dir.absoluteFilePath(QStringLiteral("Backup.xml")),
            dir.absoluteFilePath(QStringLiteral("Tasks.xml")),
            dir.absoluteFilePath(QStringLiteral("DefaultTasks.xml"))};
}

TDataFiles::TDataFiles(TDataPaths paths, const TClock& clock)
    : paths_(std::move(paths)), clock_(clock), tasksOrder_(std::make_shared<TSaveOrder>()) {}

TDataFiles::LoadResult TDataFiles::LoadDataFiles() {
    if (!LoadWithFallback(configuration_, paths_.Configuration, paths_.ConfigurationFallback))
        return LoadResult::ConfigurationUnreadable;
    if (!LoadWithFallback(tasks_, paths_.Tasks, paths_.TasksFallback))
        return LoadResult::TasksUnreadable;
    return LoadResult::Loaded;
}

bool TDataFiles::LoadWithFallback(TXMLDocument& document, const QString& path,
                                  const QString& fallback) {
    try {
        document.LoadFromFile(path);
        return true;
    } catch (const TError&) {
    }
    // The unreadable file may still hold the user's work: it is kept under
    // another name, never overwritten. When it cannot be moved aside, the
    // fallback is not copied over it either.
    if (QFile::exists(path) && !SetAside(path))
        return false;
    QFile::copy(fallback, path);
    try {
        document.LoadFromFile(path);
        return true;
    } catch (const TError&) {
        return false;
    }
}

bool TDataFiles::SetAside(const QString& path) const {
    const QString stem = path + QStringLiteral(".unreadable-") +
                         clock_.Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    for (int n = 2; QFile::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, target);
}

void TDataFiles::SaveConfiguration() const {
    configuration_.SaveToFile(paths_.Configuration);
}

void TDataFiles::SaveTasks() const {
    tasksOrder_->Write(tasksOrder_->Take(), [this] { tasks_.SaveToFile(paths_.Tasks); });
}

void TDataFiles::SaveSyncSetup() {
    const TXMLConfigurationType settings = Settings();
    const bool hasAccount = settings.HasSync() && !settings.Sync().Server().isEmpty();
    if (hasAccount) {
        SaveSyncAccount();
        SaveTasks();
    } else {
        SaveTasks();
        SaveSyncAccount();
    }
}

// The file as last saved, with the account as it is now.
void TDataFiles::SaveSyncAccount() const {
    TDataDocument saved;
    try {
        saved.LoadFromFile(paths_.Configuration);
    } catch (const TError&) {
        // Nothing readable to keep: the whole configuration is written.
        return SaveConfiguration();
    }
    const char* const configurationName = TXMLConfigurationType::kElementName;
    const char* const syncName = TXMLSyncType::kElementName;
    pugi::xml_node target = saved.RootElement().child(configurationName);
    if (!target)
        target = saved.RootElement().prepend_child(configurationName);
    const pugi::xml_node account =
        configuration_.RootElement().child(configurationName).child(syncName);
    const pugi::xml_node old = target.child(syncName);
    if (account && old)
        target.insert_copy_before(account, old);
    else if (account)
        target.append_copy(account);
    if (old)
        target.remove_child(old);
    saved.SaveToFile(paths_.Configuration);
}

TTasksSnapshot TDataFiles::TakeTasksSnapshot() const {
    if (!tasks_.IsLoaded())
        throw TError(QStringLiteral("Cannot save \"%1\": nothing was loaded.").arg(paths_.Tasks));
    TTasksSnapshot snapshot;
    snapshot.path_ = paths_.Tasks;
    // The file written last is about as long as the text now.
    const qint64 lastSize = QFileInfo(paths_.Tasks).size();
    snapshot.text_ = tasks_.SaveToText(size_t(lastSize + lastSize / 8));
    snapshot.ticket_ = tasksOrder_->Take();
    snapshot.order_ = tasksOrder_;
    return snapshot;
}

void TTasksSnapshot::Write() const {
    order_->Write(ticket_, [this] { TXMLDocument::SaveTextToFile(path_, text_); });
}

void SeedTaskCategories(TXMLToDoDataType tasks, TXMLDataType configuration) {
    const TXMLCategoriesType categories = tasks.Categories();
    if (categories.Count() > 0)
        return;
    categories.Clear();
    const TXMLDefaultCategoriesType defaults = configuration.DefaultCategories();
    for (int i = 0; i < defaults.Count(); ++i) {
        const TXMLCategoryType category = categories.Add();
        category.SetName(defaults.Category(i).Name());
        category.SetImage(defaults.Category(i).Image());
    }
}
