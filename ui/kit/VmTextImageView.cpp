/*
 * Takes over a text view, pins it to its own edges and passes on its size hint.
 */
#include "kit/VmTextImageView.h"

#include "kit/VmViewExtensions.h"

VmTextImageView::VmTextImageView(QWidget* textView, QWidget* parent)
    : QWidget(parent), textView_(textView) {
    textView_->setParent(this);
    vm_pinToParent(textView_);
    textView_->show();
}

QSize VmTextImageView::sizeHint() const {
    return textView_->sizeHint();
}
