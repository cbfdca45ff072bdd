#pragma once

// Brings the program in line with the stored settings: start at log-on,
// the hot key, edge snapping and stay-on-top. Run at start-up and after
// the options are confirmed.
class TSettingsApplier {
public:
    virtual void ApplySettings() = 0;

protected:
    ~TSettingsApplier() = default;
};
