/*
 * Checks optional texts, measures wrapped text, encodes queries and recognises cancelled
 * downloads, without keeping any state.
 */
#include "kit/VmStrings.h"

#include <QFontMetricsF>
#include <QUrl>
#include <limits>

#include "kit/VmFont.h"

bool isEmpty(const std::optional<QString>& text) {
    return !text || text->isEmpty();
}

bool isNotNull(const std::optional<QString>& text) {
    // A present but null QString also equals "", so it counts as empty here.
    return text && *text != QLatin1String("");
}

qreal getHeightWithStr(const QString& text, qreal width, qreal fontSize) {
    const QFontMetricsF metrics(thinFontWithSize(fontSize));
    // The practically unlimited height leaves the width as the only bound on wrapping.
    const QRectF area(0, 0, width, std::numeric_limits<int>::max());
    return metrics.boundingRect(area, Qt::TextWordWrap, text).height();
}

// "a&b c" becomes "a&b%20c": separators survive, so this suits a whole query.
QString percentEncodedForUrlQuery(const QString& text) {
    // Unreserved characters stay as they are anyway; these are the query's other allowed ones.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!$&'()*+,/:;=?@"));
}

bool isCanceledRequestError(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::OperationCanceledError;
}
