// Link text views: which ranges become links, what a click hands over, what opens.
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmLinkTextView.h"

// Catches URLs the system would open.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    // URLs in order of arrival. The test checks both how many came and which one.
    QList<QUrl> opened;
  public slots:
    // QDesktopServices calls this by its name, given as a string, so it must remain a slot taking
    // one QUrl. Renaming it would still compile, but the handler would no longer be found.
    void open(const QUrl& url) { opened.append(url); }
};

// Two ways of building a view are covered: one that turns given phrases into links and reports
// clicks by signal, and one that makes the whole text a single link.
class TestVmLinkText : public QObject {
    Q_OBJECT
  private:
    // Clicks the middle of the first occurrence of `word` in the view.
    static void clickOn(VmLinkTextView* view, const QString& word) {
        const qsizetype at = view->toPlainText().indexOf(word);
        QVERIFY(at >= 0);
        QTextCursor cursor(view->document());
        // Halfway into the word, so that the click lands well inside the link. "Configure" starts
        // at 13 in the click test's text and has 9 characters, giving position 13 + 4 = 17.
        cursor.setPosition(static_cast<int>(at + word.size() / 2));
        const QPoint point = view->cursorRect(cursor).center();
        // cursorRect() answers in viewport coordinates, so the click has to go to the viewport and
        // not to the view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    }

    // Font and colour only. The two empty fields leave underline and link unset, so either one
    // found on a range was added by the view builder.
    VmTextAttributes content{thinFontWithSize(12), QColor("#CCCCCC"), {}, {}};

  private slots:
    void initTestCase() { installApplicationFont(); }

    void onlyPresentWordsBecomeLinks() {
        // No parent is passed, so the pointer here owns the view. The middle phrase does not occur
        // in the text and must be skipped without disturbing the others.
        std::unique_ptr<VmLinkTextView> view(textViewLinkStringWith(
            "Step1: Log into your server > Step2: Configure server", content,
            {"Step1: Log into your server", "Step 3: Get ready", "Step2: Configure server"},
            defaultPurpleColor(), true));
        // The link values are the percent-encoded phrases: spaces become %20 while the colon
        // stays.
        QCOMPARE(view->linkValues(), (QStringList{"Step1:%20Log%20into%20your%20server",
                                                  "Step2:%20Configure%20server"}));
        QCOMPARE(view->toPlainText(),
                 QString("Step1: Log into your server > Step2: Configure server"));
        QVERIFY(!view->opensLinks());
        // Links take the highlighted colour and the asked underline.
        const VmAttributedString& text = view->attributedText();
        QVERIFY(*text.attributesAt(0).underline);
        // The first link covers positions 0 to 26 and the separator 27 to 29, so the second link
        // begins at 30.
        QVERIFY(!text.attributesAt(28).link);  // " > "
        QVERIFY(text.attributesAt(30).link);
        QCOMPARE(*view->linkStyle().color, defaultPurpleColor());
    }

    void clickHandsOverTheEncodedValue() {
        QWidget window;
        window.resize(500, 60);
        VmLinkTextView* view = textViewLinkStringWith("Go to Step2: Configure server now", content,
                                                      {"Step2: Configure server"},
                                                      defaultPurpleColor(), false, &window);
        view->setGeometry(10, 10, 480, 30);
        QSignalSpy clicked(view, &VmLinkTextView::linkClicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        clickOn(view, "Configure");
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toString(), QString("Step2:%20Configure%20server"));
        // A click on plain text is no link click.
        clickOn(view, "now");
        QCOMPARE(clicked.size(), 1);
    }

    void wholeTextLinkOpensItsUrl() {
        UrlCatcher catcher;
        // Must be set before the click, or the URL would go to the system's browser.
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        QWidget window;
        window.resize(300, 40);
        VmLinkTextView* view = vmTextViewWithContent(
            "Privacy Policy", "https://velmora.example/p?n=yr8mtzfwee.privacy", content,
            defaultGrayColor(), &window);
        view->setGeometry(0, 0, 200, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The address passes through unchanged, because the characters in it are all left alone by
        // the encoding.
        QCOMPARE(view->linkValues(), QStringList{"https://velmora.example/p?n=yr8mtzfwee.privacy"});
        clickOn(view, "Policy");
        QTRY_COMPARE(catcher.opened.size(), 1);
        QCOMPARE(catcher.opened.first(), QUrl("https://velmora.example/p?n=yr8mtzfwee.privacy"));
        // The registration is global to the process, so it is taken back while the catcher still
        // exists.
        QDesktopServices::unsetUrlHandler("https");
    }

    void linkRangeIsDrawnInTheLinkColour() {
        // The link value need not be a URL: here it is a plain word, and the text is still
        // formatted as a link.
        std::unique_ptr<VmLinkTextView> view(
            vmTextViewWithContent("Licenses", "VmLicenses", content, defaultGrayColor()));
        const QTextCharFormat format = view->document()->begin().begin().fragment().charFormat();
        QVERIFY(format.isAnchor());
        QCOMPARE(format.foreground().color(), defaultGrayColor());
        QVERIFY(!format.fontUnderline());
    }
};

QTEST_MAIN(TestVmLinkText)
#include "TestVmLinkText.moc"
