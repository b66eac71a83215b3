// Downloads the update archive into the user's cache folder. Every callback arrives on the
// main thread, which also prepares the folders and moves the file.
#pragma once

// For its error codes only: the download itself is the update transfer module's.
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QTemporaryFile;
class UpdateTransfer;

// Why a download ended without a file.
struct UpdateDownloadError {
    QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;
    QString message;
    // The download was stopped on purpose.
    bool isCanceled() const;
};

class UpdateDownloadDelegate {
  public:
    virtual ~UpdateDownloadDelegate() = default;
    // A missing error is possible and means nothing happened.
    virtual void downloaderDidFailWithError(const std::optional<UpdateDownloadError>& error) = 0;
    virtual void downloadFinishWithDestinationName(const QString& filePath, const QString& folder,
                                                   const QString& uniqueFolder) = 0;
    // Share of the archive received, 0…1; negative while the size is unknown.
    virtual void downLoadProgress(double fraction) = 0;
};

class UpdateDownload : public QObject {
    Q_OBJECT
  public:
    // The delegate owns this object (or outlives it).
    explicit UpdateDownload(UpdateDownloadDelegate* delegate, QObject* parent = nullptr);
    ~UpdateDownload() override;

    // Starts downloading; a download still running is stopped first.
    void startDownLoadWithUrlString(const QString& address);
    // Cancels the running download; the delegate hears of it as a cancellation.
    void stopDownload();
    bool isDownloading() const;
    // How many downloads were started, for the window's tests.
    int startedCount() const { return startedCount_; }

    // PersistentDownloads in the cache folder, cleared of leftovers an hour old, with a new
    // unique folder made in it; the unique folder's path or empty.
    static QString getAndCleanTempDirectory();

  private:
    void moveDownloadedFile(std::unique_ptr<QTemporaryFile> file, QString name);
    void fail(QNetworkReply::NetworkError code, const QString& message);

    UpdateDownloadDelegate* delegate_;
    std::unique_ptr<UpdateTransfer> transfer_;  // made on the first download
    int startedCount_ = 0;
};
