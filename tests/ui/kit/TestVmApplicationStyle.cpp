// The application's style: the platform's look, with the overflow arrows read when first drawn.
#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include "kit/VmApplicationStyle.h"
#include "support/MappedFiles.h"

namespace {

// The first picture read loads every image-format plugin.
bool imagePluginsLoaded() {
    // The check looks for the plugin directory in a path, not for one plugin's name, so it holds
    // whichever image formats are installed.
    return IsMapped("/imageformats/");
}

}  // namespace

// Order matters here: Qt Test runs the slots in the order they are declared, and a loaded plugin
// stays mapped. A test that draws a picture would spoil the menu bar test if it stood before it.
class TestVmApplicationStyle : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { installApplicationStyle(); }

    // First: nothing before it may read a picture.
    void aMenuBarReadsNoPictureUntilItsOverflowArrowIsDrawn() {
        // Checks the starting point. If installing the style had already loaded a plugin, the same
        // check after showing the bar would prove nothing about the bar.
        QVERIFY(!imagePluginsLoaded());
        QMenuBar bar;
        bar.addMenu(QStringLiteral("Velmora Node Manager"));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(!imagePluginsLoaded());
        // Qt creates this button itself and gives it this object name, so it can only be found by
        // searching the bar's children.
        auto* arrow = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(arrow);
        QVERIFY(!arrow->icon().isNull());
        // Asking for a pixmap makes the icon produce real pixels, which a non-null icon alone does
        // not show.
        QVERIFY(!arrow->icon().pixmap(QSize(8, 16)).isNull());
    }

    void overflowArrowsAreThePlatformStylesOwn_data() {
        QTest::addColumn<int>("standardIcon");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("horizontal")
            << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::LeftToRight;
        QTest::newRow("horizontal, right to left")
            << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::RightToLeft;
        QTest::newRow("vertical") << int(QStyle::SP_ToolBarVerticalExtensionButton)
                                  << Qt::LeftToRight;
        QTest::newRow("another icon, passed through")
            << int(QStyle::SP_ArrowBack) << Qt::LeftToRight;
    }
    void overflowArrowsAreThePlatformStylesOwn() {
        QFETCH(int, standardIcon);
        QFETCH(Qt::LayoutDirection, direction);
        QWidget owner;
        // The direction reaches the style only through the widget passed with each request.
        owner.setLayoutDirection(direction);
        const auto which = QStyle::StandardPixmap(standardIcon);
        auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
        QVERIFY(style);
        const QIcon ours = style->standardIcon(which, nullptr, &owner);
        const QIcon platform = style->baseStyle()->standardIcon(which, nullptr, &owner);
        // Sizes are compared first because the loop below visits only the platform's sizes: an
        // extra size of ours would go unnoticed, and an empty list would compare nothing.
        QCOMPARE(ours.availableSizes(), platform.availableSizes());
        for (const QSize& size : platform.availableSizes())
            QCOMPARE(ours.pixmap(size).toImage(), platform.pixmap(size).toImage());
    }
};

QTEST_MAIN(TestVmApplicationStyle)
#include "TestVmApplicationStyle.moc"
