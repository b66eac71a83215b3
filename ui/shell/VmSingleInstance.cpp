#include "shell/VmSingleInstance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "shell/VmX11Activation.h"

namespace {

using Clock = std::chrono::steady_clock;

// "show <launch time>\n"; a bare "show" (time unknown) is answered too.
constexpr QByteArrayView kShowRequest = "show";
// Bounds every wait on the other copy, and how long a connected caller may stay silent.
constexpr int kWaitMilliseconds = 1000;
// A request is one short line: a caller that sends more is dropped.
constexpr qsizetype kMaxRequestBytes = 256;

bool socketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

int streamSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Waits for `events` on fd until the deadline; false when it ran out or failed.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, int(left.count()));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

}  // namespace

// One later launch's connection: reads its request line, answers "ok" and reports it.
class VmSingleInstance::Client : public QObject {
  public:
    Client(int fd, VmSingleInstance* owner)
        : QObject(owner), fd_(fd), notifier_(fd, QSocketNotifier::Read, this) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this, owner] { readFrom(owner); });
        QTimer::singleShot(kWaitMilliseconds, this, [this] { deleteLater(); });
    }
    ~Client() override {
        notifier_.setEnabled(false);
        ::close(fd_);
    }

  private:
    void readFrom(VmSingleInstance* owner) {
        char chunk[128];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n > 0) request_.append(chunk, qsizetype(n));
        const bool ended = n <= 0 || request_.contains('\n');
        if (!ended && request_.size() <= kMaxRequestBytes) return;
        notifier_.setEnabled(false);
        deleteLater();
        const QByteArray request = request_.trimmed();
        if (request.size() > kMaxRequestBytes || !request.startsWith(kShowRequest)) return;
        ::send(fd_, "ok\n", 3, MSG_NOSIGNAL);
        emit owner->activationRequested(request.mid(kShowRequest.size()).trimmed().toUInt());
    }

    const int fd_;
    QSocketNotifier notifier_;
    QByteArray request_;
};

QString VmSingleInstance::defaultSocketPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder + QStringLiteral("/velmora-node-manager-%1.sock").arg(getuid());
}

VmSingleInstance::VmSingleInstance(const QString& socketPath, QObject* parent)
    : QObject(parent), socketPath_(socketPath) {}

VmSingleInstance::~VmSingleInstance() {
    if (listenFd_ < 0) return;
    delete listenNotifier_;
    ::close(listenFd_);
    // The socket file goes with the copy that answers on it.
    ::unlink(QFile::encodeName(socketPath_).constData());
}

bool VmSingleInstance::activateRunningInstance() {
    sockaddr_un address;
    if (!socketAddress(socketPath_, address)) return false;
    const int socket = streamSocket();
    if (socket < 0) return false;
    const auto closeSocket = qScopeGuard([socket] { ::close(socket); });
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN) return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (!waitFor(socket, POLLOUT, deadline) ||
            ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return false;
    }
    const QByteArray request =
        kShowRequest.toByteArray() + ' ' + QByteArray::number(x11ServerTime()) + '\n';
    // A few bytes into an empty socket buffer: sent whole or not at all.
    if (::send(socket, request.constData(), size_t(request.size()), MSG_NOSIGNAL) !=
        ssize_t(request.size()))
        return false;
    // The answer says the request was taken; a copy that hangs is treated as gone.
    if (!waitFor(socket, POLLIN, deadline)) return false;
    char answer[8] = {};
    return ::recv(socket, answer, sizeof answer, 0) >= 2 && std::memcmp(answer, "ok", 2) == 0;
}

bool VmSingleInstance::listen() {
    sockaddr_un address;
    if (listenFd_ >= 0 || !socketAddress(socketPath_, address)) return false;
    const int socket = streamSocket();
    if (socket < 0) return false;
    auto closeSocket = qScopeGuard([socket] { ::close(socket); });
    const auto bound = [&] {
        return ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    };
    if (!bound()) {
        // A socket file left by a copy that crashed: nobody answered on it above.
        if (errno != EADDRINUSE || ::unlink(address.sun_path) != 0 || !bound()) return false;
    }
    // Owner only before it takes connections: nobody else can reach it in between.
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(socket, 8) != 0) {
        ::unlink(address.sun_path);
        return false;
    }
    closeSocket.dismiss();
    listenFd_ = socket;
    listenNotifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    connect(listenNotifier_, &QSocketNotifier::activated, this, [this] {
        for (int client;
             (client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;)
            new Client(client, this);
    });
    return true;
}
