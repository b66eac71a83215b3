// The still the video tile shows is a picture shipped beside the video: it must be the video's
// frame at 1 s, so a re-made video with a stale still fails here. Frames are decoded the way
// the player decodes them and compared at the still's size, where the encoder's loss is small
// and a different scene is not.
#include <QMediaPlayer>
#include <QTest>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <cmath>

#include "onboarding/StepVideo.h"

namespace {

// Plays the file silently and returns the frame shown at `atUs` (null when it never comes). One
// frame per player: converting a frame to an image stops Qt's GStreamer pipeline soon after.
QImage frameAt(const QString& path, qint64 atUs) {
    QImage image;
    QMediaPlayer player;
    QVideoSink sink;
    player.setVideoSink(&sink);
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame& frame) {
        const bool shownAt = frame.isValid() && frame.startTime() >= 0 &&
                             frame.startTime() <= atUs && frame.endTime() > atUs;
        if (shownAt && image.isNull()) image = frame.toImage();
    });
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged,
                     [&](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::LoadedMedia) player.play();
                     });
    player.setSource(QUrl::fromLocalFile(path));
    if (!QTest::qWaitFor([&] { return !image.isNull(); }, 30000)) return {};
    player.stop();
    return image;
}

// Mean difference per colour channel, 0 to 255, of two pictures of the same size.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) +
                   std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

}  // namespace

class TestStepVideoStill : public QObject {
    Q_OBJECT
  private slots:
    void stillIsTheVideosFrameAtOneSecond() {
        const QImage still = stepVideoStill();
        QCOMPARE(still.size(), QSize(360, 216));  // twice the 180 x 108 tile

        const QString video = stepVideoFilePath();
        QVERIFY(!video.isEmpty());
        constexpr qint64 kStillAt = 1'000'000;
        constexpr qint64 kLaterScene = 4'000'000;  // past the title card
        auto atStillSize = [&](qint64 at) {
            return frameAt(video, at).scaled(still.size(), Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation);
        };
        const QImage frame = atStillSize(kStillAt);
        const QImage laterFrame = atStillSize(kLaterScene);
        QVERIFY(!frame.isNull() && !laterFrame.isNull());
        const double same = meanDifference(still, frame);
        const double other = meanDifference(still, laterFrame);
        qInfo("mean difference per channel: frame at 1 s %.2f, at 4 s %.2f", same, other);
        QVERIFY2(same < 3.0, qPrintable(QString::number(same)));
        QVERIFY2(other > 4 * same, qPrintable(QString::number(other)));
    }
};

QTEST_MAIN(TestStepVideoStill)
#include "TestStepVideoStill.moc"
