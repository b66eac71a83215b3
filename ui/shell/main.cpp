// Velmora Node Manager: the desktop program.
#include <QApplication>
#include <cstdio>

#include "shell/AppDelegate.h"
#include "shell/VmApplication.h"
#include "shell/VmCoreWiring.h"
#include "shell/VmSingleInstance.h"

int main(int argc, char** argv) {
    QString why;
    if (!hasDisplay(&why)) {
        std::fprintf(stderr,
                     "velmora-node-manager: no display found (%s); run it under a desktop "
                     "session or xvfb-run -a.\n",
                     why.toLocal8Bit().constData());
        return 1;
    }
    QApplication app(argc, argv);
    configureApplicationIdentity();

    VmSingleInstance instance;
    if (instance.activateRunningInstance()) return 0;
    if (!instance.listen()) qWarning("velmora: cannot answer later launches");

    wireCoreCalls();
    AppDelegate delegate;
    QObject::connect(&instance, &VmSingleInstance::activationRequested, &delegate,
                     &AppDelegate::applicationShouldHandleReopen);
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
