// Fixture data for the gallery: core answers and the licence page.
#pragma once

#include <QString>

inline const QString kFixtureKey = QStringLiteral("Qx7mT2pLk9Zr4VbN8sWc3YhJ6dFg1Ae5");
inline const QString kFixtureManagerKey =
    QStringLiteral("vmnm://?ip=203.0.113.7&k=fixture-pre-shared-key");

// Replaces some of the core hooks of the wired window layer by fixed answers: whether a node
// is selected, the rename answer, the download page and the licence page.
void installFixtureCore(bool hasSelectedNode);
// A small licence page as a data: address, so that nothing is fetched.
QString fixtureLicencePage();
