#pragma once

class THotKeys;
class TLiveUpdater;
class TScheduler;
class TYellowList;

// The program's process-wide objects: made before its first window, gone
// after its last.
struct TProcessWide {
    TScheduler& scheduler;
    THotKeys& hotKeys;
    TLiveUpdater& updater;
    TYellowList& notes;
};
