// Without the video module (looked for here in an empty folder) step 1 still works: the video
// tile shows its still, a click on it opens nothing, and one line says why.
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "OnboardingWorld.h"
#include "onboarding/FirstStepView.h"
#include "onboarding/StepProcessView.h"
#include "onboarding/VmPlayerView.h"
#include "onboarding/VmVideoModule.h"

using namespace onboardingTest;

class TestStepVideoWithoutModule : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(emptyFolder_.isValid());
        setVideoModuleFolders({emptyFolder_.path()});
        world_.start();
    }
    void cleanup() { world_.reset(); }

    void tileShowsItsStillAndItsClickOpensNothing() {
        QTest::ignoreMessage(QtWarningMsg, "velmora: the video module could not be loaded");
        auto* guide = new StepProcessView;
        homeContainer()->showView(guide);
        VmStepVideoTile* tile = guide->firstStepView()->videoView();
        QVERIFY(!tile->still().isNull());
        QVERIFY(tile->isVisible());

        click(tile->coverButton());  // tried once only: no second line
        QTest::qWait(100);
        QVERIFY(!world_.topPanel<PopView>());
        QVERIFY(!isVideoModuleLoaded());
    }

    void playerViewWithoutVideoKeepsItsControlsInert() {
        VmPlayerView view;
        QVERIFY(!view.player());
        QVERIFY(!view.playerView());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        click(view.playButton());
        QCOMPARE(view.positionSlider()->maximum(), 0);
    }

  private:
    QTemporaryDir emptyFolder_;
    World world_;
};

QTEST_MAIN(TestStepVideoWithoutModule)
#include "TestStepVideoWithoutModule.moc"
