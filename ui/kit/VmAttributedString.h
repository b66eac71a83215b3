// Text with styled ranges (font, colour, underline, link), drawn by labels and link views.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <optional>

// Attributes of a range; an unset field falls back to the drawing view's defaults.
struct VmTextAttributes {
    std::optional<QFont> font;
    std::optional<QColor> color;
    std::optional<bool> underline;
    std::optional<QString> link;

    // Fields set in `other` replace these.
    void merge(const VmTextAttributes& other);
    bool operator==(const VmTextAttributes&) const = default;
};

class VmAttributedString {
  public:
    struct Run {
        QString text;
        VmTextAttributes attributes;
    };

    VmAttributedString() = default;
    VmAttributedString(const QString& text, const VmTextAttributes& attributes);

    QString string() const;
    qsizetype length() const { return string().size(); }
    const QList<Run>& runs() const { return runs_; }
    // Attributes at one UTF-16 position (empty past the end).
    VmTextAttributes attributesAt(qsizetype position) const;

    void append(const VmAttributedString& other);
    // Merges the attributes into the range (like adding attributes).
    void addAttributes(qsizetype start, qsizetype length, const VmTextAttributes& attributes);
    // Replaces every attribute of the range.
    void setAttributes(qsizetype start, qsizetype length, const VmTextAttributes& attributes);

    // Rich text for Qt's text views and labels; `linkStyle` fields override link ranges.
    QString toHtml(const VmTextAttributes& linkStyle = {}) const;

  private:
    // Splits runs so that `position` is a run boundary; returns the index of the run starting
    // there.
    qsizetype splitAt(qsizetype position);
    template <typename Change>
    void changeRange(qsizetype start, qsizetype length, Change change);
    void joinEqualNeighbours();

    QList<Run> runs_;
};

// One piece of a multi-style text.
struct VmAttrModel {
    QString content;
    QFont font;
    QColor textColor;

    static VmAttrModel modelWithContent(const QString& content, const QFont& font,
                                        const QColor& color) {
        return VmAttrModel{content, font, color};
    }
};

VmAttributedString attributedText(const QString& text, const QFont& font, const QColor& color);
// The first occurrence of each listed substring gets its attributes (merged over the base).
VmAttributedString attributedTextWithAttributes(
    const QString& text, const VmTextAttributes& base,
    const QList<std::pair<QString, VmTextAttributes>>& highlights);
VmAttributedString joinAttributedPieces(const QList<VmAttrModel>& pieces);
