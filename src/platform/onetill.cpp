#include "platform/onetill.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

namespace {

constexpr int answerWait = 2000; // ms: a running till answers at once, a hung one never
constexpr int lockWait = 5000;   // ms: another start deciding at the same moment

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

// "/run/user/1000/pokladna-1000-<hash>": one name for one user and one folder however the folder
// was written (a symbolic link, a trailing slash).
QString socketPath(const QString &dataFolder)
{
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("%1/pokladna-%2-%3")
        .arg(runtimeFolder())
        .arg(::getuid())
        .arg(QString::fromLatin1(hash));
}

bool handToRunningTill(const QString &path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(answerWait))
        return false;
    socket.write("front\n");
    return socket.waitForBytesWritten(answerWait);
}

} // namespace

OneTill::OneTill(const QString &dataFolder)
{
    const QString path = socketPath(dataFolder);
    // Two starts at one moment decide one after the other; a lock of a till that crashed is stale
    // and taken over.
    QLockFile decision(path + QStringLiteral(".lock"));
    decision.tryLock(lockWait);
    if (handToRunningTill(path)) {
        handedOver_ = true;
        return;
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // No till answered: a socket file left there is a crashed till's.
    QLocalServer::removeServer(path);
    // A till that cannot listen runs all the same, only without taking later starts over.
    server_->listen(path);
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *later = server_->nextPendingConnection()) {
            connect(later, &QLocalSocket::disconnected, later, &QObject::deleteLater);
            if (bringToFront_)
                bringToFront_();
        }
    });
}

OneTill::~OneTill() = default;

void OneTill::onLaterStart(std::function<void()> bringToFront)
{
    bringToFront_ = std::move(bringToFront);
}
