#include "util/Clock.h"

#include <chrono>

namespace {

class TSystemClock final : public TClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    quint32 TickCount() const override {
        using namespace std::chrono;
        return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

} // namespace

const TClock& TClock::System() {
    static const TSystemClock clock;
    return clock;
}
