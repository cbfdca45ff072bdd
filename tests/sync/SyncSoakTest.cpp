// A long, seeded run of two devices on one calendar: this computer's sync
// (in process, now and then a separate program killed with SIGKILL) and
// python3-caldav (tests/sync/soak_peer.py), both through
// tests/sync/quirk_proxy.py, which fails some of their requests in the ways
// other servers and networks do. Both sides create tasks, change their
// fields, finish, remove and (here) move them to a tab that is not synced
// and back. A model replays the same operations and merges them as the
// merge rule says at each of this computer's syncs; in the end both sides
// hold what the model holds, field for field, and no UID twice.
//
// TASKLUME_SOAK_SEED replays a seed (the operations and the proxy's dice;
// where requests run side by side a die may fall on another request).
// TASKLUME_SOAK_OPERATIONS sets how many operations the two sides make.
#include "QuirkProxy.h"
#include "RadicaleServer.h"
#include "SyncComputer.h"
#include "support/TestFiles.h"
#include "sync/TaskElement.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

constexpr int kTimeLimitMs = 2000;
// The other device gives up on a stalled answer sooner: it tries again
// anyway, and the soak waits less.
constexpr int kPeerTimeLimitMs = 1000;
// A stalled answer waits this much longer than the sync's time limit.
constexpr int kStallBeyondLimitMs = 500;
constexpr double kFailingFraction = 0.05;
constexpr int kOtherTab = 0, kSyncedTab = 1; // the computer's tabs: one not synced first
constexpr int kTriesPerSync = 40;
// One of this many operations is followed by a sync here, and one of this
// many of those syncs is a separate program killed at a random moment.
constexpr int kOperationsPerSync = 10;
constexpr int kSyncsPerKill = 4;
// Beyond this many tasks new ones come rarely: Radicale reads its whole
// collection for every object it stores.
constexpr int kRoomyCalendar = 40;

int OperationCount() {
    const int asked = qEnvironmentVariableIntValue("TASKLUME_SOAK_OPERATIONS");
    return asked > 0 ? asked : 150;
}

quint32 SoakSeed() {
    bool given = false;
    const quint32 seed = qEnvironmentVariable("TASKLUME_SOAK_SEED").toUInt(&given);
    return given ? seed : QRandomGenerator::global()->generate();
}

// ---- the edited fields, in one form for both sides ---------------------------

enum class TField { Subject, Notes, Priority, Category, Due, Finished };
constexpr TField kFields[] = {TField::Subject,  TField::Notes, TField::Priority,
                              TField::Category, TField::Due,   TField::Finished};
const QStringList kCategories = {QString(), QStringLiteral("Work"), QStringLiteral("Home"),
                                 QStringLiteral("Errands"), QStringLiteral("Garden")};
const QStringList kPriorityNames = {QStringLiteral("low"), QStringLiteral("normal"),
                                    QStringLiteral("high")};

struct TSoakTask {
    QString subject;
    QString notes;
    TPriority priority = TPriority::Normal;
    QString category;
    std::optional<QDate> due;
    bool finished = false;
    friend bool operator==(const TSoakTask&, const TSoakTask&) = default;
};

const char* FieldName(TField field) {
    static const char* const names[] = {"subject",  "notes", "priority",
                                        "category", "due",   "finished"};
    return names[int(field)];
}

QJsonValue FieldValue(const TSoakTask& task, TField field) {
    switch (field) {
    case TField::Subject:
        return task.subject;
    case TField::Notes:
        return task.notes;
    case TField::Priority:
        return kPriorityNames[int(task.priority)];
    case TField::Category:
        return task.category;
    case TField::Due:
        return task.due ? task.due->toString(Qt::ISODate) : QString();
    case TField::Finished:
        return task.finished;
    }
    return {};
}

void SetFieldValue(TSoakTask& task, TField field, const QJsonValue& value) {
    switch (field) {
    case TField::Subject:
        task.subject = value.toString();
        break;
    case TField::Notes:
        task.notes = value.toString();
        break;
    case TField::Priority:
        task.priority = TPriority(kPriorityNames.indexOf(value.toString()));
        break;
    case TField::Category:
        task.category = value.toString();
        break;
    case TField::Due:
        task.due = value.toString().isEmpty()
                       ? std::nullopt
                       : std::optional(QDate::fromString(value.toString(), Qt::ISODate));
        break;
    case TField::Finished:
        task.finished = value.toBool();
        break;
    }
}

std::string Text(const QJsonValue& value) {
    return value.isBool() ? (value.toBool() ? "true" : "false")
                          : '"' + value.toString().toStdString() + '"';
}

QJsonObject ToJson(const TSoakTask& task) {
    QJsonObject object;
    for (const TField field : kFields)
        object.insert(QString::fromLatin1(FieldName(field)), FieldValue(task, field));
    return object;
}

TSoakTask FromJson(const QJsonObject& object) {
    TSoakTask task;
    for (const TField field : kFields)
        SetFieldValue(task, field, object.value(QString::fromLatin1(FieldName(field))));
    return task;
}

TSoakTask FromValues(const TTaskValues& values) {
    return {values.subject,  values.notes, values.priority,
            values.category, values.due,   values.finished};
}

// ---- the other device ----------------------------------------------------------

// tests/sync/soak_peer.py, one process for the whole soak.
class TSoakPeer final {
public:
    TSoakPeer(const QUrl& calendar, int timeoutMs) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {SourceTreeFile(QStringLiteral("tests/sync/soak_peer.py")),
                        calendar.toString(), QString::fromLatin1(TRadicaleServer::kUser),
                        QString::fromLatin1(TRadicaleServer::kPassword),
                        QString::number(timeoutMs / 1000.0)});
        process_.waitForStarted();
    }
    ~TSoakPeer() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished();
    }
    TSoakPeer(const TSoakPeer&) = delete;
    TSoakPeer& operator=(const TSoakPeer&) = delete;

    // Sends a command and gives the answer; an error or no answer is
    // given as {"error": ...}.
    QJsonObject Command(const QJsonObject& command) {
        process_.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        // Each try of the peer's may wait out a stalled answer.
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(120000))
                return {{QStringLiteral("error"), QStringLiteral("the peer did not answer")}};
        return QJsonDocument::fromJson(process_.readLine()).object();
    }

private:
    QProcess process_;
};

// ---- the model ---------------------------------------------------------------------

// One task as both sides last agreed on it, as it is here (in the synced
// tab) and as it is on the server; none where that side does not hold it.
struct TModelTask {
    std::optional<TSoakTask> agreed, here, there;
};

// The merge rule, per task: a field changed on one side only takes that
// side's value, one changed on both keeps this computer's; an edit on
// either side wins over a removal on the other.
std::optional<TSoakTask> Merged(const TModelTask& task) {
    if (!task.agreed)
        return task.here ? task.here : task.there;
    if (!task.here)
        return task.there && !(*task.there == *task.agreed) ? task.there : std::nullopt;
    if (!task.there)
        return *task.here == *task.agreed ? std::nullopt : task.here;
    TSoakTask merged = *task.there;
    for (const TField field : kFields)
        if (FieldValue(*task.here, field) != FieldValue(*task.agreed, field))
            SetFieldValue(merged, field, FieldValue(*task.here, field));
    return merged;
}

// ---- the soak ----------------------------------------------------------------------

enum class TSide { Here, There };

class TSoak final {
public:
    TSoak(quint32 seed, TQuirkProxy& proxy, const QString& calendar)
        : seed_(seed), random_(seed), proxy_(proxy), calendarUrl_(proxy.CalendarUrl(calendar)),
          peer_(calendarUrl_, kPeerTimeLimitMs) {
        TDavAccount account;
        account.server = proxy.Root();
        account.user = QString::fromLatin1(TRadicaleServer::kUser);
        account.password = QString::fromLatin1(TRadicaleServer::kPassword);
        account.timeoutMs = kTimeLimitMs;
        computer_ = std::make_unique<TSyncComputer>(account, calendarUrl_, true, kSyncedTab);
    }

    void Run(int operations) {
        for (int done = 0; done < operations && !testing::Test::HasFailure();) {
            if (Operate(random_.bounded(2) ? TSide::Here : TSide::There))
                ++done;
            if (random_.bounded(kOperationsPerSync) == 0)
                SyncHere(random_.bounded(kSyncsPerKill) == 0);
        }
    }

    // Both sides quiet: no request fails any more, and the last sync here.
    void Settle() {
        proxy_.Clear();
        SyncHere(false);
    }

    void ExpectBothSidesAsTheModel();
    int Kills() const { return kills_; }
    int Syncs() const { return syncs_; }

private:
    bool Operate(TSide side);
    bool Create(TSide side);
    bool Edit(TSide side);
    bool Remove(TSide side);
    bool MoveOut();
    bool MoveBack();

    void SyncHere(bool killed);
    void KilledSync();
    void ExpectHereAsTheModel();

    // The UIDs of the tasks that side may change now.
    std::vector<QString> Editable(TSide side) const;
    QString Pick(const std::vector<QString>& uids) {
        return uids[size_t(random_.bounded(int(uids.size())))];
    }
    std::optional<TSoakTask>& Side(TModelTask& task, TSide side) {
        return side == TSide::Here ? task.here : task.there;
    }
    TSoakTask NewTask(TSide side);
    // A value of the field that is neither the task's now nor the agreed
    // one: a side never changes a field back, so an edit always shows.
    std::optional<QJsonValue> NewValue(TField field, const TSoakTask& now,
                                       const std::optional<TSoakTask>& agreed);
    QString Word(TSide side) const { return side == TSide::Here ? "here" : "there"; }

    void WriteHere(const QString& uid, const TSoakTask& task);
    void PeerDoes(const QJsonObject& command);
    std::string Where() const { return "seed " + std::to_string(seed_) + ": "; }

    quint32 seed_;
    QRandomGenerator random_;
    TQuirkProxy& proxy_;
    QUrl calendarUrl_;
    TSoakPeer peer_;
    std::unique_ptr<TSyncComputer> computer_;

    std::map<QString, TModelTask> tasks_;
    std::map<QString, TSoakTask> parked_; // moved here to the tab that is not synced
    // Removals since the last sync, one a side at most: the guard against
    // many removals stays quiet.
    bool removedHere_ = false, removedThere_ = false;
    int serial_ = 0, kills_ = 0, syncs_ = 0;
};

bool TSoak::Operate(TSide side) {
    int live = 0;
    for (auto& [uid, task] : tasks_)
        live += Side(task, side).has_value();
    const int createWeight = live < kRoomyCalendar ? 3 : 1;
    const int roll = random_.bounded(createWeight + 12);
    if (roll < createWeight)
        return Create(side);
    if (roll < createWeight + 9)
        return Edit(side);
    if (roll < createWeight + 10)
        return Remove(side);
    if (side == TSide::There)
        return Edit(side);
    return roll < createWeight + 11 ? MoveOut() : MoveBack();
}

TSoakTask TSoak::NewTask(TSide side) {
    TSoakTask task;
    task.subject = QStringLiteral("Task %1 made %2").arg(++serial_).arg(Word(side));
    if (random_.bounded(2))
        task.notes = QStringLiteral("Notes %1, written %2").arg(serial_).arg(Word(side));
    task.priority = TPriority(random_.bounded(3));
    task.category = kCategories[random_.bounded(int(kCategories.size()))];
    if (random_.bounded(2))
        task.due = QDate(2030, 1, 1).addDays(random_.bounded(700));
    task.finished = random_.bounded(6) == 0;
    return task;
}

bool TSoak::Create(TSide side) {
    const QString uid =
        QStringLiteral("%1-%2").arg(side == TSide::Here ? "here" : "peer").arg(serial_ + 1);
    const TSoakTask task = NewTask(side);
    if (side == TSide::Here) {
        computer_->AddTask(task.subject).SetUid(uid);
        WriteHere(uid, task);
    } else {
        PeerDoes({{QStringLiteral("create"), uid}, {QStringLiteral("values"), ToJson(task)}});
    }
    Side(tasks_[uid], side) = task;
    return true;
}

std::vector<QString> TSoak::Editable(TSide side) const {
    std::vector<QString> uids;
    for (const auto& [uid, task] : tasks_) {
        const auto& value = side == TSide::Here ? task.here : task.there;
        // A task moved out of the synced tab here is removed from the
        // server at the next sync; changed there meanwhile, it would come
        // back beside itself, so the peer leaves it alone.
        if (value && (side == TSide::Here || !parked_.contains(uid)))
            uids.push_back(uid);
    }
    return uids;
}

std::optional<QJsonValue> TSoak::NewValue(TField field, const TSoakTask& now,
                                          const std::optional<TSoakTask>& agreed) {
    std::vector<QJsonValue> choices;
    switch (field) {
    case TField::Subject:
        choices = {QStringLiteral("Task %1 renamed").arg(++serial_)};
        break;
    case TField::Notes:
        choices = {QStringLiteral("Notes %1, rewritten").arg(++serial_), QString()};
        break;
    case TField::Priority:
        for (const QString& name : kPriorityNames)
            choices.push_back(name);
        break;
    case TField::Category:
        for (const QString& name : kCategories)
            choices.push_back(name);
        break;
    case TField::Due:
        choices = {QDate(2030, 1, 1).addDays(random_.bounded(700)).toString(Qt::ISODate),
                   QString()};
        break;
    case TField::Finished:
        choices = {true, false};
        break;
    }
    std::erase_if(choices, [&](const QJsonValue& value) {
        return value == FieldValue(now, field) || (agreed && value == FieldValue(*agreed, field));
    });
    if (choices.empty())
        return std::nullopt;
    return choices[random_.bounded(int(choices.size()))];
}

bool TSoak::Edit(TSide side) {
    const std::vector<QString> uids = Editable(side);
    if (uids.empty())
        return false;
    const QString uid = Pick(uids);
    TModelTask& task = tasks_[uid];
    TSoakTask& now = *Side(task, side);
    const TField field = kFields[random_.bounded(int(std::size(kFields)))];
    const std::optional<QJsonValue> value = NewValue(field, now, task.agreed);
    if (!value)
        return false;
    SetFieldValue(now, field, *value);
    if (side == TSide::Here)
        WriteHere(uid, now);
    else
        PeerDoes({{QStringLiteral("set"), uid},
                  {QStringLiteral("field"), QString::fromLatin1(FieldName(field))},
                  {QStringLiteral("value"), *value}});
    return true;
}

bool TSoak::Remove(TSide side) {
    bool& removed = side == TSide::Here ? removedHere_ : removedThere_;
    const std::vector<QString> uids = Editable(side);
    if (removed || uids.empty())
        return false;
    const QString uid = Pick(uids);
    if (side == TSide::Here)
        computer_->Remove(*computer_->TaskByUid(uid));
    else
        PeerDoes({{QStringLiteral("delete"), uid}});
    Side(tasks_[uid], side).reset();
    removed = true;
    return true;
}

// Out of the synced tab, a removal for the server. Not a task changed
// there since the last sync: that edit would win and bring it back while
// it is here in the other tab too.
bool TSoak::MoveOut() {
    std::vector<QString> uids;
    for (const auto& [uid, task] : tasks_)
        if (task.here && (!task.agreed || !task.there || *task.there == *task.agreed))
            uids.push_back(uid);
    if (removedHere_ || uids.empty())
        return false;
    const QString uid = Pick(uids);
    TModelTask& task = tasks_[uid];
    computer_->TaskByUid(uid)->SetTab(kOtherTab);
    parked_[uid] = *task.here;
    task.here.reset();
    removedHere_ = true;
    return true;
}

bool TSoak::MoveBack() {
    if (parked_.empty())
        return false;
    std::vector<QString> uids;
    for (const auto& [uid, task] : parked_)
        uids.push_back(uid);
    const QString uid = Pick(uids);
    computer_->TaskByUid(uid)->SetTab(kSyncedTab);
    tasks_[uid].here = parked_[uid];
    parked_.erase(uid);
    return true;
}

void TSoak::WriteHere(const QString& uid, const TSoakTask& task) {
    const TXMLToDoType element = *computer_->TaskByUid(uid);
    TTaskValues values = TaskElement::Read(element);
    values.subject = task.subject;
    values.notes = task.notes;
    values.priority = task.priority;
    values.category = task.category;
    values.due = task.due;
    values.finished = task.finished;
    TaskElement::Write(element, values,
                       TTaskField::Subject | TTaskField::Notes | TTaskField::Priority |
                           TTaskField::Category | TTaskField::Due | TTaskField::Finished);
}

void TSoak::PeerDoes(const QJsonObject& command) {
    const QJsonObject answer = peer_.Command(command);
    EXPECT_FALSE(answer.contains(QStringLiteral("error")))
        << Where() << "the peer failed "
        << QJsonDocument(command).toJson(QJsonDocument::Compact).toStdString() << ": "
        << answer.value(QStringLiteral("error")).toString().toStdString();
}

// ---- syncs -----------------------------------------------------------------------------

// Runs the sync here until a run succeeds: one merge point of the model,
// however many runs failed on the way.
void TSoak::SyncHere(bool killed) {
    ++syncs_;
    if (killed)
        KilledSync();
    TSyncComputer::TRun run;
    for (int tries = 0; tries < kTriesPerSync && !run.ok; ++tries) {
        run = computer_->Sync();
        EXPECT_EQ(run.heldRemovals, 0)
            << Where() << "the guard against many removals held " << run.heldRemovals;
    }
    ASSERT_TRUE(run.ok) << Where() << kTriesPerSync
                        << " runs failed in a row, the last: " << run.error.toStdString();
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        const std::optional<TSoakTask> merged = Merged(it->second);
        if (!merged) {
            it = tasks_.erase(it);
            continue;
        }
        it->second = {merged, merged, merged};
        ++it;
    }
    removedHere_ = removedThere_ = false;
    ExpectHereAsTheModel();
}

// The sync as a separate program over the same data folder, killed at a
// random moment or ended by itself; then the files are read again, as the
// program started anew would.
void TSoak::KilledSync() {
    computer_->Save();
    QProcess sync;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TASKLUME_SYNC_USER"),
                       QString::fromLatin1(TRadicaleServer::kUser));
    environment.insert(QStringLiteral("TASKLUME_SYNC_PASSWORD"),
                       QString::fromLatin1(TRadicaleServer::kPassword));
    sync.setProcessEnvironment(environment);
    sync.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sync.setStandardOutputFile(QProcess::nullDevice());
    sync.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tasklume_sync_once"),
               {computer_->Folder()});
    ASSERT_TRUE(sync.waitForStarted()) << sync.errorString().toStdString();
    if (!sync.waitForFinished(int(random_.bounded(30, 600)))) {
        sync.kill(); // SIGKILL
        sync.waitForFinished();
        ++kills_;
    }
    computer_->Restart();
}

// ---- what each side holds ---------------------------------------------------------------

void ExpectSame(const std::string& where, const QString& uid, const TSoakTask& held,
                const TSoakTask& expected, const char* side) {
    for (const TField field : kFields)
        EXPECT_EQ(FieldValue(held, field), FieldValue(expected, field))
            << where << "task " << uid.toStdString() << ", field " << FieldName(field) << ": "
            << side << " holds " << Text(FieldValue(held, field)) << ", the merge rule gives "
            << Text(FieldValue(expected, field));
}

void TSoak::ExpectHereAsTheModel() {
    const TXMLTaskDataType tasks = computer_->Files().Tasks().ToDoData().TaskData();
    std::set<QString> seen;
    for (int i = 0; i < tasks.Count(); ++i) {
        const TXMLToDoType task = tasks.ToDo(i);
        const QString uid = task.Uid();
        EXPECT_TRUE(seen.insert(uid).second)
            << Where() << "UID " << uid.toStdString() << " is here twice";
        const TSoakTask held = FromValues(TaskElement::Read(task));
        if (task.Tab() == kOtherTab) {
            const auto parked = parked_.find(uid);
            if (parked == parked_.end())
                ADD_FAILURE() << Where() << "task " << uid.toStdString()
                              << " is in the tab that is not synced, and should not be";
            else
                ExpectSame(Where(), uid, held, parked->second, "here (not synced)");
            continue;
        }
        const auto modelled = tasks_.find(uid);
        if (modelled == tasks_.end() || !modelled->second.here)
            ADD_FAILURE() << Where() << "task " << uid.toStdString() << " (\""
                          << held.subject.toStdString() << "\") is here, the merge rule removed it";
        else
            ExpectSame(Where(), uid, held, *modelled->second.here, "here");
    }
    for (const auto& [uid, task] : tasks_)
        EXPECT_TRUE(!task.here || seen.contains(uid))
            << Where() << "task " << uid.toStdString() << " (\"" << task.here->subject.toStdString()
            << "\") is missing here";
}

void TSoak::ExpectBothSidesAsTheModel() {
    ExpectHereAsTheModel();
    const QJsonObject dump = peer_.Command({{QStringLiteral("dump"), true}});
    ASSERT_FALSE(dump.contains(QStringLiteral("error")))
        << Where() << dump.value(QStringLiteral("error")).toString().toStdString();
    std::set<QString> seen;
    for (const QJsonValue entry : dump.value(QStringLiteral("tasks")).toArray()) {
        const QString uid = entry[0].toString();
        EXPECT_TRUE(seen.insert(uid).second)
            << Where() << "UID " << uid.toStdString() << " is on the server twice";
        const TSoakTask held = FromJson(entry[1].toObject());
        const auto modelled = tasks_.find(uid);
        if (modelled == tasks_.end() || !modelled->second.there)
            ADD_FAILURE() << Where() << "task " << uid.toStdString() << " (\""
                          << held.subject.toStdString()
                          << "\") is on the server, the merge rule removed it";
        else
            ExpectSame(Where(), uid, held, *modelled->second.there, "the server");
    }
    for (const auto& [uid, task] : tasks_)
        EXPECT_TRUE(!task.there || seen.contains(uid))
            << Where() << "task " << uid.toStdString() << " (\""
            << task.there->subject.toStdString() << "\") is missing on the server";
}

const QJsonArray& FailingRequests() {
    static const QJsonArray kinds = [] {
        const auto answer = [](int status, const QJsonObject& headers, const char* body) {
            return QJsonObject{{QStringLiteral("play"), QStringLiteral("answer")},
                               {QStringLiteral("status"), status},
                               {QStringLiteral("headers"), headers},
                               {QStringLiteral("body"), QString::fromLatin1(body)}};
        };
        const QJsonObject retryAfter{{QStringLiteral("Retry-After"), QStringLiteral("1")}};
        return QJsonArray{
            QJsonObject{{QStringLiteral("play"), QStringLiteral("no-etag")}},
            QJsonObject{{QStringLiteral("play"), QStringLiteral("truncate")},
                        {QStringLiteral("keep"), 1}},
            QJsonObject{{QStringLiteral("play"), QStringLiteral("gone-as")},
                        {QStringLiteral("status"), QStringLiteral("HTTP/1.1 418 I'm a teapot")}},
            answer(409, {}, "An object with this UID already exists in the calendar."),
            answer(503, retryAfter, ""),
            answer(429, retryAfter, ""),
            QJsonObject{{QStringLiteral("play"), QStringLiteral("reset")},
                        {QStringLiteral("part"), 0.5}},
            QJsonObject{{QStringLiteral("play"), QStringLiteral("slow")},
                        {QStringLiteral("part"), 0.5},
                        {QStringLiteral("seconds"), (kTimeLimitMs + kStallBeyondLimitMs) / 1000.0}},
        };
    }();
    return kinds;
}

TEST(SyncSoak, TwoDevicesThroughFailingRequestsEndWithWhatTheMergeRuleGives) {
    if (!TRadicaleServer::Available())
        GTEST_SKIP() << "Radicale or python3-caldav is not installed";
    TRadicaleServer server;
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    TQuirkProxy proxy(server);
    ASSERT_TRUE(proxy.Started()) << proxy.Failure().toStdString();
    const QString calendar = QStringLiteral("soak");
    RunPeer(server, {"mkcal", calendar});

    const quint32 seed = SoakSeed();
    const int operations = OperationCount();
    std::printf("The soak's %d operations come from seed %u; TASKLUME_SOAK_SEED=%u replays them.\n",
                operations, seed, seed);
    std::fflush(stdout);
    proxy.PlayAtRandom(kFailingFraction, int(seed & 0x7fffffff), FailingRequests());

    TSoak soak(seed, proxy, calendar);
    soak.Run(operations);
    if (testing::Test::HasFailure())
        return;
    soak.Settle();
    if (testing::Test::HasFailure())
        return;
    soak.ExpectBothSidesAsTheModel();
    std::printf("%d syncs here, %d of them killed\n", soak.Syncs(), soak.Kills());
}

} // namespace
