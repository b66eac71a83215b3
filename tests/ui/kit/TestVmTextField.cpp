// Text fields: the length limit in UTF-16 units when typing and pasting, insets, alignment.
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmImageTextFieldView.h"
#include "kit/VmTextField.h"

// Puts text into the field by simulated keys, by pasting and by setText(), and checks that the
// same limit applies to all three. Keyboard tests use a shown window and wait until it is active,
// because the paste shortcut and typed keys are meant for a focused field. The other limit tests
// use a bare field that is never shown. Layout is checked through the reported margins and
// alignment, and once by searching the drawn image for the text's first column.
class TestVmTextField : public QObject {
    Q_OBJECT
  private:
    // The field is a child of the window and goes with it. The window is declared first because
    // the field's initialiser uses its address.
    struct Window {
        QWidget window;
        VmTextField* field;
        Window() : field(new VmTextField(&window)) {
            window.resize(400, 100);
            field->setGeometry(10, 10, 380, 38);
            window.show();
            // Only asks for activation, which the window system grants later, so each test still
            // waits for the window to become active before sending keys.
            window.activateWindow();
            field->setFocus();
        }
    };

  private slots:
    void typingStopsAtTheLimit() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.field->setMaximumLength(128);
        // Setting a length is enough for the limit to be in force; no separate call is needed to
        // switch it on.
        QVERIFY(w.field->enableContentLimited());
        QTest::keyClicks(w.field, QString(200, QChar('a')));
        QCOMPARE(w.field->text().size(), 128);
    }

    void pasteKeepsTheFirstUnits() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.field->setMaximumLength(128);
        QString pasted;
        // The letters cycle so that the kept part can be recognised. The first 128 units start
        // with "a", whereas the last 128 of 200 would start at index 72, which is "u".
        for (int i = 0; i < 200; ++i)
            pasted += QChar('a' + i % 26);
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(w.field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.field->text(), pasted.left(128));
    }

    void limitCountsUtf16Units() {
        VmTextField field;
        field.setMaximumLength(4);
        // "é" is one unit, "😀" two: 1 + 2 + 1 = 4 units fit exactly.
        field.setText(QString::fromUtf8("é😀b"));
        QCOMPARE(field.text(), QString::fromUtf8("é😀b"));
        // Five units against a limit of four: the last one is dropped, and the text is cut rather
        // than refused.
        field.setText(QString::fromUtf8("é😀bc"));
        QCOMPARE(field.text(), QString::fromUtf8("é😀b"));
    }

    void cutNeverSplitsASurrogatePair() {
        VmTextField field;
        field.setMaximumLength(2);
        // Three units, with the limit falling between the two halves of the emoji. Keeping half
        // would leave invalid text, so the whole character goes and the result is one unit shorter
        // than allowed.
        field.setText(QString::fromUtf8("a😀"));
        QCOMPARE(field.text(), QString("a"));
    }

    void limitOffLeavesTextAlone() {
        VmTextField field;
        field.setMaximumLength(3);
        field.setEnableContentLimited(false);
        field.setText("abcdef");
        QCOMPARE(field.text(), QString("abcdef"));
        // Switching the limit back on trims the existing text at once, without waiting for the
        // next edit.
        field.setEnableContentLimited(true);
        QCOMPARE(field.text(), QString("abc"));
    }

    void insetsAndLayout() {
        VmTextField field;
        QVERIFY(field.alignment() & Qt::AlignVCenter);
        field.setVmCellLayout(1);
        QVERIFY(field.alignment() & Qt::AlignTop);
        QVERIFY(!(field.alignment() & Qt::AlignVCenter));
        // The insets are given as top, left, bottom, right, while QMargins takes left, top, right,
        // bottom. That is why 16 and 18 change places in the check below.
        field.setInsetPadding({0, 16, 0, 18});
        QCOMPARE(field.textMargins(), QMargins(16, 0, 18, 0));
        QVERIFY(!field.hasFrame());
    }

    void insetsMoveTheDrawnText() {
        QWidget window;
        window.resize(300, 60);
        auto* field = new VmTextField(&window);
        field->setGeometry(0, 0, 300, 38);
        // White text on a black background lets the scan below tell text from background by
        // brightness alone.
        field->setTextColor(Qt::white);
        QPalette dark = field->palette();
        dark.setColor(QPalette::Window, Qt::black);
        field->setPalette(dark);
        field->setAutoFillBackground(true);
        field->setFont(boldFontWithSize(14));
        field->setText("WWWW");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Scans column by column from the left and returns the first one containing a bright
        // pixel, or -1 if there is none.
        auto firstInkColumn = [&] {
            const QImage image = field->grab().toImage();
            for (int x = 0; x < image.width(); ++x) {
                for (int y = 0; y < image.height(); ++y) {
                    if (qGray(image.pixel(x, y)) > 128) return x;
                }
            }
            return -1;
        };
        const int plain = firstInkColumn();
        QVERIFY(plain >= 0);
        field->setInsetPadding({0, 40, 0, 0});
        // The inset is 40, and two pixels are allowed for differences in how the glyph edges are
        // drawn.
        QTRY_VERIFY(firstInkColumn() >= plain + 38);
    }

    void inputingFieldLooks() {
        VmTextField* field =
            vm_inputingFieldWithFont(middleBoldFontWithSize(12), QColor("#0D0D0D"), "Name it");
        QCOMPARE(field->placeholderText(), QString("Name it"));
        QCOMPARE(field->palette().color(QPalette::PlaceholderText), defaultPlaceholderColor());
        QCOMPARE(field->palette().color(QPalette::Text), QColor("#0D0D0D"));
        // These fields start with 8 pixels of space on the left and right.
        QCOMPARE(field->textMargins(), QMargins(8, 0, 8, 0));
        QVERIFY(!field->isReadOnly());
        delete field;
    }

    void imageFieldForwardsTheLimitAndFillsTheView() {
        auto* field = new VmTextField;
        VmImageTextFieldView view(field);
        view.setBackgroundImage("img_defaultBtn_default");
        view.resize(300, 38);
        // Set on the view but checked on the field, including its effect on text set directly
        // there.
        view.setMaximumLength(5);
        QCOMPARE(field->maximumLength(), 5);
        field->setText("abcdefgh");
        QCOMPARE(field->text(), QString("abcde"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Read after the view is exposed, once its children have been given their places. Both the
        // field and the background picture must fill the view.
        QCOMPARE(field->geometry(), view.rect());
        QCOMPARE(view.imageBgView()->geometry(), view.rect());
    }
};

QTEST_MAIN(TestVmTextField)
#include "TestVmTextField.moc"
