// The update archive's download over Qt Network, in a module of its own (see UpdateTransfer.h).
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslConfiguration>

#include "update/UpdateTransfer.h"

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

UpdateTransferEnd failure(QNetworkReply::NetworkError code, const QString& message) {
    UpdateTransferEnd end;
    end.code = code;
    end.message = message;
    return end;
}

// Also the context of its replies' connections: gone, it hears nothing more of them.
class NetworkUpdateTransfer : public QObject, public UpdateTransfer {
  public:
    ~NetworkUpdateTransfer() override {
        if (reply_) {
            reply_->disconnect(this);
            reply_->abort();
        }
    }

    void start(const QString& address, Callbacks callbacks) override {
        abort();
        writeFailed_ = false;
        file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                 QStringLiteral("/velmora-update-XXXXXX.download"));
        if (!file_->open()) {
            file_.reset();
            callbacks.finished(failure(QNetworkReply::UnknownContentError,
                                       QStringLiteral("cannot make a temporary file")));
            return;
        }
        QNetworkRequest request{QUrl(address)};
        request.setSslConfiguration(sslConfiguration());
        // As the platform's default session: a download that stalls for a minute fails.
        request.setTransferTimeout(kStallTimeoutMs);
        QNetworkReply* reply = session()->get(request);
        reply_ = reply;
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] { keepReceived(reply); });
        connect(reply, &QNetworkReply::downloadProgress, this, callbacks.progress);
        connect(reply, &QNetworkReply::finished, this,
                [this, reply, finished = callbacks.finished] { finished(end(reply)); });
    }

    void abort() override {
        if (reply_) reply_->abort();
    }

    bool isRunning() const override { return reply_ != nullptr; }

  private:
    QNetworkAccessManager* session() {
        if (!session_) session_ = new QNetworkAccessManager(this);
        return session_;
    }

    void keepReceived(QNetworkReply* reply) {
        if (!reply->isOpen()) return;  // aborted
        const QByteArray chunk = reply->readAll();
        if (reply != reply_ || !file_ || writeFailed_ || file_->write(chunk) == chunk.size())
            return;
        qWarning("velmora: cannot write the download: %s", qPrintable(file_->errorString()));
        writeFailed_ = true;
        reply->abort();
    }

    UpdateTransferEnd end(QNetworkReply* reply) {
        reply->deleteLater();
        // Replaced by a newer download: its file is not this reply's.
        if (reply != reply_)
            return failure(QNetworkReply::OperationCanceledError, reply->errorString());
        keepReceived(reply);
        reply_ = nullptr;
        std::unique_ptr<QTemporaryFile> file = std::move(file_);
        if (writeFailed_)
            return failure(QNetworkReply::UnknownContentError,
                           QStringLiteral("cannot write the download"));
        if (reply->error() != QNetworkReply::NoError)
            return failure(reply->error(), reply->errorString());
        UpdateTransferEnd done;
        done.file = std::move(file);
        done.suggestedName = suggestedFileName(reply);
        return done;
    }

    QNetworkAccessManager* session_ = nullptr;  // child, made on first use
    QPointer<QNetworkReply> reply_;             // child of the session while running
    std::unique_ptr<QTemporaryFile> file_;      // what reply_ has received
    bool writeFailed_ = false;                  // file_ could not take a chunk
};

}  // namespace

extern "C" Q_DECL_EXPORT UpdateTransfer* velmoraCreateUpdateTransfer() {
    return new NetworkUpdateTransfer;
}
