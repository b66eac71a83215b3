/*
 * Runs one download at a time and turns its result into a file in a new cache folder. The transfer
 * reports through callbacks: progress goes straight to the delegate, an error goes to fail, and a
 * finished file goes to moveDownloadedFile. That step prunes old folders, makes new ones and moves
 * the temporary file, and its failures also reach the delegate through fail.
 */
#include "update/UpdateDownload.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include "kit/ApplicationInfo.h"
#include "kit/VmStrings.h"
#include "update/LocalCacheDirectory.h"
#include "update/UpdateTransfer.h"

bool UpdateDownloadError::isCanceled() const {
    return isCanceledRequestError(code);
}

UpdateDownload::UpdateDownload(UpdateDownloadDelegate* delegate, QObject* parent)
    : QObject(parent), delegate_(delegate) {}

// Defined here because deleting the transfer needs its full type, which the header only declares.
UpdateDownload::~UpdateDownload() = default;

void UpdateDownload::startDownLoadWithUrlString(const QString& address) {
    stopDownload();
    ++startedCount_;
    // The transfer is kept for later downloads; if it could not be made, the next start tries
    // again.
    if (!transfer_) transfer_ = createUpdateTransfer();
    if (!transfer_) {
        fail(QNetworkReply::UnknownNetworkError,
             QStringLiteral("the download module could not be loaded"));
        return;
    }
    UpdateTransfer::Callbacks callbacks;
    callbacks.progress = [this](qint64 received, qint64 total) {
        // 50 of 200 bytes gives 0.25; a total of 0 or less gives -1.
        delegate_->downLoadProgress(total > 0 ? double(received) / double(total) : -1.0);
    };
    callbacks.finished = [this](UpdateTransferEnd end) {
        if (end.code != QNetworkReply::NoError) {
            fail(QNetworkReply::NetworkError(end.code), end.message);
        } else {
            moveDownloadedFile(std::move(end.file), end.suggestedName);
        }
    };
    transfer_->start(address, std::move(callbacks));
}

void UpdateDownload::stopDownload() {
    if (transfer_) transfer_->abort();
}

bool UpdateDownload::isDownloading() const {
    return transfer_ && transfer_->isRunning();
}

QString UpdateDownload::getAndCleanTempDirectory() {
    const QString caches =
        LocalCacheDirectory::cachePathForBundleIdentifier(ApplicationInfo::bundleIdentifier());
    if (caches.isEmpty()) return {};
    const QString base = caches + QStringLiteral("/PersistentDownloads");
    LocalCacheDirectory::removeOldItemsInDirectory(base);
    return LocalCacheDirectory::createUniqueDirectoryInDirectory(base);
}

void UpdateDownload::moveDownloadedFile(std::unique_ptr<QTemporaryFile> file, QString name) {
    // Buffered bytes reach the file here, so a late write error shows up before the move.
    if (!file->flush()) {
        fail(QNetworkReply::UnknownContentError, file->errorString());
        return;
    }
    const QString uniqueFolder = getAndCleanTempDirectory();
    if (uniqueFolder.isEmpty()) {
        fail(QNetworkReply::UnknownContentError, QStringLiteral("cannot make a download folder"));
        return;
    }
    // Name and version are joined without a separator.
    const QString folder = uniqueFolder + QLatin1Char('/') + ApplicationInfo::appName() +
                           ApplicationInfo::appVersion();
    if (!QDir().mkdir(folder)) {
        fail(QNetworkReply::UnknownContentError, QStringLiteral("cannot make ") + folder);
        return;
    }
    // Without a suggested name the archive keeps that of the temporary file.
    if (name.isEmpty()) name = QFileInfo(file->fileName()).fileName();
    const QString destination = folder + QLatin1Char('/') + name;
    // QFile::rename copies when the cache lies on another file system than the temporary file.
    const QString received = file->fileName();
    // Until now an early return deleted the file through its owner; from here the failure branch
    // below must remove it.
    file->setAutoRemove(false);
    file->close();
    if (!QFile::rename(received, destination)) {
        QFile::remove(received);
        fail(QNetworkReply::UnknownContentError, QStringLiteral("cannot move the download"));
        return;
    }
    delegate_->downloadFinishWithDestinationName(destination, folder, uniqueFolder);
}

void UpdateDownload::fail(QNetworkReply::NetworkError code, const QString& message) {
    // A cancellation still reaches the delegate but is not logged as a failure.
    if (!isCanceledRequestError(code))
        qWarning("velmora: update download failed: %s", qPrintable(message));
    delegate_->downloaderDidFailWithError(UpdateDownloadError{code, message});
}
