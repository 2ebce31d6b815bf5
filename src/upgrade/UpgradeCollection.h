#pragma once

#include "store/CollectionFile.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kestrova {

// What the working window shows during a conversion.
struct UpgradeProgress {
    QString phase;   // "Converting movies..."
    QString counter; // "3 / 10", or empty
    int minimum = 1;
    int maximum = 2; // always above minimum, even for an empty collection
    int value = 1;
};

// The window side of a conversion; every member may be left empty.
struct UpgradeUi {
    std::function<void(const UpgradeProgress&)> progress;
    // Shows the working window and disables the main window (true), or the reverse (false).
    std::function<void(bool)> working;
    // Reloads the main window's lists, movies, credits, captions and cover folder.
    std::function<void()> reload;
};

// The conversion run by the version gate: the file is connected to "upgrade.dat". Builds a new
// "run.dat" from the template, connects to it and fills it; offers the title extensions through the
// questions. On any error the partial "run.dat" is removed, the user told where the untouched
// original is, and false returned, so the gate brings back the previous collection.
bool UpgradeCollection(CollectionFile& file, const QString& version, CollectionQuestions& questions,
                       const UpgradeUi& ui = {});

// The converter to install with CollectionFile::setConverter.
CollectionFile::Converter upgradeConverter(UpgradeUi ui = {});

// Batch conversion without questions: writes the converted collection to target, which never exists
// half written. Returns the title-extension list. Throws KestrovaError (NotACollection) when source
// is not a collection of an older version.
QStringList convertFile(const QString& source, const QString& target,
                        const std::function<void(const UpgradeProgress&)>& progress = {});

} // namespace kestrova
