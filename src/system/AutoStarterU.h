#pragma once

#include <QString>

// Starting the program when a user logs on, for the current user or for
// every user of the computer. An entry is known by its name; failures are
// silent: without the right to write for all users, nothing is written.
class TAutoStarter {
public:
    virtual ~TAutoStarter() = default;

    virtual void RemoveFromStartup(const QString& name, bool currentUser) = 0;
    // The entry starts the running executable with `parameters`.
    virtual void AddToStartup(const QString& name, bool currentUser, const QString& parameters) = 0;
};
