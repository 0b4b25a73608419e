#include "ordinaryuser.h"

#include <QFile>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

} // namespace

// The real user changes too: access(), and so QFileInfo::exists(), asks as the real user.
OrdinaryUser::OrdinaryUser() : group_(::getegid())
{
    if (::geteuid() != 0)
        return;
    if (::setresgid(nogroup, nogroup, group_) != 0 || ::setresuid(nobody, nobody, 0) != 0) {
        failure_ = QStringLiteral("root cannot become the user nobody: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::setresgid(group_, group_, group_);
        return;
    }
    becameNobody_ = true;
}

OrdinaryUser::~OrdinaryUser()
{
    // A test program left as nobody would fail everything after this test.
    if (becameNobody_ && (::setresuid(0, 0, 0) != 0 || ::setresgid(group_, group_, group_) != 0))
        std::abort();
}

void OrdinaryUser::openToAll(const QString &folder)
{
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::ExeOther);
}
