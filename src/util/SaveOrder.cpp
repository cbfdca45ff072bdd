#include "util/SaveOrder.h"

void TSaveOrder::Write(quint64 ticket, const std::function<void()>& write) {
    const std::lock_guard lock(writing_);
    if (ticket < written_)
        return;
    write();
    written_ = ticket;
}
