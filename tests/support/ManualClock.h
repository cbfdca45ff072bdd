#pragma once

#include "util/Clock.h"

// A clock that stands still until a test moves it. The wall clock and the
// tick counter move together.
class TManualClock final : public TClock {
public:
    explicit TManualClock(QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(9, 30)),
                          quint32 tick = 1'000'000)
        : now_(std::move(now)), tick_(tick) {}

    QDateTime Now() const override { return now_; }
    quint32 TickCount() const override { return tick_; }

    void Set(const QDateTime& now) { now_ = now; }
    void SetTickCount(quint32 tick) { tick_ = tick; }
    void Advance(qint64 milliseconds) {
        now_ = now_.addMSecs(milliseconds);
        tick_ += quint32(milliseconds);
    }

private:
    QDateTime now_;
    quint32 tick_;
};
