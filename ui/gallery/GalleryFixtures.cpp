/*
 * Puts fixed answers into the hook tables of the shell and the pop-ups, so panels that ask them
 * show the same content on every run. The licence hook returns the page built here as a data
 * address.
 */
#include "GalleryFixtures.h"

#include <QUrl>

#include "popups/VmPopupCore.h"
#include "shell/VmShellCore.h"

void installFixtureCore(bool hasSelectedNode) {
    // Changes a copy of the current hooks and sets it back, so hooks not named here stay as wired.
    VmShellCoreCalls shell = shellCoreCalls();
    shell.hasSelectedNode = [hasSelectedNode] { return hasSelectedNode; };
    setShellCoreCalls(shell);

    VmPopupCoreCalls popups = popupCoreCalls();
    // Ignores both names, so any rename gets this error text.
    popups.RenameNode = [](const QString&, const QString&) {
        return QStringLiteral("The name already exists. Please choose another one.");
    };
    popups.GetDownloadUrl = [] {
        return QStringLiteral("https://velmora.example/?n=yr8mtzfwee.Download");
    };
    popups.GetServerLicensesWebsiteUrl = [] { return fixtureLicencePage(); };
    setPopupCoreCalls(popups);
}

QString fixtureLicencePage() {
    const QString html = QStringLiteral(
        "<html><body style=\"font-family: Inter, sans-serif; color: #1A1A1A; margin: 20px; "
        "font-size: 12px; line-height: 1.5\">"
        "<h3 style=\"margin-top: 0\">Velmora server software</h3>"
        "<p>The server software uses these open-source components:</p>"
        "<p><b>OpenSSL</b><br/>Apache License 2.0</p>"
        "<p><b>zlib</b><br/>zlib License</p>"
        "<p><b>nlohmann/json</b><br/>MIT License</p>"
        "<p style=\"color: #999999\">Permission is hereby granted, free of charge, to any person "
        "obtaining a copy of this software and associated documentation files, to deal in the "
        "Software without restriction, subject to the conditions of each licence.</p>"
        "</body></html>");
    // Encoding is needed because a bare # in a colour such as #1A1A1A would start the URL's
    // fragment and cut the page.
    return QStringLiteral("data:text/html;charset=utf-8,") +
           QString::fromLatin1(QUrl::toPercentEncoding(html));
}
