// Toasts: placement by position value and padding, fading, own timers, overlapping.
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTest>
#include <QTimer>

#include "kit/VmTips.h"
#include "toast/VmToast.h"
#include "toast/VmToastManager.h"

// Shows toasts on a fresh 800 by 600 host and reads back where they land and how they live. The
// default position, default duration and shared style are static state of VmToastManager, so init
// puts them back before each test and a test may change them freely. A shown toast becomes a child
// of the host and carries its fade animation and its timer as named children, which is how the
// tests find them. It goes through fade-in, timer and fade-out, then is deleted.
class TestVmToast : public QObject {
    Q_OBJECT
  private:
    QWidget* host = nullptr;

    // A toast without the effect counts as fully opaque, so the check holds whether the effect
    // stays after the fade-in or is removed.
    static qreal opacity(QWidget* toast) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(toast->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    }

  private slots:
    // Qt Test runs this before each data row too, so paddings set by one row of origins do not
    // reach the next.
    void init() {
        VmToastManager::setSharedStyle(VmToastStyle::initWithDefaultStyle());
        VmToastManager::setDefaultPosition(QString(VmToastPositionCenter));
        VmToastManager::setDefaultDuration(3.0);
        host = new QWidget;
        host->resize(800, 600);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
    }
    // Takes along toasts still showing, so a test may end before its toast has faded.
    void cleanup() { delete host; }

    void defaults() {
        const VmToastStyle style = VmToastStyle::initWithDefaultStyle();
        QCOMPARE(style.fadeDuration, 0.2);
        QCOMPARE(style.horizontalPadding, 0.0);
        QCOMPARE(style.verticalPadding, 0.0);
        QCOMPARE(VmToastManager::defaultDuration(), 3.0);
        QCOMPARE(VmToastManager::defaultPosition().toString(), QString("VmToastPositionCenter"));
    }

    // The tip is 255 by 44, so the centred origin is ((800 - 255) / 2, (600 - 44) / 2) = (272.5,
    // 278).
    void origins_data() {
        QTest::addColumn<QVariant>("position");
        QTest::addColumn<double>("horizontalPadding");
        QTest::addColumn<double>("verticalPadding");
        QTest::addColumn<QPointF>("origin");
        QTest::newRow("centre") << QVariant(QString("VmToastPositionCenter")) << 0.0 << 0.0
                                << QPointF(272.5, 278);
        // The horizontal padding shifts the centred x: 272.5 + 130 = 402.5.
        QTest::newRow("centre beside the side menu")
            << QVariant(QString("VmToastPositionCenter")) << 130.0 << 0.0 << QPointF(402.5, 278);
        QTest::newRow("top in lower case")
            << QVariant(QString("vmtoastpositiontop")) << 0.0 << 10.0 << QPointF(272.5, 10);
        // The bottom edge keeps the padding: 600 - 44 - 10 = 546, or 556 without padding.
        QTest::newRow("bottom") << QVariant(QString("VmToastPositionBottom")) << 0.0 << 10.0
                                << QPointF(272.5, 546);
        QTest::newRow("unknown text is bottom")
            << QVariant(QString("middle")) << 0.0 << 0.0 << QPointF(272.5, 556);
        QTest::newRow("other value is bottom") << QVariant(42) << 0.0 << 0.0 << QPointF(272.5, 556);
        QTest::newRow("point ignores paddings")
            << QVariant(QPointF(12.5, 30)) << 130.0 << 10.0 << QPointF(12.5, 30);
    }
    void origins() {
        QFETCH(QVariant, position);
        QFETCH(double, horizontalPadding);
        QFETCH(double, verticalPadding);
        QFETCH(QPointF, origin);
        VmToastManager::sharedStyle().horizontalPadding = horizontalPadding;
        VmToastManager::sharedStyle().verticalPadding = verticalPadding;
        VmTips tip("Rename successfully");
        QCOMPARE(vm_originPointForPosition(host, position, &tip), origin);
    }

    void defaultPositionTakesOnlyTextOrPoint() {
        // A number is neither text nor point, so the centre set by init stays.
        VmToastManager::setDefaultPosition(QVariant(7));
        QCOMPARE(VmToastManager::defaultPosition().toString(), QString("VmToastPositionCenter"));
        VmToastManager::setDefaultPosition(QPointF(1, 2));
        QCOMPARE(VmToastManager::defaultPosition().toPointF(), QPointF(1, 2));
        VmToastManager::setDefaultPosition(QString("VmToastPositionTop"));
        QCOMPARE(VmToastManager::defaultPosition().toString(), QString("VmToastPositionTop"));
    }

    void tipIsPlacedBesideTheSideMenu() {
        VmToastManager::sharedStyle().horizontalPadding = 130;
        auto* tip = new VmTips("Copy Success");
        showToast(host, tip);
        QCOMPARE(tip->parentWidget(), host);
        QCOMPARE(tip->size(), QSize(255, 44));
        // Widgets sit on whole pixels, so 402.5 may end up as 402 or 403.
        QVERIFY(qAbs(tip->x() - 402.5) <= 0.5);
        QCOMPARE(tip->y(), 278);
        QVERIFY(tip->isVisible());
    }

    void fadesInThenWaitsItsDurationThenFadesOut() {
        auto* tip = new VmTips("Reset successfully");
        // Turns null when the toast is deleted, which is how the end of the fade-out is seen.
        QPointer<QWidget> guarded(tip);
        vm_showToast(host, tip, 0.3, QString(VmToastPositionCenter));
        QCOMPARE(vm_activeToasts(host), QList<QWidget*>{tip});
        auto* fadeIn = tip->findChild<QPropertyAnimation*>("vm_toastFade");
        QVERIFY(fadeIn);
        QCOMPARE(fadeIn->duration(), 200);
        QCOMPARE(fadeIn->startValue().toReal(), 0.0);
        QCOMPARE(fadeIn->endValue().toReal(), 1.0);
        // After the fade-in, its own one-shot timer of the asked duration runs.
        QTRY_VERIFY(tip->findChild<QTimer*>("vm_toastTimer"));
        // The timer appears once the fade-in is over, so full opacity can be expected here without
        // another wait.
        QCOMPARE(opacity(tip), 1.0);
        auto* timer = tip->findChild<QTimer*>("vm_toastTimer");
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), 300);
        QTRY_VERIFY_WITH_TIMEOUT(guarded.isNull(), 5000);
        QVERIFY(vm_activeToasts(host).isEmpty());
    }

    void defaultDurationIsThreeSeconds() {
        auto* tip = new VmTips("Copy Success");
        showToast(host, tip);
        // The interval is enough to check; the three seconds are not waited out.
        QTRY_VERIFY(tip->findChild<QTimer*>("vm_toastTimer"));
        QCOMPARE(tip->findChild<QTimer*>("vm_toastTimer")->interval(), 3000);
    }

    void overlappingToastsGoOnTheirOwnTimers() {
        auto* first = new VmTips("first");
        auto* second = new VmTips("second");
        QPointer<QWidget> firstAlive(first);
        QPointer<QWidget> secondAlive(second);
        vm_showToast(host, first, 0.4, QString(VmToastPositionCenter));
        // Waiting for the first timer puts the second toast one fade-in, about 0.2 s, behind. That
        // gap lets the checks below find the second alive after the first has gone.
        QTRY_VERIFY(first->findChild<QTimer*>("vm_toastTimer"));
        vm_showToast(host, second, 0.4, QString(VmToastPositionCenter));
        // No queue: both are shown at once, at the same place, the later one on top.
        QCOMPARE(vm_activeToasts(host), (QList<QWidget*>{first, second}));
        QCOMPARE(first->pos(), second->pos());
        // Qt paints siblings in child order, so a higher index means on top.
        QCOMPARE(host->children().indexOf(second) > host->children().indexOf(first), true);
        QTRY_VERIFY_WITH_TIMEOUT(firstAlive.isNull(), 5000);
        QVERIFY(!secondAlive.isNull());
        QCOMPARE(vm_activeToasts(host), QList<QWidget*>{second});
        QTRY_VERIFY_WITH_TIMEOUT(secondAlive.isNull(), 5000);
    }

    void hideStartsTheFadeOutAtOnce() {
        auto* tip = new VmTips("gone");
        QPointer<QWidget> alive(tip);
        // Sixty seconds is far beyond the 5 s wait below, so the toast can go in time only through
        // vm_hideToast.
        vm_showToast(host, tip, 60, QString(VmToastPositionCenter));
        vm_hideToast(host, tip);  // even during the fade-in
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
        QVERIFY(vm_activeToasts(host).isEmpty());
    }

    void missingToastDoesNothing() {
        vm_showToast(host, nullptr, 1, QString(VmToastPositionCenter));
        QVERIFY(vm_activeToasts(host).isEmpty());
    }
};

QTEST_MAIN(TestVmToast)
#include "TestVmToast.moc"
