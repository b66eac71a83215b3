// Palette, hex colours, font weights and the small text helpers.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include "kit/VmAttributedString.h"
#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmStrings.h"

// Checks functions that turn plain input into colours, fonts, measurements, encoded strings and
// styled text, each by calling it and comparing the result. The application font is installed once
// at the start, as the font and height tests depend on it. The styled-text tests cover two
// different operations: laying attributes over a base, which merges, and setting attributes on a
// range, which replaces. Attribute fields are optional, so a test has to know that a field is set
// before it reads the value.
class TestVmStyle : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { installApplicationFont(); }

    void hexColour_data() {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("yellow") << "FBD858" << QColor(251, 216, 88);
        QTest::newRow("lower case") << "a066ff" << QColor(0xA0, 0x66, 0xFF);
        QTest::newRow("empty is black") << "" << QColor(0, 0, 0);
        // There is no hex digit at the start, so nothing is read and the value is 0.
        QTest::newRow("unreadable is black") << "zz1234" << QColor(0, 0, 0);
        // Reading stops at the first character that is not a hex digit, here the x, and what came
        // before it is kept.
        QTest::newRow("leading digits only") << "FF00FFxyz" << QColor(0xFF, 0x00, 0xFF);
        QTest::newRow("leading space skipped") << "  24C875" << QColor(0x24, 0xC8, 0x75);
        // Read as a number, not as a pair for the first channel: FF is 0000FF, which is blue.
        QTest::newRow("short value") << "FF" << QColor(0, 0, 0xFF);
        // Fifteen digits do not fit in 32 bits. The value is held at the maximum instead of
        // wrapping, so all three channels come out as FF.
        QTest::newRow("overflow saturates") << "123456789ABCDEF" << QColor(0xFF, 0xFF, 0xFF);
    }
    void hexColour() {
        QFETCH(QString, hex);
        QFETCH(QColor, expected);
        const QColor colour = colorWithHexColorString(hex);
        // Compares the 8-bit channels, so differences in how the two colours were built do not
        // matter.
        QCOMPARE(colour.rgb(), expected.rgb());
        QCOMPARE(colour.alphaF(), 1.0f);
    }

    void yellowIsExactThirds() {
        const QColor yellow = colorWithHexColorString("FBD858");
        // Exact equality is intended: each channel must be its byte divided by 255, without
        // rounding on the way.
        QCOMPARE(yellow.redF(), 251.0f / 255.0f);
        QCOMPARE(yellow.greenF(), 216.0f / 255.0f);
        QCOMPARE(yellow.blueF(), 88.0f / 255.0f);
    }

    void paletteColours() {
        QCOMPARE(defaultPlaceholderColor(), QColor(0x99, 0x99, 0x99));
        QCOMPARE(defaultGrayColor(), QColor(0xCC, 0xCC, 0xCC));
        QCOMPARE(defaultPurpleColor(), QColor(0xA0, 0x66, 0xFF));
        QCOMPARE(defaultTextColor(), QColor(0x1A, 0x1A, 0x1A));
        QCOMPARE(defaultYellowColor(), QColor(0xFB, 0xD8, 0x58));
    }

    void namedWeightsAndSizes() {
        // The "thin" helpers give the Light weight, not QFont::Thin.
        QCOMPARE(thinFontWithSize(10).weight(), QFont::Light);
        QCOMPARE(defaultFontWithSize(16).weight(), QFont::Normal);
        QCOMPARE(middleBoldFontWithSize(14).weight(), QFont::Medium);
        QCOMPARE(boldFontWithSize(18).weight(), QFont::Bold);
        QCOMPARE(boldFontWithSize(18).pixelSize(), 18);
        QCOMPARE(defaultFont().pixelSize(), 12);
        QCOMPARE(thinFont().pixelSize(), 12);
        QCOMPARE(thinFont().weight(), QFont::Light);
    }

    void interIsTheFamilyWhenInstalled() {
        if (!QFontDatabase::hasFamily("Inter")) QSKIP("Inter is not installed here");
        QCOMPARE(systemFontFamily(), QString("Inter"));
        QCOMPARE(QApplication::font().family(), QString("Inter"));
        // QFontInfo reports the font that was really matched, while QFont would only repeat the
        // requested name.
        QCOMPARE(QFontInfo(middleBoldFontWithSize(14)).family(), QString("Inter"));
    }

    void heightGrowsWithWrapping() {
        const QString text = "Name the server easy for you to manage and keep it that way";
        const qreal oneLine = getHeightWithStr("Short", 400, 12);
        QVERIFY(oneLine > 0);
        // At width 60 the sentence has to wrap onto more than two lines.
        QVERIFY(getHeightWithStr(text, 60, 12) > 2 * oneLine);
        // At 2000 it fits on one line, and the height then equals that of a short word: it depends
        // on the line count and font size, not on the text's length.
        QCOMPARE(getHeightWithStr(text, 2000, 12), oneLine);
        QVERIFY(getHeightWithStr("Short", 400, 24) > oneLine);
    }

    void emptyAndNotNull() {
        QVERIFY(isEmpty(std::nullopt));
        QVERIFY(isEmpty(QString()));
        QVERIFY(!isEmpty(QString(" ")));
        QVERIFY(!isNotNull(std::nullopt));
        // Despite its name, isNotNull() also rejects an empty string. It is the opposite of
        // isEmpty() for the inputs tried here.
        QVERIFY(!isNotNull(QString("")));
        QVERIFY(isNotNull(QString("x")));
    }

    void queryPercentEncoding() {
        QCOMPARE(percentEncodedForUrlQuery("Step1: Log into your server"),
                 QString("Step1:%20Log%20into%20your%20server"));
        // Characters that give a URL its structure are kept, so a complete address comes back
        // unchanged.
        QCOMPARE(percentEncodedForUrlQuery("https://a.example/p?n=x.y&z=1"),
                 QString("https://a.example/p?n=x.y&z=1"));
        // A bare # would start the fragment and cut the query short, so it is encoded.
        QCOMPARE(percentEncodedForUrlQuery("a#b\"c"), QString("a%23b%22c"));
        // Characters outside ASCII are encoded byte by byte from UTF-8: U+2019 is E2 80 99.
        QCOMPARE(percentEncodedForUrlQuery("That\u2019s"), QString("That%E2%80%99s"));
    }

    void cancelledRequest() {
        QVERIFY(isCanceledRequestError(QNetworkReply::OperationCanceledError));
        QVERIFY(!isCanceledRequestError(QNetworkReply::TimeoutError));
    }

    void attributesOnFirstOccurrenceOnly() {
        VmTextAttributes base{thinFontWithSize(12), QColor(Qt::white), {}, {}};
        VmTextAttributes purple{{}, defaultPurpleColor(), {}, {}};
        // In "key key" the first match covers 0 to 2 and the second starts at 4, where the base
        // white must remain. A phrase that does not occur is ignored.
        const VmAttributedString text =
            attributedTextWithAttributes("key key", base, {{"key", purple}, {"absent", purple}});
        QCOMPARE(text.string(), QString("key key"));
        QCOMPARE(*text.attributesAt(0).color, defaultPurpleColor());
        QCOMPARE(*text.attributesAt(2).color, defaultPurpleColor());
        QCOMPARE(*text.attributesAt(4).color, QColor(Qt::white));
        // The merge keeps the base font.
        QCOMPARE(text.attributesAt(0).font->pixelSize(), 12);
    }

    void setAttributesReplacesEverything() {
        VmAttributedString text(
            "abcdef", VmTextAttributes{defaultFont(), QColor(Qt::red), true, QString("link")});
        // Start 2, length 2: only "cd" changes. Fields left empty in the new attributes are
        // cleared, not inherited, so link and font disappear from that range.
        text.setAttributes(2, 2, VmTextAttributes{{}, QColor(Qt::blue), {}, {}});
        QVERIFY(!text.attributesAt(2).link);
        QVERIFY(!text.attributesAt(3).font);
        QCOMPARE(*text.attributesAt(1).link, QString("link"));
        QCOMPARE(*text.attributesAt(4).color, QColor(Qt::red));
        // The text is split into "ab", "cd" and "ef".
        QCOMPARE(text.runs().size(), 3);
    }

    void joinedPiecesKeepOrderAndStyle() {
        const VmAttributedString joined = joinAttributedPieces(
            {VmAttrModel::modelWithContent("Velmora Key: ", thinFontWithSize(12),
                                           defaultPlaceholderColor()),
             VmAttrModel::modelWithContent("abc\n", thinFontWithSize(12), QColor("#8F22E2"))});
        QCOMPARE(joined.string(), QString("Velmora Key: abc\n"));
        // "Velmora Key: " has 13 characters, so position 13 is the "a" of the second piece.
        QCOMPARE(*joined.attributesAt(13).color, QColor("#8F22E2"));
        // HTML treats a bare newline as a space, so it has to be written as a break.
        QVERIFY(joined.toHtml().contains("<br/>"));
    }
};

QTEST_MAIN(TestVmStyle)
#include "TestVmStyle.moc"
