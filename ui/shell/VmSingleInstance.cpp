#include "shell/VmSingleInstance.h"

#include <unistd.h>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include "shell/VmX11Activation.h"

namespace {

// "show <launch time>\n"; a bare "show" (time unknown) is answered too.
constexpr QByteArrayView kShowRequest = "show";
// Bounds every wait on the other copy.
constexpr int kWaitMilliseconds = 1000;

}  // namespace

QString VmSingleInstance::defaultSocketPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder + QStringLiteral("/velmora-node-manager-%1.sock").arg(getuid());
}

VmSingleInstance::VmSingleInstance(const QString& socketPath, QObject* parent)
    : QObject(parent), socketPath_(socketPath) {}

bool VmSingleInstance::activateRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kWaitMilliseconds)) return false;
    const QByteArray request =
        kShowRequest.toByteArray() + ' ' + QByteArray::number(x11ServerTime()) + '\n';
    socket.write(request);
    if (!socket.waitForBytesWritten(kWaitMilliseconds)) return false;
    // The answer says the request was taken; a copy that hangs is treated as gone.
    return socket.waitForReadyRead(kWaitMilliseconds) && socket.readAll().startsWith("ok");
}

bool VmSingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        // A socket file left by a copy that crashed: nobody answered on it above.
        QLocalServer::removeServer(socketPath_);
        if (!server_->listen(socketPath_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                const QByteArray request = client->readAll().trimmed();
                if (!request.startsWith(kShowRequest)) return;
                client->write("ok\n");
                client->flush();
                emit activationRequested(request.mid(kShowRequest.size()).trimmed().toUInt());
            });
        }
    });
    return true;
}
