#pragma once

#include "system/TrayHost.h"

// A notification area that is there or not as the test says, and reports
// each change as a desktop's does.
class TFixedTrayHost final : public TTrayHost {
public:
    explicit TFixedTrayHost(bool available = true) : available_(available) {}

    bool Available() const override { return available_; }
    void Set(bool available) {
        if (available == available_)
            return;
        available_ = available;
        emit availabilityChanged(available_);
    }

private:
    bool available_;
};
