#pragma once

#include <QString>
#include <cstdint>
#include <iterator>
#include <optional>

class TToDoDocument;

// Builds task files that look like a long-time user's: several tabs, the
// usual categories, subjects of everyday length, mixed priorities and due
// dates, reminders, some multi-line notes in German, Greek and Chinese,
// attachments and a share of finished tasks. Every task is written through
// the binding operations in the order the task editor writes them, so the
// file has exactly the form the program saves. The same seed gives the
// same file.
class TTaskFileGenerator {
public:
    explicit TTaskFileGenerator(std::uint64_t seed = 20051025) : state_(seed) {}

    // Replaces the document's content with the tabs, the categories and
    // `taskCount` tasks.
    void Fill(TToDoDocument& document, int taskCount);
    // Writes a task file of `taskCount` tasks to `path`; raises TError.
    void WriteFile(const QString& path, int taskCount);

    // Which reminders are armed, for trying the running program: `ahead`
    // reminders spread over the week after `now` and `pastDue` ones in the
    // days before it (a user back from a holiday), on tasks spread over
    // the whole list; every other reminder is off. `now` is a date-time
    // value (days since 30 December 1899). With `pastDueBalloons`, exactly
    // that many of the past-due reminders, spread evenly among them, ask
    // for the tray balloon and the others for the reminder window;
    // without it each task keeps the way it was made with.
    struct TReminderPlan {
        int ahead = 0;
        int pastDue = 0;
        double now = 0;
        std::optional<int> pastDueBalloons = {};
    };
    static void PlanReminders(TToDoDocument& document, const TReminderPlan& plan);

private:
    std::uint32_t Next();
    int Below(int bound) { return int(Next() % std::uint32_t(bound)); }
    bool Percent(int chance) { return Below(100) < chance; }
    template <class List> const auto& Pick(const List& list) {
        return list[size_t(Below(int(std::size(list))))];
    }

    QString Subject();
    QString Notes();
    QString AttachmentPath();

    std::uint64_t state_;
};
