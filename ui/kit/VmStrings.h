// Small text helpers of the window layer.
#pragma once

#include <QNetworkReply>
#include <QString>
#include <optional>

// True for a missing text or one of length 0.
bool isEmpty(const std::optional<QString>& text);
// True for a present text that is not "".
bool isNotNull(const std::optional<QString>& text);
// Height of the text wrapped at `width` in the thin font of `fontSize`.
qreal getHeightWithStr(const QString& text, qreal width, qreal fontSize);
// Percent-encodes everything outside the characters a URL query may hold.
QString percentEncodedForUrlQuery(const QString& text);
// True when a download failed only because it was cancelled.
bool isCanceledRequestError(QNetworkReply::NetworkError error);
