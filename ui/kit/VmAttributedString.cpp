/*
 * Keeps styled text as runs in text order, none of them empty and no two neighbours with equal
 * attributes. A range change splits runs at both ends, edits those between and joins equal
 * neighbours again. The free functions build such texts from whole strings, highlighted substrings
 * or pieces, and toHtml writes one inline element per run.
 */
#include "kit/VmAttributedString.h"

#include <algorithm>

void VmTextAttributes::merge(const VmTextAttributes& other) {
    if (other.font) font = other.font;
    if (other.color) color = other.color;
    if (other.underline) underline = other.underline;
    if (other.link) link = other.link;
}

VmAttributedString::VmAttributedString(const QString& text, const VmTextAttributes& attributes) {
    // Empty text leaves no run, so its attributes are not kept for text appended later.
    if (!text.isEmpty()) runs_.append(Run{text, attributes});
}

QString VmAttributedString::string() const {
    QString text;
    for (const Run& run : runs_)
        text += run.text;
    return text;
}

VmTextAttributes VmAttributedString::attributesAt(qsizetype position) const {
    qsizetype start = 0;
    for (const Run& run : runs_) {
        // Runs are half-open: with runs of 3 and 2 characters, position 3 is in the second and 5
        // in none.
        if (position < start + run.text.size()) return run.attributes;
        start += run.text.size();
    }
    return {};
}

void VmAttributedString::append(const VmAttributedString& other) {
    runs_.append(other.runs_);
    joinEqualNeighbours();
}

qsizetype VmAttributedString::splitAt(qsizetype position) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < runs_.size(); ++i) {
        const qsizetype end = start + runs_[i].text.size();
        if (position == start) return i;
        if (position < end) {
            // Splitting "abcde" at 2 leaves "ab" in place and puts "cde", with the same
            // attributes, after it.
            Run tail{runs_[i].text.mid(position - start), runs_[i].attributes};
            runs_[i].text.truncate(position - start);
            runs_.insert(i + 1, tail);
            return i + 1;
        }
        start = end;
    }
    return runs_.size();
}

template <typename Change>
void VmAttributedString::changeRange(qsizetype start, qsizetype length, Change change) {
    const qsizetype total = this->length();
    // The range is cut to the text: in 5 characters, start 3 and length 10 change positions 3 and
    // 4. A negative start becomes 0 before the length is added, and a negative length changes
    // nothing.
    start = std::clamp<qsizetype>(start, 0, total);
    const qsizetype end = std::clamp<qsizetype>(start + length, start, total);
    if (start == end) return;
    // After both splits a run lies wholly inside or outside the range, so the loop need only test
    // where it starts.
    splitAt(end);
    splitAt(start);
    qsizetype position = 0;
    for (Run& run : runs_) {
        if (position >= start && position < end) change(run.attributes);
        position += run.text.size();
    }
    joinEqualNeighbours();
}

void VmAttributedString::addAttributes(qsizetype start, qsizetype length,
                                       const VmTextAttributes& attributes) {
    changeRange(start, length, [&](VmTextAttributes& target) { target.merge(attributes); });
}

void VmAttributedString::setAttributes(qsizetype start, qsizetype length,
                                       const VmTextAttributes& attributes) {
    changeRange(start, length, [&](VmTextAttributes& target) { target = attributes; });
}

void VmAttributedString::joinEqualNeighbours() {
    // The index stays put after a join, so that a chain of equal runs folds into one.
    for (qsizetype i = 1; i < runs_.size();) {
        if (runs_[i].attributes == runs_[i - 1].attributes) {
            runs_[i - 1].text += runs_[i].text;
            runs_.removeAt(i);
        } else {
            ++i;
        }
    }
}

namespace {

QString cssFor(const VmTextAttributes& attributes) {
    QString css;
    if (attributes.font) {
        const QFont& font = *attributes.font;
        css += QStringLiteral("font-family:'%1';").arg(font.family());
        // Qt reports a pixel size of -1 for a font set in points.
        if (font.pixelSize() > 0) {
            css += QStringLiteral("font-size:%1px;").arg(font.pixelSize());
        } else {
            css += QStringLiteral("font-size:%1pt;").arg(font.pointSizeF());
        }
        css += QStringLiteral("font-weight:%1;").arg(static_cast<int>(font.weight()));
    }
    if (attributes.color) css += QStringLiteral("color:%1;").arg(attributes.color->name());
    // Written even when unset, since rich text underlines links by default.
    css += attributes.underline.value_or(false) ? QStringLiteral("text-decoration:underline;")
                                                : QStringLiteral("text-decoration:none;");
    return css;
}

QString escapedText(const QString& text) {
    QString html = text.toHtmlEscaped();
    // Done after escaping, which would turn the inserted breaks into visible text.
    html.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return html;
}

}  // namespace

QString VmAttributedString::toHtml(const VmTextAttributes& linkStyle) const {
    QString html;
    for (const Run& run : runs_) {
        // A copy, so that the link style does not reach the stored run.
        VmTextAttributes attributes = run.attributes;
        if (attributes.link) {
            attributes.merge(linkStyle);
            // A single arg() call fills all the places at once, so a "%1" within the text or link
            // is left as it is.
            html += QStringLiteral("<a href=\"%1\" style=\"%2\">%3</a>")
                        .arg(attributes.link->toHtmlEscaped(), cssFor(attributes),
                             escapedText(run.text));
        } else {
            html += QStringLiteral("<span style=\"%1\">%2</span>")
                        .arg(cssFor(attributes), escapedText(run.text));
        }
    }
    return html;
}

VmAttributedString attributedText(const QString& text, const QFont& font, const QColor& color) {
    return VmAttributedString(text, VmTextAttributes{font, color, {}, {}});
}

VmAttributedString attributedTextWithAttributes(
    const QString& text, const VmTextAttributes& base,
    const QList<std::pair<QString, VmTextAttributes>>& highlights) {
    VmAttributedString result(text, base);
    for (const auto& [substring, attributes] : highlights) {
        // indexOf would find an empty string at 0, so it is treated as not found. Entries are
        // applied in list order, so a later one wins where two overlap.
        const qsizetype at = substring.isEmpty() ? -1 : text.indexOf(substring);
        if (at >= 0) result.addAttributes(at, substring.size(), attributes);
    }
    return result;
}

VmAttributedString joinAttributedPieces(const QList<VmAttrModel>& pieces) {
    VmAttributedString result;
    for (const VmAttrModel& piece : pieces) {
        result.append(attributedText(piece.content, piece.font, piece.textColor));
    }
    return result;
}
