#pragma once

#include <QString>

namespace kestrova {

// Where things live at run time, and the file-name helpers that accept stored Windows paths.
namespace Paths {

// The per-user program folder for working files: $KESTROVA_HOME, else the application data folder.
// Created on first use.
QString programFolder();
// A file or folder inside the program folder.
QString inProgramFolder(const QString& name);
// Read-only resources: $KESTROVA_SHARE, the installed share/kestrova, or the build tree.
QString resourceFolder();
QString resource(const QString& name);
// The template of an empty collection, "new2000.dat".
QString templateFile();

// Stored paths may use "\" (from Windows) or "/"; these read both.
QString fromStored(const QString& path);       // every "\" as "/", doubled separators reduced
QString fileName(const QString& path);         // the text after the last separator
QString folderOf(const QString& path);         // the text before the last separator
QString withoutExtension(const QString& name); // the text before the last "."; all of it without a dot

} // namespace Paths

} // namespace kestrova
