// One download of the update archive into a temporary file. Done by a loadable module
// (libvelmoraUpdateTransfer.so), so that Qt Network is loaded when an update is fetched rather
// than at every start. Main thread only; every callback comes on it.
#pragma once

#include <QString>
#include <QTemporaryFile>
#include <functional>
#include <memory>

struct UpdateTransferEnd {
    int code = 0;     // a QNetworkReply::NetworkError; 0 when the whole body is in `file`
    QString message;  // why it ended, when it failed
    std::unique_ptr<QTemporaryFile> file;  // the body, open, on success
    QString suggestedName;                 // the server's or the address's file name, or empty
};

class UpdateTransfer {
  public:
    struct Callbacks {
        std::function<void(qint64 received, qint64 total)> progress;  // total -1 when unknown
        std::function<void(UpdateTransferEnd end)> finished;
    };
    virtual ~UpdateTransfer() = default;
    // Starts downloading `address`; one still running is aborted first and ends as cancelled.
    // An end that comes before the transfer starts is reported at once.
    virtual void start(const QString& address, Callbacks callbacks) = 0;
    // The running transfer ends as cancelled.
    virtual void abort() = 0;
    virtual bool isRunning() const = 0;
};

// A transfer from the module, loaded on the first call; null when the module cannot be loaded.
std::unique_ptr<UpdateTransfer> createUpdateTransfer();
