#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <mutex>

// Keeps the saves of one file in the order their texts were taken, when
// some are written on worker threads: a text taken earlier never replaces
// one taken later, and two saves never write at once. A save on the
// window's thread waits at most for one save of a worker to end.
class TSaveOrder final {
public:
    // Numbers a text as it is taken, on the thread that owns the data.
    quint64 Take() { return ++taken_; }

    // Runs `write` (which may raise) unless a text taken after `ticket` is
    // in the file already. Safe on any thread.
    void Write(quint64 ticket, const std::function<void()>& write);

private:
    std::atomic<quint64> taken_{0};
    std::mutex writing_;
    quint64 written_ = 0;
};
