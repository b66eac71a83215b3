#include "shell/VmPlaceholderScreens.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmLabels.h"
#include "kit/VmViewExtensions.h"

namespace {

void fillPlaceholder(QWidget* screen, const QString& title, const QString& note) {
    auto* layout = new QVBoxLayout(screen);
    // In a screen 540 wide the side margins leave 460 for the text.
    layout->setContentsMargins(40, 60, 40, 60);
    layout->setSpacing(12);
    QLabel* heading = fieldWithValue(title, boldFontWithSize(18), Qt::white);
    QLabel* text = fieldWithValue(note, thinFontWithSize(12), defaultPlaceholderColor());
    // Wrapping makes the height depend on the width, so the container asks this screen for its
    // height at the width it will really have.
    text->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(text);
    // Takes up the spare height, so the labels stay at the top.
    layout->addStretch();
}

}  // namespace

PlaceholderStartScreen::PlaceholderStartScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlaceholderStartScreen"));
    fillPlaceholder(this, QStringLiteral("Start screen"),
                    QStringLiteral("Placeholder: the start screen and the step guide are not "
                                   "part of this build yet."));
}

PlaceholderNodeScreen::PlaceholderNodeScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlaceholderNodeScreen"));
    fillPlaceholder(this, QStringLiteral("Node screen"),
                    QStringLiteral("Placeholder: the node screen is not part of this build "
                                   "yet."));
}

PlaceholderMenuView::PlaceholderMenuView(std::function<void()> addNodeBlock, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PlaceholderMenuView"));
    vm_setBackgroundColor(this, colorWithHexColorString("222026"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 30, 20, 30);
    layout->setSpacing(16);
    QLabel* note = fieldWithValue(QStringLiteral("Placeholder: the side menu is not part of "
                                                 "this build yet."),
                                  thinFontWithSize(12), defaultPlaceholderColor());
    note->setWordWrap(true);
    auto* add = new VmDefaultButton(QStringLiteral("Add new provider nodes"),
                                    VmDefaultButton::kPurpleOutline);
    add->setObjectName(QStringLiteral("addNodeButton"));
    add->setFixedHeight(30);
    connect(add, &QAbstractButton::clicked, this, [addNodeBlock] {
        // The lambda keeps its own copy of the block; with an empty one the click does nothing,
        // where calling it would throw.
        if (addNodeBlock) addNodeBlock();
    });
    layout->addWidget(note);
    layout->addWidget(add);
    layout->addStretch();
}
