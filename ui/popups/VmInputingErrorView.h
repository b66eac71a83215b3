// A titled input on the text-field picture with a warning line under it.
#pragma once

#include <QWidget>

class QLabel;
class VmAlertView;
class VmImageTextFieldView;

class VmInputingErrorView : public QWidget {
    Q_OBJECT
  public:
    VmInputingErrorView(const QString& title, const QString& placeholder,
                        QWidget* parent = nullptr);

    // The field's text without leading and trailing spaces and tabs.
    QString fieldContent() const;
    void setFieldContent(const QString& text);
    // Stored and handed to the field, which then cuts longer text.
    void setMaximumLength(qsizetype length);
    qsizetype maximumLength() const { return maximumLength_; }
    void showError(const QString& text);
    void hideError();

    QString title() const { return title_; }
    QString placeholder() const { return placeholder_; }
    QLabel* titleLabel() const { return titleLabel_; }
    VmImageTextFieldView* inputingField() const { return inputingField_; }
    VmAlertView* errorLabel() const { return errorLabel_; }

    // Title 26 + 20 + field 38 + 8 + warning line 16.
    static constexpr int kHeight = 108;
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), kHeight}; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString title_;
    QString placeholder_;
    qsizetype maximumLength_ = 0;
    QLabel* titleLabel_;                   // child
    VmImageTextFieldView* inputingField_;  // child
    VmAlertView* errorLabel_;              // child
};

// Removes spaces and tabs (not line breaks) from both ends.
QString trimmedOfSpacesAndTabs(const QString& text);
