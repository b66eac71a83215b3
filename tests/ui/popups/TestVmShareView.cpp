// The share panel: the copied text is exactly the four pieces; the QR code holds the key.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

#include "PopupTestWindow.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmLinkTextView.h"
#include "popups/VmPopupCore.h"
#include "popups/VmPopupShow.h"
#include "popups/VmQrCode.h"
#include "popups/VmShareView.h"
#include "support/MappedFiles.h"
#include "toast/VmToast.h"

namespace {

// Serves both as the download address handed to the panel and as the tail of the expected
// clipboard text, so the two can't drift apart.
const QString kDownload = "https://velmora.example/?n=yr8mtzfwee.Download";

}  // namespace

class TestVmShareView : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this before the other slots, and the check at its end relies on that: once a
    // test has made a QR code, the encoder may already be mapped. The calls set here stay in place
    // for the tests that follow.
    void initTestCase() {
        VmPopupCoreCalls calls;
        calls.GetDownloadUrl = [] { return kDownload; };
        setPopupCoreCalls(calls);
        // The QR encoder is opened by the first code made, not with the program.
        QVERIFY(!IsMapped("libqrencode"));
    }

    void copyPutsTheFourPiecesOnTheClipboardAndStaysOpen() {
        PopupTestWindow host;
        QVERIFY(host.exposed());
        // Known text goes in first, so a click that copies nothing fails the comparison instead of
        // passing on leftover content.
        QGuiApplication::clipboard()->setText("old");
        const QString key = "Qx7mT2pLk9Zr4VbN8sWc3YhJ6dFg1Ae5";
        VmShareView* panel = showSharePopup(key);
        QTest::mouseClick(panel->copyBtn(), Qt::LeftButton);
        // Written out in full rather than joined from the panel's runs, so a change to the wording
        // or the line breaks shows up here.
        const QString expected =
            "Velmora Key: " + key +
            "\nHey, I created a VPN server. Yep. That\u2019s right. With my Velmora Key, you can "
            "unblock firewalls/filters, and watch your favorite shows, movies, videos, and more. "
            "Now, click this link below to connect my server.\n" +
            kDownload;
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(panel->removeLock(), 1);
        QCOMPARE(vm_activeToasts(host.content).size(), 1);
        QCOMPARE(panel->parentWidget(), host.content);
    }

    void piecesHaveTheirColours() {
        VmShareView panel("KEY");
        // The line break after the key belongs to the key's own run, which is why the second run
        // reads "KEY\n".
        const auto& runs = panel.contentLabel()->attributedText().runs();
        QCOMPARE(runs.size(), 4);
        QCOMPARE(runs[0].attributes.color, QColor("#999999"));
        QCOMPARE(runs[1].attributes.color, QColor("#8F22E2"));
        QCOMPARE(runs[1].text, QString("KEY\n"));
        QCOMPARE(runs[2].attributes.color, QColor("#999999"));
        QCOMPARE(runs[3].attributes.color, QColor("#A066FF"));
    }

    void layoutKeepsTheBoxAndButtonInsideThePanel() {
        VmShareView panel("KEY");
        const QRect box = panel.contentBgView()->geometry();
        QCOMPARE(box.size(), QSize(360, 170));
        // QRect::bottom() is top + height - 1, so the + 1 gives the first row below. With the
        // box's top at t and a height of 170, bottom() is t + 169 and the button starts at t +
        // 190.
        QCOMPARE(box.top(), panel.titleLabel()->geometry().bottom() + 1 + 10);
        QCOMPARE(panel.copyBtn()->geometry(), QRect(20, box.bottom() + 1 + 20, 180, 38));
        QVERIFY(panel.copyBtn()->geometry().bottom() < 330);
        QCOMPARE(panel.contentLabel()->geometry(), QRect(10, 10, 340, 160));
    }

    // The whole text and the QR code beside it fit in the box.
    void textAndCodeFitTheBox() {
        VmShareView panel("Qx7mT2pLk9Zr4VbN8sWc3YhJ6dFg1Ae5");
        QVERIFY(!panel.qrCodeImage().isNull());
        QTextDocument* document = panel.contentLabel()->document();
        // The height depends on where lines wrap, so the label's width must be set before
        // measuring.
        document->setTextWidth(panel.contentLabel()->width());
        QVERIFY(document->size().height() <= panel.contentLabel()->height());
        // An object embedded in the text appears as this character in the plain text, which shows
        // that the code is part of the document.
        QVERIFY(document->toPlainText().contains(QChar::ObjectReplacementCharacter));
    }

    void qrCodeEncodesTheKey() {
        VmQrCode code("Qx7mT2pLk9Zr4VbN8sWc3YhJ6dFg1Ae5");
        QVERIFY(IsMapped("libqrencode"));
        // 32 characters need at least version 2 (25 modules).
        QVERIFY(code.moduleCount() >= 25);
        // Every QR code has its three finder squares with dark corners.
        QVERIFY(code.isDark(0, 0));
        QVERIFY(code.isDark(code.moduleCount() - 1, 0));
        QVERIFY(code.isDark(0, code.moduleCount() - 1));
        QCOMPARE(VmQrCode("").moduleCount(), 0);
        QVERIFY(VmQrCode("").toImage(100, {100, 100}, {}).isNull());
        // The 100-pixel code is shifted 10 to the right on a 110 x 104 canvas, so it covers x 10
        // to 109 and y 0 to 99: x = 0 falls outside it, while (60, 2) lies in its top margin.
        const QImage image = code.toImage(100, {110, 104}, {10, 0});
        QCOMPARE(image.size(), QSize(110, 104));
        QCOMPARE(image.pixelColor(0, 50).alpha(), 0);          // the clear gap before the code
        QCOMPARE(image.pixelColor(60, 2), QColor(Qt::white));  // the quiet zone
    }
};

QTEST_MAIN(TestVmShareView)
#include "TestVmShareView.moc"
