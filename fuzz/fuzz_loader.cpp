// Feeds arbitrary bytes to both document loaders. Whatever loads is read
// through every binding operation, saved, and must load again: a file the
// program wrote itself must never be one it refuses at the next start.

#include "data/DataU.h"
#include "data/ToDoU.h"
#include "util/Error.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A value that cannot be read ends only that read, as it would end one
// command in the program; the next read goes on.
template <class Read> void Attempt(Read read) {
    try {
        read();
    } catch (const TError&) {
    }
}

template <class Collection, class Visit> void ForEachItem(Collection collection, Visit visit) {
    int count = 0;
    Attempt([&] { count = collection.Count(); });
    for (int i = 0; i < count; ++i)
        Attempt([&] { visit(collection.At(i)); });
}

void ReadCategory(const TXMLCategoryType& category) {
    Attempt([&] { category.Name(); });
    Attempt([&] { category.Image(); });
}

void ReadTask(const TXMLToDoType& task) {
    Attempt([&] { task.Subject(); });
    Attempt([&] { task.Tab(); });
    Attempt([&] { task.UseDueDate(); });
    Attempt([&] { task.DueDate(); });
    Attempt([&] { task.Priority(); });
    Attempt([&] { task.Category(); });
    Attempt([&] {
        const TXMLReminderType reminder = task.Reminder();
        Attempt([&] { reminder.Enabled(); });
        Attempt([&] { reminder.Time(); });
        Attempt([&] { reminder.UseSound(); });
        Attempt([&] { reminder.Sound(); });
        Attempt([&] { reminder.SysTrayNotify(); });
    });
    Attempt([&] { task.Description(); });
    Attempt([&] { task.Attachment(); });
    Attempt([&] { task.Completed(); });
    Attempt([&] { task.RawSubject(); });
    Attempt([&] { task.RawDescription(); });
}

void ReadEverything(TToDoDocument& document) {
    const TXMLToDoDataType root = document.ToDoData();
    Attempt([&] { ForEachItem(root.TaskData(), ReadTask); });
    Attempt([&] { ForEachItem(root.Categories(), ReadCategory); });
    Attempt([&] {
        ForEachItem(root.Tabs(), [](const TXMLATabType& tab) {
            Attempt([&] { tab.Title(); });
            Attempt([&] { tab.Color(); });
        });
    });
}

void ReadEverything(TDataDocument& document) {
    const TXMLDataType root = document.Data();
    Attempt([&] { ForEachItem(root.DefaultCategories(), ReadCategory); });
    Attempt([&] {
        const TXMLConfigurationType configuration = root.Configuration();
        Attempt([&] { configuration.LastTab(); });
        Attempt([&] { configuration.LastTaskSort(); });
        Attempt([&] { configuration.LastTaskCategory(); });
        Attempt([&] { configuration.OnStartup(); });
        Attempt([&] { configuration.HotKeyEnabled(); });
        Attempt([&] {
            const TXMLHotKeyType hotKey = configuration.HotKey();
            Attempt([&] { hotKey.Shift(); });
            Attempt([&] { hotKey.Ctrl(); });
            Attempt([&] { hotKey.Alt(); });
            Attempt([&] { hotKey.Key(); });
        });
        Attempt([&] { configuration.CheckForUpdates(); });
        Attempt([&] { configuration.StickToBorders(); });
        Attempt([&] { configuration.SpecialFX(); });
        Attempt([&] { configuration.AlwaysOnTop(); });
        Attempt([&] { configuration.ShowWelcome(); });
        Attempt([&] { configuration.IWantToVisible(); });
        Attempt([&] { configuration.WebSite(); });
    });
}

[[noreturn]] void Fail(const char* what, const std::string& saved, const TError* error) {
    std::fprintf(stderr, "%s\n", what);
    if (error)
        std::fprintf(stderr, "reason: %s\n", error->what());
    std::fprintf(stderr, "saved text (%zu bytes):\n%s\n", saved.size(), saved.c_str());
    std::abort();
}

// Loads a saved text, which must succeed, reads everything and saves again.
template <class Document> std::string Reload(const std::string& saved) {
    Document document;
    try {
        document.LoadFromText(saved, QStringLiteral("saved text"));
    } catch (const TError& error) {
        Fail("A saved document does not load again.", saved, &error);
    }
    ReadEverything(document);
    return document.SaveToText();
}

template <class Document> void LoadReadSaveReload(std::string_view bytes) {
    Document document;
    try {
        document.LoadFromText(bytes, QStringLiteral("fuzz input"));
    } catch (const TError&) {
        return;
    }
    ReadEverything(document);
    const std::string first = document.SaveToText();
    // The first save may still tidy what a hand-made file held (whitespace
    // written as character references, "--" inside comments); from then on
    // a file must not drift from save to save.
    const std::string second = Reload<Document>(first);
    if (Reload<Document>(second) != second)
        Fail("A saved document changes with every save.", second, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    LoadReadSaveReload<TToDoDocument>(bytes);
    LoadReadSaveReload<TDataDocument>(bytes);
    return 0;
}
