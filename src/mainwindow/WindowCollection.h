#pragma once

#include "mainwindow/CollectionHost.h"
#include "mainwindow/WindowCollectionQuestions.h"
#include "store/CollectionFile.h"

#include <QString>

namespace kestrova {

// The open collection as the main window drives it: the File menu's commands answer the store's
// questions through the window, show what each outcome leaves to tell, report errors under the
// commands' procedure names, and keep the title, the Save command and the recent menu in step with
// the collection.
class WindowCollection : public CollectionFile {
public:
    explicit WindowCollection(CollectionHost& host);

    // False (and a message) when another program holds the program folder.
    bool acquireInstanceLock();

    void New();           // mnuArkiv_Ny
    void Open();          // mnuArkiv_Öppna: asks for a file
    void Save();          // mnuArkiv_SparaProjekt
    bool SaveAs();        // mnuArkiv_SparaProjektSom: asks for a name
    int mnuRecent(int n); // mnuRecent1..8
    // The open dialog's OK: returns CollectionFile::OpenResult.
    int OpenChosenFile(const QString& path);
    int OpenRecent(int n);
    // The online restore's checked file as a new, unsaved collection: returns CollectionFile::OpenResult.
    int OpenRestored(const QString& path);
    // The save-as dialog's OK with its folder and typed name. False when nothing was written.
    bool SaveAs(const QString& folder, const QString& typedName);
    // Unsaved changes before something drops them: true when the caller may go on.
    bool KollaOmSparaProjekt(const QString& message);
    void UpdateRecentMenu();
    // The title "... - [name]", with " *" while there are unsaved changes; Save enabled likewise.
    void UpdateStar();

    static QString titleFor(const QString& name);
    WindowCollectionQuestions& questions() { return m_questions; }

private:
    int apply(const OpenOutcome& outcome);
    bool apply(const SaveOutcome& outcome);

    CollectionHost& m_host;
    WindowCollectionQuestions m_questions;
};

} // namespace kestrova
