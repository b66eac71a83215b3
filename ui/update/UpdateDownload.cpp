#include "update/UpdateDownload.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTemporaryFile>

#include "kit/ApplicationInfo.h"
#include "kit/VmStrings.h"
#include "update/LocalCacheDirectory.h"

bool UpdateDownloadError::isCanceled() const {
    return isCanceledRequestError(code);
}

namespace {

constexpr int kStallTimeoutMs = 60000;

// The system's authorities plus, when VELMORA_CA_FILE names a PEM file, the ones in it
// (staging servers and tests).
QSslConfiguration sslConfiguration() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QString caFile = qEnvironmentVariable("VELMORA_CA_FILE");
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty()) qWarning("velmora: no certificate in %s", qPrintable(caFile));
        configuration.addCaCertificates(extra);
    }
    return configuration;
}

// The file name the server suggested (Content-Disposition), else the last part of the
// address; only a plain name is taken, never a path.
QString suggestedFileName(QNetworkReply* reply) {
    QString name;
    const QString disposition =
        QString::fromLatin1(reply->rawHeader(QByteArrayLiteral("Content-Disposition")));
    static const QRegularExpression filename(
        QString::fromLatin1(R"re(filename\s*=\s*(?:"([^"]*)"|([^;\s]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = filename.match(disposition);
    if (match.hasMatch())
        name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    if (name.isEmpty()) name = reply->url().fileName();
    name = QFileInfo(name.replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        return {};
    return name;
}

}  // namespace

UpdateDownload::UpdateDownload(UpdateDownloadDelegate* delegate, QObject* parent)
    : QObject(parent), delegate_(delegate) {}

UpdateDownload::~UpdateDownload() {
    if (downloadTask_) {
        downloadTask_->disconnect(this);
        downloadTask_->abort();
    }
}

QNetworkAccessManager* UpdateDownload::downloadSession() {
    if (!downloadSession_) downloadSession_ = new QNetworkAccessManager(this);
    return downloadSession_;
}

void UpdateDownload::startDownLoadWithUrlString(const QString& address) {
    stopDownload();
    ++startedCount_;
    writeFailed_ = false;
    file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                             QStringLiteral("/velmora-update-XXXXXX.download"));
    if (!file_->open()) {
        file_.reset();
        fail(QNetworkReply::UnknownContentError, QStringLiteral("cannot make a temporary file"));
        return;
    }
    QNetworkRequest request{QUrl(address)};
    request.setSslConfiguration(sslConfiguration());
    // As the platform's default session: a download that stalls for a minute fails.
    request.setTransferTimeout(kStallTimeoutMs);
    QNetworkReply* reply = downloadSession()->get(request);
    downloadTask_ = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { keepReceived(reply); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        delegate_->downLoadProgress(total > 0 ? double(received) / double(total) : -1.0);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { taskFinished(reply); });
}

void UpdateDownload::stopDownload() {
    if (downloadTask_) downloadTask_->abort();
}

QString UpdateDownload::getAndCleanTempDirectory() {
    const QString caches =
        LocalCacheDirectory::cachePathForBundleIdentifier(ApplicationInfo::bundleIdentifier());
    if (caches.isEmpty()) return {};
    const QString base = caches + QStringLiteral("/PersistentDownloads");
    LocalCacheDirectory::removeOldItemsInDirectory(base);
    return LocalCacheDirectory::createUniqueDirectoryInDirectory(base);
}

void UpdateDownload::keepReceived(QNetworkReply* reply) {
    if (!reply->isOpen()) return;  // aborted
    const QByteArray chunk = reply->readAll();
    if (reply != downloadTask_ || !file_ || writeFailed_ || file_->write(chunk) == chunk.size())
        return;
    qWarning("velmora: cannot write the download: %s", qPrintable(file_->errorString()));
    writeFailed_ = true;
    reply->abort();
}

void UpdateDownload::taskFinished(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != downloadTask_) {
        // Replaced by a newer download: its file is not this reply's.
        fail(QNetworkReply::OperationCanceledError, reply->errorString());
        return;
    }
    keepReceived(reply);
    downloadTask_ = nullptr;
    if (writeFailed_) {
        file_.reset();
        fail(QNetworkReply::UnknownContentError, QStringLiteral("cannot write the download"));
    } else if (reply->error() != QNetworkReply::NoError) {
        file_.reset();
        fail(reply->error(), reply->errorString());
    } else {
        moveDownloadedFile(reply);
    }
}

void UpdateDownload::moveDownloadedFile(QNetworkReply* reply) {
    const std::unique_ptr<QTemporaryFile> file = std::move(file_);
    if (!file->flush()) {
        fail(QNetworkReply::UnknownContentError, file->errorString());
        return;
    }
    const QString uniqueFolder = getAndCleanTempDirectory();
    if (uniqueFolder.isEmpty()) {
        fail(QNetworkReply::UnknownContentError, QStringLiteral("cannot make a download folder"));
        return;
    }
    const QString folder = uniqueFolder + QLatin1Char('/') + ApplicationInfo::appName() +
                           ApplicationInfo::appVersion();
    if (!QDir().mkdir(folder)) {
        fail(QNetworkReply::UnknownContentError, QStringLiteral("cannot make ") + folder);
        return;
    }
    QString name = suggestedFileName(reply);
    if (name.isEmpty()) name = QFileInfo(file->fileName()).fileName();
    const QString destination = folder + QLatin1Char('/') + name;
    // QFile::rename copies when the cache lies on another file system than the temporary file.
    const QString received = file->fileName();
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
    if (!isCanceledRequestError(code))
        qWarning("velmora: update download failed: %s", qPrintable(message));
    delegate_->downloaderDidFailWithError(UpdateDownloadError{code, message});
}
