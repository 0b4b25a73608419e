#pragma once

#include <QString>

#include <sys/types.h>

// While it lives, the file modes hold for this process as for an ordinary user: run as root, whom
// no mode keeps out, the process is the user nobody (its real and effective user and group are
// 65534, its supplementary groups stay, and root is kept as the saved user to come back to); run
// as anyone else, nothing changes. A test of a folder the user may not read runs so, as the tests
// run as root in some places.
class OrdinaryUser {
public:
    OrdinaryUser();
    ~OrdinaryUser();
    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

    // Why the modes do not hold, when root could not become nobody; empty when they do.
    const QString &failure() const { return failure_; }

    // Lets every user read the folder, as the folders a test makes are its owner's alone.
    static void openToAll(const QString &folder);

private:
    bool becameNobody_ = false;
    gid_t group_ = 0;
    QString failure_;
};
